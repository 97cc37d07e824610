// The editor dialog's procedure: the editor's one entry point for what the
// user does.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace velmark {

// The timer that keeps the status label current.
inline constexpr UINT_PTR kStatusTimer = 1;
inline constexpr UINT kStatusTimerPeriodMs = 1000;

// After a change, the editor writes its recovery copy when this one-shot
// timer fires: the write stays off the path of a keystroke.
inline constexpr UINT_PTR kRecoveryTimer = 2;
inline constexpr UINT kRecoveryDelayMs = 5000;

// The one-shot timer after which the controls get their screen-reader
// names (editor/accessible_names.h).
inline constexpr UINT_PTR kNamingTimer = 3;

// The exit question.
inline constexpr char kExitQuestion[] = "Do you want to exit?";
inline constexpr char kExitCaption[] = "Quit";
// The exit question while the document differs from the bytes last loaded
// or saved, or the form holds values not yet stored.
inline constexpr char kUnsavedExitQuestion[] =
    "There are changes that have not been saved. Do you want to exit?";

// The pattern files named on the command line, for the editor to open once
// its dialog is up: one is loaded as a confirmed LOAD would load it (a
// message with the path and the reason when it cannot be); more than one
// brings a message that the editor opens one file at a time, and none is
// loaded. Call before the dialog runs; the next dialog takes them.
void OpenAtStart(std::vector<std::string> files);

// Makes the dialog open the files OpenAtStart named, as one thing the user
// did (one step of the history); the dialog posts it to itself once it is up.
inline constexpr UINT kOpenStartFiles = WM_APP + 1;

// Makes the dialog offer the work that editors which ended without saving
// left behind (a crash, a kill, the end of a session), and take a recovery
// slot of its own; the dialog posts it to itself before kOpenStartFiles.
// Accepted, the recovered work is opened and the files named at start are not.
inline constexpr UINT kOfferRecovery = WM_APP + 2;

// Dialog procedure of the editor dialog. Returns TRUE for WM_INITDIALOG,
// WM_TIMER and a confirmed exit, FALSE otherwise.
INT_PTR EditorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace velmark
