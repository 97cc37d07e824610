// Dialogs from our templates on Windows. Included after the system's headers
// by platform/windows/system.h, which is platform/win32.h on Windows: a
// dialog run by template identifier, as the editor and the shell ask for
// one, goes to the program's table (given with UseDialogTemplates, declared
// in platform/dialog_template.h), which becomes a template in memory with the
// dialog font of the run. Anything else (a name, an identifier the table
// lacks) goes to the system's resources.
#pragma once

#include <windows.h>

namespace velmark::win {

// DialogBoxParamA for our templates: the same arguments, the same result
// (EndDialog's value, or -1 when the dialog can not be created).
INT_PTR WINAPI DialogBoxFromTable(HINSTANCE instance, LPCSTR template_name, HWND owner,
                                  DLGPROC proc, LPARAM init_param);

// Registers the common controls' trackbar class "msctls_trackbar32", which
// the editor's template names, once per run; false when it could not.
bool TrackbarClassReady();

// The dialog font's size in points for a screen whose work area (the
// screen without the taskbar) is `work_area`: the largest from
// kFullDialogFontPoints down to kSmallestDialogFontPoints at which the
// largest of the program's dialogs, title bar and frame included, fits in
// it; the smallest when none does (or no table was given).
WORD DialogFontPointsFor(const RECT& work_area);
// The size of the run, chosen once for the primary screen's work area.
WORD DialogFontPoints();
inline constexpr WORD kFullDialogFontPoints = 10;
inline constexpr WORD kSmallestDialogFontPoints = 7;
// The face every template names; the system maps it to its dialog font.
inline constexpr wchar_t kDialogFontFace[] = L"MS Shell Dlg";

}  // namespace velmark::win

// The code above the platform calls the system's name; the call comes here.
#define DialogBoxParamA ::velmark::win::DialogBoxFromTable
