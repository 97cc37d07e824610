// The pattern list, the command list and the status label, and the sequence
// that brings the editor dialog to its first state.
//
// Both lists are sorted list boxes; every label starts with its index in
// fixed-width digits, so a row's sorted place is its index. Filling and
// selecting by program sends no selection notification. Each operation
// takes the editor dialog's window and leaves each list's selection equal to
// the current pattern or row.
#pragma once

#include "platform/win32.h"

namespace velmark {

// Rebuilds the 100 pattern labels and selects the current pattern.
void FillPatternList(HWND dialog);

// Rebuilds the 40 labels of the current pattern, makes row 0 current,
// selects it and shows it in the form. The conditions are not shown.
void FillCommandList(HWND dialog);

// Rewrites only the command labels whose text changed, then selects the
// current row.
void RefreshCommandLabels(HWND dialog);

// Rewrites the current row's label and selects it.
void RelabelCurrentCommand(HWND dialog);

// "EDIT   %3d-%2d" with the current pattern and row, into the status label.
void ShowStatusLabel(HWND dialog);

// Clears the document, fills the choice combo boxes and both lists, gives
// the trackbars their ranges and shows pattern 0, row 0, the guard and the
// status label; names the controls for screen readers.
void InitEditorForm(HWND dialog);
// Undoes what InitEditorForm set up beyond the dialog's own windows; when the
// dialog is being destroyed.
void ReleaseEditorForm(HWND dialog);

}  // namespace velmark
