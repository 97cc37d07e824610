/*
 * Reads an input, which is a path or "-" for standard input, up to a size limit through
 * ReadSteadily, and turns each outcome into a Failure that names the input as the user sees it.
 * Writes outputs through WriteFileSafely. SameFile compares two paths by volume serial and file
 * index, so two different spellings of one disk file still match. StandardStream is an ostream
 * over a standard handle whose fixed buffer is drained to the writer when it fills, on sync, and
 * when the stream is destroyed.
 */
#include "tools/cpftool/input_output.h"

#include <optional>

#include "fileio/file_ops.h"
#include "fileio/steady_read.h"
#include "platform/kernel/safe_write.h"

namespace velmark::cpftool {
namespace {

// Messages read "<what> <path>: <why>", e.g. "cannot open a.cpf: it is a folder, not a file".
Failure Reason(const std::string& what, const std::string& path, const std::string& why) {
    return Failure{what + " " + path + ": " + why};
}

DWORD AttributesOf(const std::string& path) {
    return GetFileAttributesA(path.c_str());
}

bool IsFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Why an input could not be opened; a folder says so rather than "Access is denied."
std::string OpenFailure(const std::string& path, DWORD error) {
    if (error == ERROR_ACCESS_DENIED && IsFolder(AttributesOf(path)))
        return "it is a folder, not a file";
    return SystemErrorText(error);
}

// The file behind `path` (standard input or output for "-", as `stream`
// says), when it is a regular file: its volume and index.
struct Identity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
};

// Only disk files have an identity; pipes, consoles, null or invalid handles and failed queries
// give none.
std::optional<Identity> IdentityOfHandle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
        GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<Identity> IdentityOf(const std::string& path, DWORD stream) {
    if (path == kStandardStream)
        return IdentityOfHandle(GetStdHandle(stream));
    // Only a file is opened: opening a named pipe could take a writer's bytes.
    const DWORD attributes = AttributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return std::nullopt;
    }
    // Opened with no access rights and every sharing mode, only to query its file information, so
    // it neither reads bytes nor blocks other users of the file.
    const UniqueFileHandle file(
        CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IdentityOfHandle(file.get());
}

}  // namespace

std::string InputName(const std::string& path) {
    return path == kStandardStream ? "standard input" : path;
}

Result<std::string> ReadInput(const std::string& path, std::size_t limit,
                              const std::string& what_fits) {
    const std::string shown = InputName(path);
    UniqueFileHandle owned;
    HANDLE file = nullptr;
    if (path == kStandardStream) {
        file = GetStdHandle(STD_INPUT_HANDLE);
        if (file == nullptr || file == INVALID_HANDLE_VALUE)
            return Reason("cannot read", shown, "there is no standard input");
    } else {
        // Others may read meanwhile, not write (where the system enforces it).
        owned = UniqueFileHandle(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!owned)
            return Reason("cannot open", shown, OpenFailure(path, GetLastError()));
        file = owned.get();
    }
    // Standard input is never closed here; only a file this function opened is owned and closed
    // when `owned` goes out of scope.
    SteadyRead read = ReadSteadily(file, limit);
    switch (read.outcome) {
        case SteadyReadOutcome::kRead:
            return std::move(read.bytes);
        case SteadyReadOutcome::kTooLarge:
            // A nonzero size gives the exact byte count; zero means the size is unknown, so only
            // the limit can be named.
            if (read.size != 0)
                return Failure{shown + ": " + std::to_string(read.size) + " bytes; " + what_fits};
            return Failure{shown + ": more than " + std::to_string(limit) + " bytes; " + what_fits};
        case SteadyReadOutcome::kKeptChanging:
            return Reason("cannot read", shown, kKeptChangingReason);
        case SteadyReadOutcome::kFailed:
            break;
    }
    // A failed read, or any outcome not listed above, is described by the system's text for
    // read.error.
    return Reason("cannot read", shown, SystemErrorText(read.error));
}

bool SameFile(const std::string& input, const std::string& output) {
    // The input is checked first; when it is no regular file the output is never looked up, and
    // the answer is false.
    const auto first = IdentityOf(input, STD_INPUT_HANDLE);
    if (!first)
        return false;
    const auto second = IdentityOf(output, STD_OUTPUT_HANDLE);
    return second && first->volume == second->volume && first->index_high == second->index_high &&
           first->index_low == second->index_low;
}

Result<void> WriteOutputFile(const std::string& path, std::string_view data) {
    const SafeWriteResult result =
        WriteFileSafely(path.c_str(), data.data(), data.size(), SpecialFiles::kWriteInto);
    if (result.ok)
        return {};
    // A reason given by WriteFileSafely wins over the system's text for its error code.
    std::string why = result.reason != nullptr ? result.reason : SystemErrorText(result.error);
    if (result.changed_in_place)
        why += " (it was being written in place and may now be incomplete)";
    return Reason("cannot write", path, why);
}

//-----------------------------------------------------------------------------
// Standard streams
//-----------------------------------------------------------------------------

StandardStream::Buffer::Buffer(DWORD which) : writer_(GetStdHandle(which)) {
    // The put area is the whole fixed array; overflow is called once it is full.
    setp(bytes_, bytes_ + sizeof bytes_);
}

bool StandardStream::Buffer::Drain() {
    // The put area is reset even when the write fails, so bytes that failed are dropped rather
    // than written again.
    const bool written = writer_.Write(std::string_view(pbase(), pptr() - pbase()));
    setp(bytes_, bytes_ + sizeof bytes_);
    return written;
}

// After a drain, the character that did not fit starts the emptied buffer; an eof argument only
// drains. A failed drain returns eof, which makes the stream set badbit.
StandardStream::Buffer::int_type StandardStream::Buffer::overflow(int_type c) {
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int StandardStream::Buffer::sync() {
    return Drain() ? 0 : -1;
}

// The base is built before `buffer_` exists, so it starts with no buffer and is attached here.
StandardStream::StandardStream(DWORD which) : std::ostream(nullptr), buffer_(which) {
    rdbuf(&buffer_);
}

// Flushing calls sync, which writes whatever is still buffered.
StandardStream::~StandardStream() {
    flush();
}

}  // namespace velmark::cpftool
