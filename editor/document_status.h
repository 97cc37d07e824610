// What the editor knows about the document beside its bytes: whether it
// differs from the bytes last loaded or saved, whether the file they came
// from or went to has been changed on disk since, and the window title that
// says both the file's name and whether there are unsaved changes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "platform/win32.h"

namespace velmark {

// The document as it is when the editor starts: no file, and these bytes
// count as unchanged.
void NoteStartingDocument(const PatternFile& file);

// After a confirmed load or save of `path`: these bytes are now the ones
// that count as saved, and `file_on_disk` (taken before the file was read
// or after it was written) is what the file is known to be. A failed
// GetFileAttributesExA gives a file that is not known, so no change to it
// is noticed.
struct FileOnDisk {
    bool known = false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
};
FileOnDisk LookAtFile(const char* path);
void NoteLoadedOrSaved(const PatternFile& file, const char* path, const FileOnDisk& file_on_disk);

// The file the document belongs to: its path (current_file_name, empty for
// a document never loaded or saved), the bytes that count as saved, and what
// the file was known to be on disk. A load replaces it; undoing that load
// puts back the one it replaced.
struct DocumentOrigin {
    std::string path;
    std::vector<std::byte> saved_image;
    FileOnDisk file;
    // Kept by an undo step without its saved bytes, because they were the
    // image shown when it was handed over: the same image is shown again
    // when it comes back, and gives them back then. (Most loads replace a
    // document with no unsaved changes; this way their step holds the old
    // file's bytes once, not twice.)
    bool saved_image_was_shown = false;

    std::size_t ByteCount() const {
        return sizeof(DocumentOrigin) + path.size() + saved_image.size();
    }
};
// Hands over the document's origin, leaving none: a load that is a step
// keeps the one it replaces, and notes its own at once. `was_shown` says
// that its saved bytes are the image the step goes back to (the document
// had no unsaved changes before the load), which the origin then leaves out.
DocumentOrigin TakeOrigin(bool was_shown);
// The document belongs to `path` now, though its bytes did not come from
// there (recovered work): nothing is known of the file on disk, and the
// bytes that count as saved stay as they were.
void NoteDocumentFile(const char* path);
// Exchanges the document's origin with `other`, kept by an undo step, as the
// step is undone or redone; current_file_name follows. `shown` is the image
// after the step moved (an origin that left its bytes out takes them from
// there); `was_shown` says the document had no unsaved changes before it
// moved, so the origin handed over leaves its bytes out.
void SwapOrigin(DocumentOrigin& other, const PatternFile& shown, bool was_shown);

// True when the document differs from the bytes last loaded or saved.
bool HasUnsavedChanges(const PatternFile& file);

// True when `path` is the file last loaded or saved and another program has
// changed it since: its size, its time of last writing or its bytes differ
// from what they were. A file that is gone, or that cannot be looked at,
// counts as unchanged: the save will write it or say why it cannot.
bool ChangedOnDisk(const char* path);

// "boss.cpf* - Velmark English": the name of the file last loaded or saved
// (from `path`, a full path) and a star while there are unsaved changes;
// before any file has been loaded or saved, "Untitled* - Velmark English"
// while there are changes, else the program title alone. The
// title is in the ANSI code page, as window texts are; the path is UTF-8.
std::string WindowTitle(const char* path, bool unsaved);

}  // namespace velmark
