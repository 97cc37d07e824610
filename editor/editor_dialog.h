// The editor dialog's procedure: the editor's one entry point for what the
// user does.
#pragma once

#include "platform/win32.h"

namespace velmark {

// The timer that keeps the status label current.
inline constexpr UINT_PTR kStatusTimer = 1;
inline constexpr UINT kStatusTimerPeriodMs = 1000;

// The exit question.
inline constexpr char kExitQuestion[] = "Do you want to exit?";
inline constexpr char kExitCaption[] = "Quit";

// Dialog procedure of the editor dialog. Returns TRUE for WM_INITDIALOG,
// WM_TIMER and a confirmed exit, FALSE otherwise.
INT_PTR EditorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace velmark
