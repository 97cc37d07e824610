#include "editor/editing_commands.h"

#include <cstring>

#include "dialog_utils/dialog_utils.h"
#include "editor/document_ops.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "fileio/whole_file.h"
#include "resources/control_ids.h"

namespace velmark {
namespace {

PatternFile& Doc() {
    return TheDocument();
}
EditorState& State() {
    return TheEditorState();
}

// Results are ignored on purpose: the clipboard already holds the copy, and
// a paste without a readable file goes on with what the clipboard holds.
template <typename Record>
void WriteExchangeFile(const Record& clipboard, const char* name) {
    WriteWholeFile(&clipboard, name, sizeof clipboard);
}

template <typename Record>
void ReadExchangeFile(Record& clipboard, const char* name) {
    ReadWholeFile(&clipboard, sizeof clipboard, name);
}

}  // namespace

void RenamePattern(HWND dialog) {
    if (RunModalDialog(dialog, ids::kNameDialog, NameDialogProc) != 0) {
        FillPatternList(dialog);
    }
}

void CopyPattern(HWND dialog) {
    StoreConditionsFromForm(dialog);
    StoreCommandFromForm(dialog);
    CopyPatternToClipboard(Doc(), State());
}

void PastePattern(HWND dialog) {
    PasteClipboardPattern(Doc(), State());
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
}

void CopyCommand(HWND dialog) {
    StoreCommandFromForm(dialog);
    CopyRowToClipboard(Doc(), State());
}

void PasteCommand(HWND dialog) {
    PasteClipboardRow(Doc(), State());
    FillCommandList(dialog);
}

void CopyCommandToFile(HWND dialog) {
    CopyCommand(dialog);
    WriteExchangeFile(State().CommandClipboard, kCommandExchangeFile);
}

void PasteCommandFromFile(HWND dialog) {
    ReadExchangeFile(State().CommandClipboard, kCommandExchangeFile);
    PasteClipboardRow(Doc(), State());
    ShowCommandInForm(dialog);
    RelabelCurrentCommand(dialog);
}

void CopyPatternToFile(HWND dialog) {
    CopyPattern(dialog);
    WriteExchangeFile(State().PatternClipboard, kPatternExchangeFile);
}

void PastePatternFromFile(HWND dialog) {
    ReadExchangeFile(State().PatternClipboard, kPatternExchangeFile);
    PastePattern(dialog);
}

void InsertCommand(HWND dialog) {
    InsertClipboardRow(Doc(), State());
    ShowCommandInForm(dialog);
    RefreshCommandLabels(dialog);
}

void InsertPattern(HWND dialog) {
    InsertClipboardPattern(Doc(), State());
    FillPatternList(dialog);
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
}

void DeleteCommand(HWND dialog) {
    DeleteCurrentRow(Doc(), State());
    ShowCommandInForm(dialog);
    RefreshCommandLabels(dialog);
}

//-----------------------------------------------------------------------------
// Name dialog
//-----------------------------------------------------------------------------

INT_PTR NameDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    PatternName& name = Doc().names[State().current_pattern];
    if (message == WM_INITDIALOG) {
        // A name from a file written elsewhere may fill all 40 bytes without a NUL.
        char text[kNameSize + 1] = {};
        std::memcpy(text, name.text, NameLength(name));
        SetDlgItemTextA(dialog, ids::kNameEdit, text);
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    switch (LOWORD(wparam)) {
        case IDOK:
            // Cuts a longer text to 39 bytes and the NUL; the slot's bytes behind it stay.
            GetDlgItemTextA(dialog, ids::kNameEdit, name.text, kNameSize);
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace velmark
