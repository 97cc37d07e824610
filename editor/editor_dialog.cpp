#include "editor/editor_dialog.h"

#include <array>
#include <string>
#include <utility>

#include "dialog_utils/dialog_utils.h"
#include "editor/document_status.h"
#include "editor/edit_history.h"
#include "editor/editing_commands.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "editor/load_save.h"
#include "editor/shortcuts.h"
#include "editor/undo_redo.h"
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

constexpr std::array<CommandEntry, 16> kCommands = {{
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
    {kUndoCommand, UndoLastChange},
    {kRedoCommand, RedoNextChange},
}};

bool IsCommand(int id) {
    for (const CommandEntry& command : kCommands) {
        if (command.id == id) {
            return true;
        }
    }
    return id == IDOK || id == IDCANCEL;
}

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
    TheEditHistory().Reset(TheDocument());
    NoteStartingDocument(TheDocument());
    InstallShortcuts(dialog);
    CenterWindowOnDesktop(dialog);
    SetTimer(dialog, kStatusTimer, kStatusTimerPeriodMs, nullptr);
    // Posted, so that the files open once the dialog is on screen and a
    // message about them has it as its owner.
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

bool Unsaved(HWND dialog) {
    return HasUnsavedChanges(TheDocument()) || FormHoldsUnstoredChanges(dialog);
}

// While there are unsaved changes the question says so, and No is the
// default, so that Enter, Enter does not end the session.
INT_PTR ConfirmExit(HWND dialog) {
    const bool unsaved = Unsaved(dialog);
    const int answer =
        unsaved ? MessageBoxA(dialog, kUnsavedExitQuestion, kExitCaption, MB_YESNO | MB_DEFBUTTON2)
                : MessageBoxA(dialog, kExitQuestion, kExitCaption, MB_YESNO);
    if (answer == IDNO) {
        return FALSE;
    }
    RemoveShortcuts();
    KillTimer(dialog, kStatusTimer);
    EndDialog(dialog, 1);
    return TRUE;
}

// What the user changes in a number box or a check box stays in the form;
// the same notifications that a show causes arrive inside a handler.
void NoteUserInput(WPARAM wparam, LPARAM lparam) {
    const WORD code = HIWORD(wparam);
    const int id = LOWORD(wparam);
    if (code == EN_CHANGE || (code == BN_CLICKED && lparam != 0 && !IsCommand(id))) {
        NoteControlTouched(id);
    }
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

// The title shows the file's name and whether there are unsaved changes;
// it is only set when that changes.
void ShowTitle(HWND dialog) {
    const std::string title = WindowTitle(TheEditorState().current_file_name, Unsaved(dialog));
    char shown[kFileNameSize + 64] = {};
    GetWindowTextA(dialog, shown, sizeof shown);
    if (title != shown) {
        SetWindowTextA(dialog, title.c_str());
    }
}

// Counts the handlers running: only a message that arrives while none runs
// comes from the user (or the platform); the rest are caused by a handler.
int g_handlers_running = 0;

struct HandlerScope {
    HandlerScope() { ++g_handlers_running; }
    ~HandlerScope() { --g_handlers_running; }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

// After each thing the user does: what it changed becomes one step of the
// history, made where the form stood when it began. The movements of one
// trackbar within one drag or one key press make one step.
template <typename Handler>
INT_PTR AsOneStep(HWND dialog, Handler handle, int series = 0) {
    const EditPlace place = CurrentPlace();
    const INT_PTR result = handle();
    TheEditHistory().Record(TheDocument(), place, series);
    if (IsWindow(dialog)) {
        ShowTitle(dialog);
    }
    return result;
}

// A trackbar reports the end of each drag and each key press.
INT_PTR OnUserScroll(HWND dialog, WORD scroll_code, HWND control) {
    const INT_PTR result = AsOneStep(
        dialog, [&] { return OnScroll(dialog, scroll_code, control); }, GetDlgCtrlID(control));
    if (scroll_code == TB_ENDTRACK) {
        TheEditHistory().EndSeries();
    }
    return result;
}

}  // namespace

void OpenAtStart(std::vector<std::string> files) {
    StartFiles() = std::move(files);
}

INT_PTR EditorDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    const bool from_user = g_handlers_running == 0;
    const HandlerScope scope;
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog(dialog);
        case WM_COMMAND:
            if (!from_user) {
                return OnCommand(dialog, wparam);
            }
            NoteUserInput(wparam, lparam);
            return AsOneStep(dialog, [&] { return OnCommand(dialog, wparam); });
        case WM_TIMER:
            ShowStatusLabel(dialog);
            return TRUE;
        case WM_HSCROLL:
            if (!from_user) {
                return OnScroll(dialog, LOWORD(wparam), reinterpret_cast<HWND>(lparam));
            }
            return OnUserScroll(dialog, LOWORD(wparam), reinterpret_cast<HWND>(lparam));
        case kOpenStartFiles:
            return AsOneStep(dialog, [&] {
                OpenStartFiles(dialog);
                return TRUE;
            });
        case WM_DESTROY:
            RemoveShortcuts();
            ReleaseEditorForm(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace velmark
