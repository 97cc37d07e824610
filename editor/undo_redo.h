// Undo and redo of the document, and the form's values that wait to be
// stored.
//
// The form is not bound live: what the user types into a number box or
// ticks in a check box reaches the document only when something stores the
// form. Undo and redo first store such values, so that typing is a step of
// its own, the one that Ctrl+Z takes back first. After an undo or a redo the
// lists and the form show the pattern and row where the step was made.
#pragma once

#include <cstddef>
#include <vector>

#include "editor/edit_history.h"
#include "platform/win32.h"

namespace velmark {

// The place the form shows now.
EditPlace CurrentPlace();

// True when storing the form's touched parts now would change the document. Neither the
// document nor the form changes.
bool FormHoldsUnstoredChanges(HWND dialog);

// True when the document differs from the bytes last loaded or saved, or
// the form holds values that would change it.
bool HasUnsavedWork(HWND dialog);

// The image as a save now would write it: the document with the values
// waiting in the form. Neither the document nor the form changes.
std::vector<std::byte> ImageWithWaitingValues(HWND dialog);

// Stores the form's touched parts as a step of their own, made at the
// current place; nothing when there are none.
void StoreWaitingValues(HWND dialog);

// Ctrl+Z and Ctrl+Y: waiting values are stored first; then the last step
// is undone, or the next undone step redone, and shown selected. Nothing
// happens when there is no such step. Undoing a load brings back the file
// the document belonged to with its bytes; undoing a step that dropped
// typed values puts them back into their boxes, still unstored, and a
// further undo or redo takes them away again without storing them.
void UndoLastChange(HWND dialog);
void RedoNextChange(HWND dialog);

}  // namespace velmark
