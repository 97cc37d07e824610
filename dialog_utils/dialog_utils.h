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
// on `desktop`: the middle of a desktop whose rectangle ends at its right
// and bottom edges, each halving truncated toward zero before the
// subtraction; but never left of or above the desktop, so that a window
// larger than the desktop keeps its title bar and top-left corner on it.
POINT CenteredPosition(const RECT& desktop, LONG width, LONG height);

}  // namespace velmark
