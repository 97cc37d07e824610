#include "tools/cpftool/input_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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

std::string InputName(const std::string& path) {
    return path == kStandardStream ? "standard input" : path;
}

std::optional<std::string> ReadInput(const std::string& path, std::size_t limit,
                                         const std::string& what_fits, std::string& error) {
    const std::string shown = InputName(path);
    const bool standard = path == kStandardStream;
    FileDescriptor owned(standard ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!standard && !owned.ok()) {
        error = Reason("cannot open", shown);
        return std::nullopt;
    }
    const int fd = standard ? STDIN_FILENO : owned.get();
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uint64_t>(status.st_size) > limit) {
        error = shown + ": " + std::to_string(status.st_size) + " bytes; " + what_fits;
        return std::nullopt;
    }
    std::string content;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        // One byte more than the limit tells a file at the limit from a larger one.
        const std::size_t wanted = std::min(chunk.size(), limit + 1 - content.size());
        const ssize_t got = ::read(fd, chunk.data(), wanted);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = Reason("cannot read", shown);
            return std::nullopt;
        }
        if (got == 0)
            return content;
        content.append(chunk.data(), static_cast<std::size_t>(got));
        if (content.size() > limit) {
            error = shown + ": more than " + std::to_string(limit) + " bytes; " + what_fits;
            return std::nullopt;
        }
    }
}

bool SameFile(const std::string& input, const std::string& output) {
    const auto status_of = [](const std::string& path, int standard, struct stat& status) {
        return path == kStandardStream ? ::fstat(standard, &status) == 0
                                       : ::stat(path.c_str(), &status) == 0;
    };
    struct stat first {};
    struct stat second {};
    // A terminal or a pipe may well be both standard input and output.
    return status_of(input, STDIN_FILENO, first) && status_of(output, STDOUT_FILENO, second) &&
           S_ISREG(first.st_mode) && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool WriteOutputFile(const std::string& path, std::string_view data, std::string& error) {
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
