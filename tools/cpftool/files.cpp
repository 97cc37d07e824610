#include "tools/cpftool/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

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

// A temporary file that is removed unless it has been renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string name) : name_(std::move(name)) {}
    ~TemporaryFile() {
        if (!kept_)
            ::unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& name() const { return name_; }
    void Keep() { kept_ = true; }

  private:
    std::string name_;
    bool kept_ = false;
};

std::string Reason(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Makes the rename itself survive a crash. The new file is complete either
// way, so a folder that cannot be synced is not a failure.
void SyncFolder(const std::string& folder) {
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.ok())
        ::fsync(fd.get());
}

// The file the bytes must end up in: the one a link points to, so that the
// link stays a link; the path itself when nothing is there yet.
std::string FinalFile(const std::string& path) {
    std::error_code error;
    const auto target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

// True when `path` names something that exists and is no regular file: a
// device, a pipe, a socket, a folder.
bool IsSpecialFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
}

// Writes into what is already there, for files that a rename would destroy
// instead of fill (/dev/stdout, a pipe). Messages name `shown`.
bool WriteInPlace(const std::string& path, const std::string& shown, std::string_view data,
                  std::string& error) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    if (!fd.ok()) {
        error = Reason("cannot open", shown);
        return false;
    }
    if (!WriteAll(fd.get(), data) || !fd.Close()) {
        error = Reason("cannot write", shown);
        return false;
    }
    return true;
}

}  // namespace

std::string InputName(const std::string& path) {
    return path == kStandardStream ? "standard input" : path;
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t limit,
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

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool WriteFileAtomically(const std::string& path, std::string_view data, std::string& error) {
    const std::string target = FinalFile(path);
    if (IsSpecialFile(target))
        return WriteInPlace(target, path, data, error);
    const std::string folder = FolderOf(target);
    std::string pattern =
        folder + "/." + std::filesystem::path(target).filename().string() + ".XXXXXX";
    FileDescriptor fd(::mkstemp(pattern.data()));
    if (!fd.ok()) {
        error = Reason("cannot create a temporary file in", folder);
        return false;
    }
    TemporaryFile temporary(pattern);
    if (::fchmod(fd.get(), NewFileMode()) != 0 || !WriteAll(fd.get(), data) ||
        ::fsync(fd.get()) != 0 || !fd.Close()) {
        error = Reason("cannot write", path);
        return false;
    }
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) {
        error = Reason("cannot replace", path);
        return false;
    }
    temporary.Keep();
    SyncFolder(folder);
    return true;
}

}  // namespace velmark::cpftool
