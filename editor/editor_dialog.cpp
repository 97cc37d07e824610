#include "editor/editor_dialog.h"

#include <array>
#include <cstddef>
#include <optional>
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
#include "editor/recovery.h"
#include "editor/shortcuts.h"
#include "editor/step_context.h"
#include "editor/typed_values.h"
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
    // Shows the form anew without storing it first: values typed and not
    // stored go with the command's step, for undo to put back.
    bool drops_typing;
};

constexpr auto kCommands = std::to_array<CommandEntry>({
    {ids::kSave, SaveDocument, false},
    {ids::kLoad, LoadDocument, true},
    {ids::kPatternName, RenamePattern, false},
    {ids::kPatternCopy, CopyPattern, false},
    {ids::kPatternPaste, PastePattern, true},
    {ids::kCommandCopy, CopyCommand, false},
    {ids::kCommandPaste, PasteCommand, true},
    {ids::kCommandCopyToFile, CopyCommandToFile, false},
    {ids::kCommandPasteFromFile, PasteCommandFromFile, true},
    {ids::kPatternCopyToFile, CopyPatternToFile, false},
    {ids::kPatternPasteFromFile, PastePatternFromFile, true},
    {ids::kCommandInsert, InsertCommand, true},
    {ids::kPatternInsert, InsertPattern, true},
    {ids::kCommandDelete, DeleteCommand, true},
    {kSaveToFileCommand, SaveDocumentToItsFile, false},
    {kUndoCommand, UndoLastChange, false},
    {kRedoCommand, RedoNextChange, false},
});

// OnCommand runs the first entry whose id matches: an empty entry (id 0) or an
// id met twice would turn a command into a crash or a silent no-op. (Whether a
// routine is null is no constant expression in a sanitized build; an entry
// left empty has id 0.)
consteval bool EveryCommandRunsAndIsNamedOnce() {
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (kCommands[i].id == 0) {
            return false;
        }
        for (std::size_t j = i + 1; j < kCommands.size(); ++j) {
            if (kCommands[j].id == kCommands[i].id) {
                return false;
            }
        }
    }
    return true;
}
static_assert(EveryCommandRunsAndIsNamedOnce());

