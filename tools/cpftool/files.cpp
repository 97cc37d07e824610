#include "tools/cpftool/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fileio/safe_write.h"

namespace velmark::cpftool {
namespace {

// Owns one open file descriptor.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

    // Closes now, because a failed close can mean lost data. False on failure.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, std::string& error) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok()) {
        error = Reason("cannot open", path);
        return std::nullopt;
    }
    std::string content;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = Reason("cannot read", path);
            return std::nullopt;
        }
        if (got == 0)
            return content;
        content.append(chunk.data(), static_cast<std::size_t>(got));
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error) {
    const SafeWriteResult result =
        WriteFileSafely(path.c_str(), data.data(), data.size(), SpecialFiles::kWriteInto);
    if (result.ok)
        return true;
    const char* why = result.reason != nullptr ? result.reason : std::strerror(result.posix_error);
    error = "cannot write " + path + ": " + why;
    if (result.changed_in_place)
        error += " (it was being written in place and may now be incomplete)";
    return false;
}

}  // namespace velmark::cpftool
