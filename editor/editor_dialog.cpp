#include "editor/editor_dialog.h"

#include <array>
#include <utility>

#include "dialog_utils/dialog_utils.h"
#include "editor/editing_commands.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "editor/load_save.h"
#include "resources/control_ids.h"
#include "resources/program_title.h"

namespace velmark {
namespace {

// The lists and the combo boxes report a new selection with the same code.
static_assert(LBN_SELCHANGE == CBN_SELCHANGE);
constexpr WORD kSelectionChanged = LBN_SELCHANGE;

struct CommandEntry {
    int id;
    void (*run)(HWND dialog);
};

constexpr std::array<CommandEntry, 14> kCommands = {{
    {ids::kSave, SaveDocument},
    {ids::kLoad, LoadDocument},
    {ids::kPatternName, RenamePattern},
    {ids::kPatternCopy, CopyPattern},
    {ids::kPatternPaste, PastePattern},
    {ids::kCommandCopy, CopyCommand},
    {ids::kCommandPaste, PasteCommand},
    {ids::kCommandCopyToFile, CopyCommandToFile},
    {ids::kCommandPasteFromFile, PasteCommandFromFile},
    {ids::kPatternCopyToFile, CopyPatternToFile},
    {ids::kPatternPasteFromFile, PastePatternFromFile},
    {ids::kCommandInsert, InsertCommand},
    {ids::kPatternInsert, InsertPattern},
    {ids::kCommandDelete, DeleteCommand},
}};

// Posted to itself by the dialog at creation when files wait to be opened,
// so that they open once the dialog is on screen and a message about them
// has it as its owner.
constexpr UINT kOpenStartFiles = WM_APP + 1;

std::vector<std::string>& StartFiles() {
    static std::vector<std::string> files;
    return files;
}

void OpenStartFiles(HWND dialog) {
    const std::vector<std::string> files = std::exchange(StartFiles(), {});
    if (files.size() == 1) {
        LoadDocumentFrom(dialog, files.front().c_str());
    } else if (files.size() > 1) {
        const std::string text = "The editor opens one pattern file at a time, and " +
                                 std::to_string(files.size()) +
                                 " were given, so none has been opened.\n\n"
                                 "Open the one you want with LOAD.";
        MessageBoxA(dialog, text.c_str(), kProgramTitle, MB_OK | MB_ICONINFORMATION);
    }
}

INT_PTR OnInitDialog(HWND dialog) {
    SetWindowTextA(dialog, kProgramTitle);
    InitEditorForm(dialog);
    CenterWindowOnDesktop(dialog);
    SetTimer(dialog, kStatusTimer, kStatusTimerPeriodMs, nullptr);
    if (!StartFiles().empty()) {
        PostMessageA(dialog, kOpenStartFiles, 0, 0);
    }
    return TRUE;
}

INT_PTR OnScroll(HWND dialog, WORD scroll_code, HWND control) {
    StoreConditionsFromForm(dialog);
    StoreGuardFromForm(dialog);
    OnTrackbarScroll(dialog, scroll_code, control);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
    return FALSE;
}

// The list's selection, or `current` when it reports none, so the indices
// never leave their ranges.
std::int32_t SelectedIndex(HWND dialog, int list, int count, std::int32_t current) {
    const LRESULT selected = SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0);
    return selected >= 0 && selected < count ? static_cast<std::int32_t>(selected) : current;
}

// The form goes into the row and pattern that were current before the new
// selection is taken.
void OnSelectionChange(HWND dialog, int control) {
    StoreCommandFromForm(dialog);
    StoreConditionsFromForm(dialog);
    EditorState& state = TheEditorState();
    state.current_pattern =
        SelectedIndex(dialog, ids::kPatternList, kPatternCount, state.current_pattern);
    state.current_row = SelectedIndex(dialog, ids::kCommandList, kRowCount, state.current_row);
    if (control == ids::kPatternList) {
        FillCommandList(dialog);
        ShowConditionsInForm(dialog);
    } else {
        RelabelCurrentCommand(dialog);
    }
    ShowCommandInForm(dialog);
}

INT_PTR ConfirmExit(HWND dialog) {
    if (MessageBoxA(dialog, kExitQuestion, kExitCaption, MB_YESNO) == IDNO) {
        return FALSE;
    }
    KillTimer(dialog, kStatusTimer);
    EndDialog(dialog, 1);
    return TRUE;
}

INT_PTR OnCommand(HWND dialog, WPARAM wparam) {
    const int id = LOWORD(wparam);
    if (HIWORD(wparam) == kSelectionChanged) {
        OnSelectionChange(dialog, id);
    }
    if (id == IDOK || id == IDCANCEL) {
        return ConfirmExit(dialog);
    }
    for (const CommandEntry& command : kCommands) {
        if (command.id == id) {
            command.run(dialog);
            break;
        }
    }
    return FALSE;
}

}  // namespace

void OpenAtStart(std::vector<std::string> files) {
    StartFiles() = std::move(files);
}

INT_PTR EditorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_COMMAND:
            return OnCommand(dialog, wparam);
        case WM_TIMER:
            ShowStatusLabel(dialog);
            return TRUE;
        case WM_HSCROLL:
            return OnScroll(dialog, LOWORD(wparam), reinterpret_cast<HWND>(lparam));
        case kOpenStartFiles:
            OpenStartFiles(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace velmark
