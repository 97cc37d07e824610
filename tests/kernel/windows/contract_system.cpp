/*
 * The Windows side of the shared contract fixtures. File contents, listings and attribute changes
 * go through the wintest helpers, which convert each UTF-8 path for the W calls. The two flags
 * tell the shared tests what a save does here: it reaches only the name written, and it replaces a
 * symbolic link instead of writing through it.
 */
#include "tests/kernel/contract_system.h"

#include "platform/win32.h"
#include "tests/kernel/windows/folder.h"

namespace velmark::contract {

const bool kAllNamesGetTheSave = false;
const bool kLinksStayLinks = false;

using wintest::Wide;

void Put(const std::string& path, const std::string& bytes) {
    wintest::WriteFixture(path, bytes);
}

std::optional<std::string> Get(const std::string& path) {
    return wintest::ReadBack(path);
}

std::vector<std::string> Entries(const std::string& folder) {
    return wintest::Entries(folder);
}

void MakeReadOnly(const std::string& path) {
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY);
}

void MakeWritable(const std::string& path) {
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The folder is not used; the name holds the process id and so differs from one process to
// another. The handle is an inbound reader instance.
Pipe::Pipe(const Folder&)
    : name_("\\\\.\\pipe\\velmark-contract-" + std::to_string(GetCurrentProcessId())),
      reader_(CreateNamedPipeW(Wide(name_).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                               PIPE_UNLIMITED_INSTANCES, 0, 1 << 16, 0, nullptr)) {}

Pipe::~Pipe() {
    if (reader_ != INVALID_HANDLE_VALUE) {
        CloseHandle(reader_);
    }
}

// A busy error also counts as the name still being a pipe, since only an existing pipe can report
// that.
bool Pipe::IsStillAPipe() const {
    const HANDLE h = CreateFileW(Wide(name_).c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return GetLastError() == ERROR_PIPE_BUSY;
    }
    const bool pipe = GetFileType(h) == FILE_TYPE_PIPE;
    CloseHandle(h);
    return pipe;
}

// CreateHardLinkW takes the new name first, the reverse of this function's order; a failure makes
// the test skip.
bool MakeHardLink(const std::string& existing, const std::string& link) {
    return CreateHardLinkW(Wide(link).c_str(), Wide(existing).c_str(), nullptr) != 0;
}

// A flag of 0 asks for a link to a file; without the right to make links the call fails and the
// test skips.
bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    return CreateSymbolicLinkW(Wide(link).c_str(), Wide(target).c_str(), 0) != 0;
}

// Any reparse point counts, not only a symbolic link.
bool IsSymbolicLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace velmark::contract
