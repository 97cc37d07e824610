// The twelve editing commands behind the pattern and command buttons, and
// the name dialog of RenamePattern.
//
// Each command stores what it needs from the form, changes the document or
// the clipboards (document_ops.h), then shows what changed. None reports a
// failure: an exchange file that cannot be written or read leaves the
// in-memory clipboard to carry the copy. Each takes the editor dialog.
#pragma once

#include "platform/win32.h"

namespace velmark {

// Exchange files between running editors, by bare name in the current
// directory: the raw bytes of one CommandRecord (44) or one Pattern (1,892).
inline constexpr char kCommandExchangeFile[] = "vmscpy.tmp";
inline constexpr char kPatternExchangeFile[] = "vmccpy.tmp";

void RenamePattern(HWND dialog);
void CopyPattern(HWND dialog);
void PastePattern(HWND dialog);
void CopyCommand(HWND dialog);
void PasteCommand(HWND dialog);
void CopyCommandToFile(HWND dialog);
void PasteCommandFromFile(HWND dialog);
void CopyPatternToFile(HWND dialog);
void PastePatternFromFile(HWND dialog);
void InsertCommand(HWND dialog);
void InsertPattern(HWND dialog);
void DeleteCommand(HWND dialog);

// The name dialog's procedure: fills the name box from the current
// pattern's name; OK stores at most 39 bytes of its text into the name and
// ends with 1, Cancel ends with 0 and changes nothing.
INT_PTR NameDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace velmark
