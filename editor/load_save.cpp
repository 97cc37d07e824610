#include "editor/load_save.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "editor/document_status.h"
#include "editor/edit_history.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "editor/step_context.h"
#include "editor/undo_redo.h"
#include "fileio/file_ops.h"
#include "fileio/steady_read.h"
#include "platform/kernel/safe_write.h"
#include "resources/program_title.h"

namespace velmark {
namespace {

char g_file_dialog_buffer[kFileDialogBufferSize];

constexpr DWORD kModulePathSize = 256;
constexpr DWORD kOpenFlags =
    OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
static_assert(kOpenFlags == 0x180C);
constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT;

//-----------------------------------------------------------------------------
// Dialogs
//-----------------------------------------------------------------------------

using FileDialogCall = BOOL (*)(LPOPENFILENAMEA);

// The buffer must hold the dialog's starting name already.
const char* RunFileDialog(HWND owner, const char* filter, DWORD filter_index, DWORD flags,
                          FileDialogCall call) {
    char module_path[kModulePathSize];
    GetModuleFileNameA(nullptr, module_path, kModulePathSize);
    OPENFILENAMEA record{};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.hwndOwner = owner;
    record.lpstrFilter = filter;
    record.nFilterIndex = filter_index;
    record.lpstrFile = g_file_dialog_buffer;
    record.nMaxFile = kFileDialogBufferSize;
    record.lpstrInitialDir = module_path;
    record.Flags = flags;
    return call(&record) != 0 ? g_file_dialog_buffer : nullptr;
}

//-----------------------------------------------------------------------------
// Results
//-----------------------------------------------------------------------------

FileResult Failed(DWORD error, const char* reason = nullptr) {
    return FileResult{false, FileFailure{error, reason}};
}

//-----------------------------------------------------------------------------
// Messages
//-----------------------------------------------------------------------------

std::string DescribeFailure(const FileFailure& failure) {
    if (failure.reason != nullptr) {
        return failure.reason;
    }
    return SystemErrorText(failure.error);
}

// UTF-16 for MessageBoxW; `text` is UTF-8 (our own texts are ASCII).
std::basic_string<WCHAR> Wide(const std::string& text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    std::basic_string<WCHAR> wide(static_cast<std::size_t>(units > 0 ? units : 1), WCHAR{0});
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), units);
    }
    return wide;
}

}  // namespace

int MessageBoxUtf8(HWND owner, const std::string& text, UINT type) {
    return MessageBoxW(owner, Wide(text).c_str(), Wide(kProgramTitle).c_str(), type);
}

// The path is shown as the file system holds it (UTF-8), so a folder in any
// script reads as the user knows it, whatever the code page of the names.
void ReportFileFailure(HWND dialog, const char* headline, const char* path,
                       const FileFailure& failure, const char* consequence) {
    MessageBoxUtf8(dialog,
                   std::string(headline) + "\n\n" + path + "\n\n" + DescribeFailure(failure) +
                       "\n\n" + consequence,
                   MB_OK | MB_ICONERROR);
}

