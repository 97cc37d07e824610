// The dialog manager: focus order over the tab stops, the default button,
// and the keys a dialog handles for its controls.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/qt/layer_internals.h"

namespace velmark::win {

// The next (or previous) control after `from` that takes the focus by Tab,
// in creation order and wrapping round; the first one when `from` is none.
HWND NextTabStop(HWND dialog, HWND from, bool backwards);
// Gives a control the focus as the dialog manager does: an edit's whole
// text is selected.
void FocusDialogControl(HWND control);
// The identifier Enter sends: the default push button's, or IDOK.
int DefaultButtonId(HWND dialog);
// WM_NEXTDLGCTL.
void MoveDialogFocus(HWND dialog, WPARAM wparam, LPARAM lparam);

// Runs `dialog` modally over `owner` (disabled meanwhile), then destroys it;
// returns the value given to EndDialog, or -1 when the loop was abandoned.
INT_PTR RunModalDialogWindow(HWND dialog, HWND owner);
// An action to run once inside the next modal loop that starts.
void QueueModalHook(std::function<void(HWND)> hook);
void ClearModalHooks();
std::size_t QueuedModalHookCount();

}  // namespace velmark::win
