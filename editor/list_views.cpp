/*
 * Keeps the editor dialog's pattern list, command list and status label in step with the document
 * and the editor state. Labels are formatted from TheDocument() and sent to the list boxes by
 * index. FillCommandList resets current_row to 0 and shows that row in the form, so InitEditorForm
 * sets current_pattern before calling it. RefreshCommandLabels and RelabelCurrentCommand rewrite
 * labels in place and reselect current_row without changing it.
 */
#include "editor/list_views.h"

#include <cstring>

#include "document/labels.h"
#include "editor/accessible_names.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "resources/control_ids.h"

namespace velmark {
namespace {

LRESULT SendCommandList(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendDlgItemMessageA(dialog, ids::kCommandList, message, wparam, lparam);
}

LPARAM TextParam(const LabelBuffer& label) {
    return reinterpret_cast<LPARAM>(label.data());
}

void BuildCommandLabel(LabelBuffer& label, int row) {
    // Reads the row from whichever pattern the editor state names at call time, so any change of
    // current_pattern must come before the labels are rebuilt.
    FormatCommandLabel(label, row, CurrentPattern(TheDocument(), TheEditorState()).rows[row]);
}

// Replacing by index keeps the list's order: an insert at an index is not sorted.
void ReplaceCommandLabel(HWND dialog, int row, const LabelBuffer& label) {
    // Deleting the selected item drops the list's selection, which is why both callers reselect
    // the current row afterwards.
    SendCommandList(dialog, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    SendCommandList(dialog, LB_INSERTSTRING, static_cast<WPARAM>(row), TextParam(label));
}

void SelectCurrentRow(HWND dialog) {
    SendCommandList(dialog, LB_SETCURSEL, static_cast<WPARAM>(TheEditorState().current_row), 0);
}

}  // namespace

void FillPatternList(HWND dialog) {
    SendDlgItemMessageA(dialog, ids::kPatternList, LB_RESETCONTENT, 0, 0);
    LabelBuffer label;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        FormatPatternLabel(label, pattern, TheDocument().names[pattern]);
        SendDlgItemMessageA(dialog, ids::kPatternList, LB_ADDSTRING, 0, TextParam(label));
    }
    SendDlgItemMessageA(dialog, ids::kPatternList, LB_SETCURSEL,
                        static_cast<WPARAM>(TheEditorState().current_pattern), 0);
}

void FillCommandList(HWND dialog) {
    SendCommandList(dialog, LB_RESETCONTENT, 0, 0);
    LabelBuffer label;
    for (int row = 0; row < kRowCount; ++row) {
        BuildCommandLabel(label, row);
        SendCommandList(dialog, LB_ADDSTRING, 0, TextParam(label));
    }
    SendCommandList(dialog, LB_SETCURSEL, 0, 0);
    // current_row is set to match the selection made above before the form is filled.
    TheEditorState().current_row = 0;
    ShowCommandInForm(dialog);
}

void RefreshCommandLabels(HWND dialog) {
    LabelBuffer label;
    LabelBuffer shown;
    for (int row = 0; row < kRowCount; ++row) {
        BuildCommandLabel(label, row);
        // Cleared first so that, if LB_GETTEXT writes nothing, strcmp sees an empty string and the
        // row is rewritten.
        shown.fill('\0');
        SendCommandList(dialog, LB_GETTEXT, static_cast<WPARAM>(row), TextParam(shown));
        // Unchanged rows are left alone, so only edited rows go through the delete and insert.
        if (std::strcmp(label.data(), shown.data()) != 0) {
            ReplaceCommandLabel(dialog, row, label);
        }
    }
    SelectCurrentRow(dialog);
}

void RelabelCurrentCommand(HWND dialog) {
    const int row = TheEditorState().current_row;
    LabelBuffer label;
    BuildCommandLabel(label, row);
    ReplaceCommandLabel(dialog, row, label);
    SelectCurrentRow(dialog);
}

void ShowStatusLabel(HWND dialog) {
    const EditorState& state = TheEditorState();
    LabelBuffer label;
    FormatStatusLabel(label, state.current_pattern, state.current_row);
    SetDlgItemTextA(dialog, ids::kStatusLabel, label.data());
}

void InitEditorForm(HWND dialog) {
    // Cleared before anything is filled, so the lists and form start from the empty document.
    Clear(TheDocument());
    for (const ChoiceComboBinding& combo : ChoiceCombos) {
        FillChoiceCombo(dialog, combo.control, *combo.table, combo.table->count);
    }
    FillPatternList(dialog);
    for (const TrackbarPair& pair : TrackbarPairs) {
        if (pair.set_range) {
            // Only pairs flagged set_range get the 0 to 100 range; FALSE skips the immediate
            // redraw.
            SendDlgItemMessageA(dialog, pair.trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
        }
    }
    // Must precede FillCommandList, which builds its labels from the current pattern.
    TheEditorState().current_pattern = 0;
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
    ShowStatusLabel(dialog);
    // ReleaseEditorForm undoes this naming when the dialog is destroyed.
    NameEditorControls(dialog);
}

void ReleaseEditorForm(HWND dialog) {
    ForgetEditorControlNames(dialog);
}

}  // namespace velmark