namespace {

void ReportLoadFailure(HWND dialog, const char* path, const FileFailure& failure) {
    ReportFileFailure(dialog, "The pattern file could not be loaded.", path, failure,
                      "Nothing has been changed.");
}

// Asked before a save replaces the file last loaded or saved when another
// program (or another editor) has changed it since; No keeps both the file
// and the editor as they were.
bool ConfirmReplacingChangedFile(HWND dialog, const char* path) {
    const std::string text = std::string(
                                 "This pattern file has been changed by another program "
                                 "since it was loaded or saved here:\n\n") +
                             path +
                             "\n\nDo you want to replace it with the patterns of this editor? "
                             "What the other program wrote will be lost.";
    return MessageBoxUtf8(dialog, text, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

// Anything but a folder: a pipe or a device counts, as a save left it too.
bool ExistsAndIsNotFolder(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ReportSaveFailure(HWND dialog, const char* path, const FileFailure& failure) {
    ReportFileFailure(
        dialog, "The pattern file could not be saved.", path, failure,
        failure.changed_in_place     ? "The file was being written in place and may now be "
                                       "incomplete: save it again."
        : ExistsAndIsNotFolder(path) ? "A file already at this path has been left as it was."
                                     : "No file has been written.");
}

// 193388 -> "193,388".
std::string WithThousands(std::size_t number) {
    const std::string digits = std::to_string(number);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

// A file shorter than the image replaces only the bytes it holds, which a
// user who picked the wrong file would not see: say so.
void ReportShortFile(HWND dialog, const char* path, std::size_t size) {
    const std::string count = WithThousands(size);
    const std::string text = std::string(path) + "\n\nThis file holds " + count +
                             (size == 1 ? " byte" : " bytes") + ", fewer than a pattern file's " +
                             WithThousands(kPatternFileSize) + ". Only the first " + count +
                             (size == 1 ? " byte" : " bytes") +
                             " of the patterns have been replaced; the rest are as they were.";
    MessageBoxUtf8(dialog, text, MB_OK | MB_ICONWARNING);
}

bool ConfirmLoadOverUnsaved(HWND dialog) {
    return MessageBoxA(dialog,
                       "There are changes that have not been saved. Load another file anyway?",
                       kProgramTitle, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void StoreWholeForm(HWND dialog) {
    StoreCommandFromForm(dialog);
    StoreConditionsFromForm(dialog);
    StoreGuardFromForm(dialog);
}

// Writes the document to `path` (its own copy: the dialogs' buffer may be
// reused by a message box) and makes it the document's file.
void SaveTo(HWND dialog, const std::string& path) {
    if (ChangedOnDisk(path.c_str()) && !ConfirmReplacingChangedFile(dialog, path.c_str())) {
        return;
    }
    if (const FileResult result = WritePatternFile(path.c_str()); !result.ok) {
        ReportSaveFailure(dialog, path.c_str(), result.failure);
        return;
    }
    TheEditorState().current_file_name = path;
    NoteLoadedOrSaved(TheDocument(), path.c_str(), LookAtFile(path.c_str()));
}

}  // namespace

char* FileDialogBuffer() {
    return g_file_dialog_buffer;
}

const char* ShowOpenDialog(HWND owner, const char* filter) {
    g_file_dialog_buffer[0] = '\0';
    return RunFileDialog(owner, filter, 0, kOpenFlags, GetOpenFileNameA);
}

const char* ShowSaveDialog(HWND owner, const char* filter, const char* starting_name) {
    std::strncpy(g_file_dialog_buffer, starting_name, kFileDialogBufferSize - 1);
    g_file_dialog_buffer[kFileDialogBufferSize - 1] = '\0';
    return RunFileDialog(owner, filter, 1, kSaveFlags, GetSaveFileNameA);
}

//-----------------------------------------------------------------------------
// Reading and writing the image
//-----------------------------------------------------------------------------

FileResult ReadPatternFile(const char* path) {
    UniqueFileHandle file(OpenFileForRead(path));
    if (!file) {
        const DWORD error = GetLastError();
        // Refused for what it is, not for who may read it: say so.
        const DWORD attributes = GetFileAttributesA(path);
        if (error == ERROR_ACCESS_DENIED && attributes == FILE_ATTRIBUTE_DEVICE) {
            return Failed(error,
                          "This is not a regular file but a named pipe, a device or a "
                          "socket: only a regular file can be loaded.");
        }
        if (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return Failed(error, "This is a folder, not a file: open a pattern file in it.");
        }
        return Failed(error);
    }
    // Another program rewriting the file meanwhile makes the read start over.
    // Each read takes the last one's memory: a file's worth of fresh pages
    // for every load, given back to the system after it, costs more than
    // the read itself.
    static std::string buffer;
    SteadyRead read = ReadSteadily(file.get(), kPatternFileSize, std::move(buffer));
    file.Close();
    switch (read.outcome) {
        case SteadyReadOutcome::kRead:
            break;
        case SteadyReadOutcome::kTooLarge:
            return Failed(ERROR_SUCCESS,
                          "The file is longer than a pattern file (193,388 bytes), so it is not "
                          "one.");
        case SteadyReadOutcome::kKeptChanging:
            return Failed(ERROR_SUCCESS, kKeptChangingReason);
        case SteadyReadOutcome::kFailed:
            return Failed(read.error, read.error == ERROR_SUCCESS
                                          ? "The file could not be read to its end."
                                          : nullptr);
    }
    ReplaceFromBytes(TheDocument(), read.bytes.data(), read.bytes.size());
    FileResult result;
    result.size = read.bytes.size();
    buffer = std::move(read.bytes);
    return result;
}

FileResult WritePatternFile(const char* path) {
    const auto image = ImageBytes(TheDocument());
    return WriteWholeFileSafely(path, image.data(), kPatternFileSize);
}

FileResult WriteWholeFileSafely(const char* path, const void* data, std::size_t size) {
    const SafeWriteResult written = WriteFileSafely(path, data, size);
    if (written.ok) {
        return FileResult{};
    }
    FileResult result = Failed(written.error, written.reason);
    result.failure.changed_in_place = written.changed_in_place;
    return result;
}

//-----------------------------------------------------------------------------
// Commands
//-----------------------------------------------------------------------------

void LoadDocument(HWND dialog) {
    if (HasUnsavedWork(dialog) && !ConfirmLoadOverUnsaved(dialog)) {
        return;
    }
    if (const char* path = ShowOpenDialog(dialog, kOpenFilter)) {
        LoadDocumentFrom(dialog, path);
    }
}

void LoadDocumentFrom(HWND dialog, const char* path) {
    // Looked at before it is read: a change made meanwhile is noticed at the next save.
    const FileOnDisk file_on_disk = LookAtFile(path);
    // A load into a document nobody has touched is where its history begins:
    // undo never goes back past the file the user opened.
    const FormTouches touched = TouchedParts();
    const bool history_begins =
        TheEditHistory().UndoCount() == 0 && !touched.command && !touched.conditions;
    const bool was_saved = !HasUnsavedChanges(TheDocument());
    const FileResult result = ReadPatternFile(path);
    if (!result.ok) {
        ReportLoadFailure(dialog, path, result.failure);
        return;
    }
    if (!history_begins) {
        // The file the load replaces, for undo to bring back with its bytes.
        PendingStepContext().origin = TakeOrigin(was_saved);
    }
    NoteLoadedOrSaved(TheDocument(), path, file_on_disk);
    TheEditorState().current_file_name = path;
    FillPatternList(dialog);
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
    if (history_begins) {
        TheEditHistory().Reset(TheDocument());
    }
    if (result.size < kPatternFileSize) {
        ReportShortFile(dialog, path, result.size);
    }
}

void SaveDocument(HWND dialog) {
    StoreWholeForm(dialog);
    if (const char* path =
            ShowSaveDialog(dialog, kSaveFilter, TheEditorState().current_file_name.c_str())) {
        SaveTo(dialog, path);
    }
}

void SaveDocumentToItsFile(HWND dialog) {
    if (TheEditorState().current_file_name.empty()) {
        SaveDocument(dialog);
        return;
    }
    StoreWholeForm(dialog);
    SaveTo(dialog, TheEditorState().current_file_name);
}

}  // namespace velmark
