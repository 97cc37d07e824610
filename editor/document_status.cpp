#include "editor/document_status.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "editor/editor_state.h"
#include "fileio/file_ops.h"
#include "platform/kernel/code_pages.h"
#include "resources/program_title.h"
#include "text/utf8.h"

namespace velmark {
namespace {

constexpr char kUntitled[] = "Untitled";

DocumentOrigin& Saved() {
    static DocumentOrigin saved;
    return saved;
}

std::vector<std::byte> Copy(const PatternFile& file) {
    const auto image = ImageBytes(file);
    return std::vector<std::byte>(image.begin(), image.end());
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// The file's bytes equal the first `size` bytes of the image last loaded or
// saved (a shorter file filled only the start). A file that cannot be read
// counts as equal.
bool SameBytes(const char* path, DWORD size, const std::vector<std::byte>& image) {
    if (size > image.size()) {
        return false;
    }
    const HANDLE file = OpenFileForRead(path);
    if (file == nullptr) {
        return true;
    }
    const auto bytes = std::make_unique_for_overwrite<std::byte[]>(size + 1);
    const std::uint32_t count = ReadFileBytes(file, bytes.get(), size);
    CloseFileHandle(file);
    return count != size || std::equal(bytes.get(), bytes.get() + size, image.begin());
}

// A window text is in the ANSI code page; a path is UTF-8, as the file
// system holds it. A character the code page has no byte for shows as "?".
std::string InCodePage(std::string_view utf8) {
    if (auto whole = Utf8ToAnsi(utf8)) {
        return *whole;
    }
    std::string shown;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const std::size_t length =
            std::max<std::size_t>(1, utf8::CharacterLength(utf8.substr(pos)));
        const auto one = Utf8ToAnsi(utf8.substr(pos, length));
        shown += one ? *one : "?";
        pos += length;
    }
    return shown;
}

}  // namespace

void NoteStartingDocument(const PatternFile& file) {
    Saved() = DocumentOrigin{std::string(), Copy(file), FileOnDisk{}};
}

FileOnDisk LookAtFile(const char* path) {
    FileOnDisk file;
    file.known = GetFileAttributesExA(path, GetFileExInfoStandard, &file.data) != 0;
    return file;
}

void NoteLoadedOrSaved(const PatternFile& file, const char* path, const FileOnDisk& file_on_disk) {
    Saved() = DocumentOrigin{path, Copy(file), file_on_disk};
}

namespace {

void LeaveOutBytesIfShown(DocumentOrigin& origin, bool was_shown) {
    if (was_shown) {
        origin.saved_image = std::vector<std::byte>();
        origin.saved_image_was_shown = true;
    }
}

}  // namespace

DocumentOrigin TakeOrigin(bool was_shown) {
    DocumentOrigin taken = std::exchange(Saved(), DocumentOrigin{});
    LeaveOutBytesIfShown(taken, was_shown);
    return taken;
}

void NoteDocumentFile(const char* path) {
    Saved().path = path;
    Saved().file = FileOnDisk{};
    TheEditorState().current_file_name = path;
}

void SwapOrigin(DocumentOrigin& other, const PatternFile& shown, bool was_shown) {
    std::swap(Saved(), other);
    LeaveOutBytesIfShown(other, was_shown);
    if (Saved().saved_image_was_shown) {
        Saved().saved_image = Copy(shown);
        Saved().saved_image_was_shown = false;
    }
    TheEditorState().current_file_name = Saved().path;
}

bool HasUnsavedChanges(const PatternFile& file) {
    return !ImageEquals(file, Saved().saved_image);
}

bool ChangedOnDisk(const char* path) {
    const DocumentOrigin& saved = Saved();
    if (!saved.file.known || saved.path != path) {
        return false;
    }
    const FileOnDisk now = LookAtFile(path);
    if (!now.known) {
        return false;
    }
    const WIN32_FILE_ATTRIBUTE_DATA& then = saved.file.data;
    if (now.data.nFileSizeHigh != then.nFileSizeHigh ||
        now.data.nFileSizeLow != then.nFileSizeLow ||
        !SameTime(now.data.ftLastWriteTime, then.ftLastWriteTime)) {
        return true;
    }
    return !SameBytes(path, now.data.nFileSizeLow, saved.saved_image);
}

std::string WindowTitle(const char* path, bool unsaved) {
    if (path == nullptr || path[0] == '\0') {
        return unsaved ? std::string(kUntitled) + "* - " + kProgramTitle : kProgramTitle;
    }
    const char* name = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            name = c + 1;
        }
    }
    return InCodePage(name) + (unsaved ? "*" : "") + " - " + kProgramTitle;
}

}  // namespace velmark
