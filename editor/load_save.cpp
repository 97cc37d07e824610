#include "editor/load_save.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"
#include "fileio/file_ops.h"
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
// Handles and the temporary file
//-----------------------------------------------------------------------------

// Owns a handle of the file access layer (null when none).
class FileHandle {
  public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() { Close(); }

    HANDLE get() const { return handle_; }
    void Close() {
        if (handle_ != nullptr) {
            CloseFileHandle(handle_);
            handle_ = nullptr;
        }
    }

  private:
    HANDLE handle_;
};

// Deletes the temporary file of a save unless it has been moved into place.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name_.empty()) {
            DeleteFileA(name_.c_str());
        }
    }

    void Own(std::string name) { name_ = std::move(name); }
    const char* name() const { return name_.c_str(); }
    void Release() { name_.clear(); }

  private:
    std::string name_;
};

FileResult Failed(DWORD error, const char* reason = nullptr) {
    return FileResult{false, FileFailure{error, reason}};
}

// A new file beside `path`: same folder, so the final move is a rename.
// Returns null with the reason in GetLastError() when none can be created.
HANDLE CreateTemporaryBeside(const char* path, TemporaryFile& temporary) {
    constexpr int kAttempts = 100;
    const std::string stem = std::string(path) + "." + std::to_string(GetCurrentProcessId()) + ".";
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = stem + std::to_string(attempt) + ".saving";
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            temporary.Own(std::move(name));
            return file;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return nullptr;
        }
    }
    return nullptr;
}

//-----------------------------------------------------------------------------
// Messages
//-----------------------------------------------------------------------------

std::string DescribeFailure(const FileFailure& failure) {
    if (failure.reason != nullptr) {
        return failure.reason;
    }
    char text[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, failure.error, 0, text, sizeof text, nullptr);
    std::string described(text, length);
    while (!described.empty() &&
           (described.back() == '\n' || described.back() == '\r' || described.back() == ' ')) {
        described.pop_back();
    }
    if (described.empty()) {
        described = "Error " + std::to_string(failure.error) + ".";
    }
    return described;
}

void ReportFailure(HWND dialog, const char* headline, const char* path, const FileFailure& failure,
                   const char* consequence) {
    const std::string text = std::string(headline) + "\n\n" + path + "\n\n" +
                             DescribeFailure(failure) + "\n\n" + consequence;
    MessageBoxA(dialog, text.c_str(), kProgramTitle, MB_OK | MB_ICONERROR);
}

void ReportLoadFailure(HWND dialog, const char* path, const FileFailure& failure) {
    ReportFailure(dialog, "The pattern file could not be loaded.", path, failure,
                  "Nothing has been changed.");
}

void ReportSaveFailure(HWND dialog, const char* path, const FileFailure& failure) {
    ReportFailure(dialog, "The pattern file could not be saved.", path, failure,
                  "A file already at this path has been left as it was.");
}

constexpr FileFailure kPathTooLong{ERROR_FILENAME_EXCED_RANGE,
                                   "The path is longer than 255 characters."};

bool FitsFileName(const char* path) {
    return std::strlen(path) < kFileNameSize;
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
    FileHandle file(OpenFileForRead(path));
    if (file.get() == nullptr) {
        const DWORD error = GetLastError();
        // Refused for what it is, not for who may read it: say so.
        if (error == ERROR_ACCESS_DENIED && GetFileAttributesA(path) == FILE_ATTRIBUTE_DEVICE) {
            return Failed(error,
                          "This is not a regular file but a named pipe, a device or a "
                          "socket: only a regular file can be loaded.");
        }
        return Failed(error);
    }
    const DWORD size = GetFileLength(file.get());
    if (size == kInvalidFileLength) {
        return Failed(GetLastError(), "The size of the file could not be read.");
    }
    if (size > kPatternFileSize) {
        return Failed(ERROR_SUCCESS,
                      "The file is longer than a pattern file (193,388 bytes), so it is not one.");
    }
    // Not zeroed first: the read fills what is used. +1: a valid address
    // even for an empty file.
    const auto bytes = std::make_unique_for_overwrite<unsigned char[]>(size + 1);
    SetLastError(ERROR_SUCCESS);
    const DWORD count = ReadFileBytes(file.get(), bytes.get(), size);
    const DWORD error = GetLastError();
    file.Close();
    if (count != size) {
        return Failed(error,
                      error == ERROR_SUCCESS ? "The file could not be read to its end." : nullptr);
    }
    ReplaceFromBytes(TheDocument(), bytes.get(), count);
    return FileResult{};
}

FileResult WritePatternFile(const char* path) {
    TemporaryFile temporary;
    FileHandle file(CreateTemporaryBeside(path, temporary));
    if (file.get() == nullptr) {
        return Failed(GetLastError());
    }
    const auto image = ImageBytes(TheDocument());
    SetLastError(ERROR_SUCCESS);
    const DWORD written = WriteFileBytes(file.get(), image.data(), kPatternFileSize);
    if (written != kPatternFileSize) {
        const DWORD error = GetLastError();
        return Failed(error,
                      error == ERROR_SUCCESS ? "Not all of the file could be written." : nullptr);
    }
    if (!FlushFileBuffers(file.get())) {
        return Failed(GetLastError());
    }
    file.Close();
    if (!MoveFileExA(temporary.name(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Failed(GetLastError());
    }
    temporary.Release();
    return FileResult{};
}

//-----------------------------------------------------------------------------
// Commands
//-----------------------------------------------------------------------------

void LoadDocument(HWND dialog) {
    if (const char* path = ShowOpenDialog(dialog, kOpenFilter)) {
        LoadDocumentFrom(dialog, path);
    }
}

void LoadDocumentFrom(HWND dialog, const char* path) {
    if (!FitsFileName(path)) {
        ReportLoadFailure(dialog, path, kPathTooLong);
        return;
    }
    if (const FileResult result = ReadPatternFile(path); !result.ok) {
        ReportLoadFailure(dialog, path, result.failure);
        return;
    }
    std::strcpy(TheEditorState().current_file_name, path);
    FillPatternList(dialog);
    FillCommandList(dialog);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
}

void SaveDocument(HWND dialog) {
    StoreCommandFromForm(dialog);
    StoreConditionsFromForm(dialog);
    StoreGuardFromForm(dialog);
    const char* path = ShowSaveDialog(dialog, kSaveFilter, TheEditorState().current_file_name);
    if (path == nullptr) {
        return;
    }
    if (!FitsFileName(path)) {
        ReportSaveFailure(dialog, path, kPathTooLong);
        return;
    }
    std::strcpy(TheEditorState().current_file_name, path);
    if (const FileResult result = WritePatternFile(path); !result.ok) {
        ReportSaveFailure(dialog, path, result.failure);
    }
}

}  // namespace velmark
