/*
 * Implements the POSIX side of the contract-test helpers: it puts and gets a file's bytes as
 * strings through the filetest fixtures, changes modes for the read-only cases, makes a FIFO whose
 * read end stays open while the Pipe lives, and makes hard and symbolic links. Two flags, both
 * true, report what this platform's save keeps.
 */
#include "tests/kernel/contract_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>

#include "platform/win32.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::contract {

namespace fs = std::filesystem;

const bool kAllNamesGetTheSave = true;
const bool kLinksStayLinks = true;

void Put(const std::string& path, const std::string& bytes) {
    filetest::WriteFixture(path, filetest::Bytes(bytes.begin(), bytes.end()));
}

std::optional<std::string> Get(const std::string& path) {
    const auto bytes = filetest::ReadBack(path);
    // When ReadBack gives no bytes, nullopt passes through; otherwise the bytes become a string
    // unchanged.
    return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end()))
                 : std::nullopt;
}

std::vector<std::string> Entries(const std::string& folder) {
    return filetest::Entries(folder);
}

void MakeReadOnly(const std::string& path) {
    ::chmod(path.c_str(), 0444);
}

void MakeWritable(const std::string& path) {
    ::chmod(path.c_str(), 0644);
}

Pipe::Pipe(const Folder& folder) : name_(folder / "pipe"), reader_(nullptr) {
    if (::mkfifo(name_.c_str(), 0600) == 0) {
        // O_NONBLOCK lets a read open of a FIFO return without a writer; the descriptor is stored
        // as fd + 1, so a failed open (-1) becomes null, and the destructor skips it or subtracts
        // the one again.
        const int fd = ::open(name_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        reader_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(fd + 1));
    }
}

Pipe::~Pipe() {
    if (reader_ != nullptr) {
        ::close(static_cast<int>(reinterpret_cast<std::intptr_t>(reader_)) - 1);
    }
}

bool Pipe::IsStillAPipe() const {
    struct stat info {};
    return ::lstat(name_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

bool MakeHardLink(const std::string& existing, const std::string& link) {
    return ::link(existing.c_str(), link.c_str()) == 0;
}

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
    return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool IsSymbolicLink(const std::string& path) {
    return fs::is_symlink(path);
}

}  // namespace velmark::contract
