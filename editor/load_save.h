// Loading and saving the whole pattern file through the file dialogs.
//
// A load or a save that fails says so in a message box owned by the editor,
// with the path and the reason, and changes nothing: a load leaves the
// document, the form and current_file_name as they were; a save leaves any
// file already at the path as it was (see WritePatternFile for the one
// exception). Paths are bytes as the file system holds them (UTF-8).
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

namespace velmark {

// The dialogs' shared path buffer (nMaxFile). After a confirmed dialog it
// holds the chosen path until the next dialog starts.
inline constexpr std::size_t kFileDialogBufferSize = 1500;
char* FileDialogBuffer();

// Description and pattern pairs, each NUL-terminated, ended by an empty string.
inline constexpr char kOpenFilter[] = "cpf Files(*.cpf)\0*.cpf\0All Files\0*.*\0";
inline constexpr char kSaveFilter[] = "All Files\0*.*\0";

// Return FileDialogBuffer() holding the chosen path, or null when the user
// cancelled or the dialog failed. The open dialog restores the current
// directory; the save dialog leaves it where the user went.
const char* ShowOpenDialog(HWND owner, const char* filter);
const char* ShowSaveDialog(HWND owner, const char* filter, const char* starting_name);

// Why a pattern file could not be read or written: the platform's error
// code when it gave one, else a reason of our own.
struct FileFailure {
    DWORD error = ERROR_SUCCESS;
    const char* reason = nullptr;
    // As SafeWriteResult::changed_in_place: a save that had to write the file
    // in place failed part way.
    bool changed_in_place = false;
};

// The outcome of ReadPatternFile and WritePatternFile: ok, or the failure.
struct FileResult {
    bool ok = true;
    FileFailure failure;
    std::size_t size = 0;  // a read: how many bytes the file held
};

// A message box with the program's title whose `text` is UTF-8, so a path
// in any script reads as the file system holds it. Returns the answer.
int MessageBoxUtf8(HWND owner, const std::string& text, UINT type);

// Tells the user in a message box owned by `dialog`: the headline, the path
// (UTF-8), the reason, and what it means for their files.
void ReportFileFailure(HWND dialog, const char* headline, const char* path,
                       const FileFailure& failure, const char* consequence);

// Places the file's bytes over the start of the image; a shorter file
// replaces only its leading bytes. A file that cannot be opened or read
// whole, or that is longer than the image, fails and changes nothing.
FileResult ReadPatternFile(const char* path);

// Writes the whole image to `path` with WriteFileSafely: a link stays a
// link, an existing file keeps its permission bits, owner and hard links, and
// a read-only file is refused. On failure the file at `path` is untouched,
// unless it had to be written in place (failure.changed_in_place).
FileResult WritePatternFile(const char* path);
// The same for any bytes: the exchange files go this way too.
FileResult WriteWholeFileSafely(const char* path, const void* data, std::size_t size);

// The LOAD and SAVE buttons. LOAD asks first when there are unsaved
// changes (No, the default, keeps everything as it was). A save over the
// file last loaded or saved asks first when another program has changed it
// since (ChangedOnDisk); No leaves the file and current_file_name as they
// were, and the form's values stay stored, as after a cancelled save
// dialog. A save that fails leaves current_file_name as it was.
void LoadDocument(HWND dialog);
void SaveDocument(HWND dialog);
// Ctrl+S: the same save, to current_file_name without a dialog; with no
// file yet, as SAVE.
void SaveDocumentToItsFile(HWND dialog);

// What LOAD does once the open dialog has been confirmed with `path`. A
// load into an untouched document starts the undo history anew; any other
// becomes a step that takes the replaced file's name back with its bytes.
// A file shorter than a pattern file replaces the bytes it holds, and a
// message says so.
void LoadDocumentFrom(HWND dialog, const char* path);

}  // namespace velmark
