// The mouse wheel turns a combo box or a trackbar of the editor only while
// that control has the keyboard. Where the system sends the wheel to the
// window under the pointer (Windows' "scroll inactive windows when I hover
// over them", on by default), a choice or a slider that the pointer merely
// crosses on its way to the command list would change and edit the row. The
// editor's message filter of the dialog's loop (editor/shortcuts.h) takes
// such a turn away before the control sees it; the lists, which only scroll,
// keep theirs.
#pragma once

#include "platform/win32.h"

namespace velmark {

// Whether a message of the dialog's loop for `control` (its identifier) is
// a turn of the wheel that control must not take: a combo box or a trackbar
// of the editor that does not have the keyboard.
bool IsStrayWheel(UINT message, int control, bool has_keyboard);

// The same for a message of the dialog's loop: one for a control of `dialog`.
bool IsStrayWheel(const MSG& msg, HWND dialog);

}  // namespace velmark
