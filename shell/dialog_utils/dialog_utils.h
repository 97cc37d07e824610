// Two small window utilities: run a dialog template modally over an owner,
// and move a window to the middle of the desktop. A library of their own,
// below the editor, because the editor uses both.
#pragma once

#include "platform/win32.h"

namespace velmark {

// Runs template `template_id` modally over `owner` with `dialog_proc` and
// initialisation parameter 0, from the resources of the owner's instance.
// Returns the value the dialog gave to EndDialog, or -1 when the dialog
// could not be created.
int RunModalDialog(HWND owner, int template_id, DLGPROC dialog_proc);

// Moves `window` to the middle of the desktop without changing its size.
// Returns MoveWindow's result: nonzero on success.
BOOL CenterWindowOnDesktop(HWND window);

// The position CenterWindowOnDesktop chooses for a window of the given size
// on a desktop whose rectangle ends at (desktop_right, desktop_bottom). Each
// halving truncates toward zero before the subtraction.
POINT CenteredPosition(LONG desktop_right, LONG desktop_bottom, LONG width, LONG height);

}  // namespace velmark
