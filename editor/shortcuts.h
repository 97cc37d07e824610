// The editor's keyboard shortcuts, from whichever of its controls has the
// keyboard: Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo, Ctrl+S saves to
// the document's file without asking where, Ctrl+Shift+S saves as the SAVE
// button does, and Ctrl+O loads as the LOAD button does.
//
// A modal dialog's loop is the platform's, so the keys are caught with a
// message-filter hook (WH_MSGFILTER), which sees each message of the
// dialog's loop before the dialog manager and the focused control do. A
// caught key is taken from the control (an edit box would undo its own
// typing) and posted to the dialog as a command. The same filter takes
// away a turn of the wheel that a control without the keyboard would take
// (editor/wheel_filter.h).
#pragma once

#include "platform/win32.h"

namespace velmark {

// The commands the shortcuts post (WM_COMMAND, notification 0, no control);
// Ctrl+Shift+S and Ctrl+O post the identifiers of SAVE and LOAD.
inline constexpr int kUndoCommand = 40001;
inline constexpr int kRedoCommand = 40002;
inline constexpr int kSaveToFileCommand = 40003;

// The command a key pressed with the modifiers held stands for, or 0.
int ShortcutCommand(int virtual_key, bool control, bool shift, bool alt);

// From the dialog's creation until it is destroyed.
void InstallShortcuts(HWND dialog);
void RemoveShortcuts();

}  // namespace velmark
