#include "editor/editing_commands.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialog_utils/dialog_utils.h"
#include "editor/document_ops.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "editor/load_save.h"
#include "fileio/whole_file.h"
#include "resources/control_ids.h"

namespace velmark {
namespace {

// The clipboard already holds the copy; but another editor's paste from the
// file would take an older copy, or nothing, without a word: say so. The
// file is replaced whole or not at all, so a failed write leaves the last
// copy there as it was.
// Another editor pasting holds the file open for a moment: a copy waits
// for it a little before it gives up.
constexpr int kSharingRetries = 40;
constexpr DWORD kSharingRetryMs = 10;

template <typename Record>
void WriteExchangeFile(HWND dialog, const Record& clipboard, const char* name,
                       const char* headline) {
    FileResult result = WriteWholeFileSafely(name, &clipboard, sizeof clipboard);
    for (int retry = 0;
         !result.ok && result.failure.error == ERROR_SHARING_VIOLATION && retry < kSharingRetries;
         ++retry) {
        Sleep(kSharingRetryMs);
        result = WriteWholeFileSafely(name, &clipboard, sizeof clipboard);
    }
    if (!result.ok) {
        ReportFileFailure(dialog, headline, name, result.failure,
                          "The exchange file in the editor's working folder has been left as "
                          "it was: another editor pasting from it gets what it held before. "
                          "The copy is on this editor's clipboard.");
    }
}

// A paste without a readable file goes on with what the clipboard holds.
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
    CopyPatternToClipboard(TheDocument(), TheEditorState());
}

void PastePattern(HWND dialog) {
    PasteClipboardPattern(TheDocument(), TheEditorState());
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
}

void CopyCommand(HWND dialog) {
    StoreCommandFromForm(dialog);
    CopyRowToClipboard(TheDocument(), TheEditorState());
}

void PasteCommand(HWND dialog) {
    PasteClipboardRow(TheDocument(), TheEditorState());
    FillCommandList(dialog);
}

void CopyCommandToFile(HWND dialog) {
    CopyCommand(dialog);
    WriteExchangeFile(dialog, TheEditorState().CommandClipboard, kCommandExchangeFile,
                      "The row could not be written to its exchange file.");
}

void PasteCommandFromFile(HWND dialog) {
    ReadExchangeFile(TheEditorState().CommandClipboard, kCommandExchangeFile);
    PasteClipboardRow(TheDocument(), TheEditorState());
    ShowCommandInForm(dialog);
    RelabelCurrentCommand(dialog);
}

void CopyPatternToFile(HWND dialog) {
    CopyPattern(dialog);
    WriteExchangeFile(dialog, TheEditorState().PatternClipboard, kPatternExchangeFile,
                      "The pattern could not be written to its exchange file.");
}

void PastePatternFromFile(HWND dialog) {
    ReadExchangeFile(TheEditorState().PatternClipboard, kPatternExchangeFile);
    PastePattern(dialog);
}

void InsertCommand(HWND dialog) {
    InsertClipboardRow(TheDocument(), TheEditorState());
    ShowCommandInForm(dialog);
    RefreshCommandLabels(dialog);
}

void InsertPattern(HWND dialog) {
    InsertClipboardPattern(TheDocument(), TheEditorState());
    FillPatternList(dialog);
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
}

void DeleteCommand(HWND dialog) {
    DeleteCurrentRow(TheDocument(), TheEditorState());
    ShowCommandInForm(dialog);
    RefreshCommandLabels(dialog);
}

//-----------------------------------------------------------------------------
// Name dialog
//-----------------------------------------------------------------------------

namespace {

// The name as its box shows it: the bytes up to the first NUL (a name from
// a file written elsewhere may fill all 40 bytes without one).
std::string ShownName(const PatternName& name) {
    return std::string(name.text, NameLength(name));
}

}  // namespace

INT_PTR NameDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    PatternName& name = TheDocument().names[TheEditorState().current_pattern];
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, ids::kNameEdit, ShownName(name).c_str());
        return TRUE;
    }
    if (message != WM_COMMAND) {
        return FALSE;
    }
    switch (LOWORD(wparam)) {
        case IDOK: {
            char typed[4 * kNameSize] = {};
            GetDlgItemTextA(dialog, ids::kNameEdit, typed, sizeof typed);
            // Confirmed as shown: the name keeps its bytes, a 40th one
            // included.
            if (typed == ShownName(name)) {
                EndDialog(dialog, 0);
                return TRUE;
            }
            // A longer text is cut to 39 bytes and the NUL; the slot's bytes
            // behind it stay.
            const std::size_t length = std::min(std::strlen(typed), std::size_t{kNameSize - 1});
            std::memcpy(name.text, typed, length);
            name.text[length] = '\0';
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace velmark