const CommandEntry* FindCommand(int id) {
    for (const CommandEntry& command : kCommands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

bool IsCommand(int id) {
    return FindCommand(id) != nullptr || id == IDOK || id == IDCANCEL;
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

//-----------------------------------------------------------------------------
// Recovery copy
//-----------------------------------------------------------------------------

struct RecoveryUpkeep {
    bool timer_running = false;
    bool copy_written = false;  // a copy of this run's work is on disk
};
RecoveryUpkeep g_recovery;

// After each thing the user does: a change starts the timer that writes the
// copy; work that is saved (or undone back to the saved bytes) needs none.
void KeepRecoveryCurrent(HWND dialog, bool unsaved) {
    if (unsaved && !g_recovery.timer_running) {
        g_recovery.timer_running = SetTimer(dialog, kRecoveryTimer, kRecoveryDelayMs, nullptr) != 0;
    } else if (!unsaved && g_recovery.copy_written) {
        RemoveRecoveryCopy();
        g_recovery.copy_written = false;
    }
}

void WriteRecoveryNow(HWND dialog) {
    KillTimer(dialog, kRecoveryTimer);
    g_recovery.timer_running = false;
    if (HasUnsavedWork(dialog)) {
        const std::vector<std::byte> image = ImageWithWaitingValues(dialog);
        g_recovery.copy_written =
            WriteRecoveryCopy(TheEditorState().current_file_name, image) || g_recovery.copy_written;
    } else if (g_recovery.copy_written) {
        RemoveRecoveryCopy();
        g_recovery.copy_written = false;
    }
}

// The recovered bytes as a change of their own over the file they belong
// to (loaded first when it can be), so Ctrl+Z shows what is on disk.
void OpenRecoveredWork(HWND dialog, const RecoveredWork& work) {
    if (!work.path.empty() && GetFileAttributesA(work.path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        LoadDocumentFrom(dialog, work.path.c_str());
    }
    ReplaceFromBytes(TheDocument(), work.image.data(), work.image.size());
    if (TheEditorState().current_file_name != work.path) {
        NoteDocumentFile(work.path.c_str());
    }
    FillPatternList(dialog);
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
}

// The newest first; Yes opens one, and the copy left behind goes once this
// editor's own copy holds the work. No forgets it.
void OfferRecovery(HWND dialog) {
    for (const RecoveredWork& work : FindLeftBehindWork()) {
        if (MessageBoxUtf8(dialog, RecoveryQuestion(work), MB_YESNO | MB_ICONINFORMATION) !=
            IDYES) {
            DiscardLeftBehindWork(work.slot);
            continue;
        }
        StartFiles().clear();
        OpenRecoveredWork(dialog, work);
        WriteRecoveryNow(dialog);
        if (g_recovery.copy_written || !HasUnsavedWork(dialog)) {
            DiscardLeftBehindWork(work.slot);
        }
        return;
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
    g_recovery = RecoveryUpkeep{};
    // Posted, so that the questions and the files come once the dialog is
    // on screen and a message about them has it as its owner.
    PostMessageA(dialog, kOfferRecovery, 0, 0);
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

// While there are unsaved changes the question says so, and No is the
// default, so that Enter, Enter does not end the session.
INT_PTR ConfirmExit(HWND dialog) {
    const bool unsaved = HasUnsavedWork(dialog);
    const int answer =
        unsaved ? MessageBoxA(dialog, kUnsavedExitQuestion, kExitCaption, MB_YESNO | MB_DEFBUTTON2)
                : MessageBoxA(dialog, kExitQuestion, kExitCaption, MB_YESNO);
    // Only Yes ends the editor: Escape or the question's close box answer
    // Cancel on some systems, which must not throw the edits away.
    if (answer != IDYES) {
        return FALSE;
    }
    RemoveShortcuts();
    KillTimer(dialog, kStatusTimer);
    KillTimer(dialog, kRecoveryTimer);
    // Leaving on purpose: whatever was not saved is let go.
    ReleaseRecoverySlot();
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

bool DropsTyping(WPARAM wparam) {
    const CommandEntry* command = FindCommand(LOWORD(wparam));
    return command != nullptr && command->drops_typing;
}

INT_PTR OnCommand(HWND dialog, WPARAM wparam) {
    const int id = LOWORD(wparam);
    if (HIWORD(wparam) == kSelectionChanged) {
        OnSelectionChange(dialog, id);
    }
    if (id == IDOK || id == IDCANCEL) {
        return ConfirmExit(dialog);
    }
    if (const CommandEntry* command = FindCommand(id)) {
        command->run(dialog);
    }
    return FALSE;
}

// The title shows the file's name and whether there are unsaved changes;
// it is only set when that changes.
void ShowTitle(HWND dialog, bool unsaved) {
    const std::string title = WindowTitle(TheEditorState().current_file_name.c_str(), unsaved);
    std::string shown(title.size() + 2, '\0');
    GetWindowTextA(dialog, shown.data(), static_cast<int>(shown.size()));
    if (title != shown.c_str()) {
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
// A command that drops typed values (`drops_typing`) leaves them with its
// step.
template <typename Handler>
INT_PTR AsOneStep(HWND dialog, Handler handle, int series = 0, bool drops_typing = false) {
    const EditPlace place = CurrentPlace();
    const FormTouches touched = TouchedParts();
    std::optional<TypedValues> typed;
    if (drops_typing && (touched.command || touched.conditions)) {
        typed = ReadTypedValues(dialog, touched);
    }
    const INT_PTR result = handle();
    StepContext context = std::exchange(PendingStepContext(), StepContext{});
    if (typed) {
        const FormTouches dropped = DroppedParts(touched, TouchedParts());
        if (dropped.command || dropped.conditions) {
            context.typed = OnlyParts(*typed, dropped);
        }
    }
    TheEditHistory().Record(TheDocument(), place, series, std::move(context));
    if (IsWindow(dialog)) {
        const bool unsaved = HasUnsavedWork(dialog);
        ShowTitle(dialog, unsaved);
        KeepRecoveryCurrent(dialog, unsaved);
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
            return AsOneStep(
                dialog, [&] { return OnCommand(dialog, wparam); }, 0, DropsTyping(wparam));
        case WM_TIMER:
            if (wparam == kRecoveryTimer) {
                WriteRecoveryNow(dialog);
            } else {
                ShowStatusLabel(dialog);
            }
            return TRUE;
        case WM_QUERYENDSESSION:
            // Returned FALSE: the dialog manager answers that it may end.
            WriteRecoveryNow(dialog);
            return FALSE;
        case WM_ENDSESSION:
            // The process ends when this returns; the copy stays for the next start.
            if (wparam != FALSE) {
                WriteRecoveryNow(dialog);
            }
            return FALSE;
        case WM_HSCROLL:
            if (!from_user) {
                return OnScroll(dialog, LOWORD(wparam), reinterpret_cast<HWND>(lparam));
            }
            return OnUserScroll(dialog, LOWORD(wparam), reinterpret_cast<HWND>(lparam));
        case kOfferRecovery:
            return AsOneStep(
                dialog,
                [&] {
                    OfferRecovery(dialog);
                    return TRUE;
                },
                0, true);
        case kOpenStartFiles:
            return AsOneStep(
                dialog,
                [&] {
                    OpenStartFiles(dialog);
                    return TRUE;
                },
                0, true);
        case WM_DESTROY:
            RemoveShortcuts();
            ReleaseEditorForm(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace velmark
