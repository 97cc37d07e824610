// Index
//   [SECTION] Failures
//   [SECTION] The file the bytes go to
//   [SECTION] The temporary file beside it
//   [SECTION] Writing
//   [SECTION] The routine
#include "platform/files/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>

#include "document/utf8.h"
#include "platform/files/kernel_errors.h"
#include "platform/files/kernel_objects.h"
#include "platform/files/posix_io.h"
#include "platform/files/share_locks.h"

namespace velmark {
namespace {

using kernel::UniqueFd;

//-----------------------------------------------------------------------------
// [SECTION] Failures
//-----------------------------------------------------------------------------

SafeWriteResult Failed(int posix_error, const char* reason = nullptr) {
    SafeWriteResult result;
    result.ok = false;
    result.posix_error = posix_error;
    result.error = kernel::ErrorFromErrno(posix_error);
    result.reason = reason;
    return result;
}

SafeWriteResult FailedInPlace(int posix_error) {
    SafeWriteResult result = Failed(posix_error);
    result.changed_in_place = true;
    return result;
}

SafeWriteResult ReadOnly() {
    return Failed(EACCES, "The file is read-only.");
}

SafeWriteResult InUse() {
    SafeWriteResult result = Failed(EBUSY, "Another program has the file open.");
    result.error = ERROR_SHARING_VIOLATION;
    return result;
}

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

bool HasNoWriteBit(const struct stat& info) {
    return (info.st_mode & kWriteBits) == 0;
}

// Why an existing file could not be opened for writing: a file without any
// write bit is read-only, whoever asks.
SafeWriteResult OpenFailure(const char* path, int error) {
    struct stat info {};
    if ((error == EACCES || error == EPERM) && ::stat(path, &info) == 0 && S_ISREG(info.st_mode) &&
        HasNoWriteBit(info)) {
        return ReadOnly();
    }
    return Failed(error);
}

//-----------------------------------------------------------------------------
// [SECTION] The file the bytes go to
//-----------------------------------------------------------------------------

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name to rename over, so that a link stays a link: `path` itself, or,
// when its last part is a symbolic link, the file it leads to. Empty when the
// name no longer leads to the opened file (someone changed it meanwhile).
std::string FinalName(const char* path, const struct stat& opened) {
    struct stat entry {};
    if (::lstat(path, &entry) != 0) {
        return {};
    }
    if (!S_ISLNK(entry.st_mode)) {
        return SameFile(entry, opened) ? std::string(path) : std::string();
    }
    char* resolved = ::realpath(path, nullptr);
    if (resolved == nullptr) {
        return {};
    }
    std::string name(resolved);
    std::free(resolved);
    struct stat target {};
    if (::lstat(name.c_str(), &target) != 0 || !SameFile(target, opened)) {
        return {};
    }
    return name;
}

// A link that a user other than us and the folder's owner made in a sticky
// folder that everyone may write (/tmp): following it would let that user
// aim our write at any file we may write. The kernel refuses such links when
// fs.protected_symlinks is set; we refuse them whatever it is set to.
bool IsPlantedLink(const char* path) {
    struct stat link {};
    struct stat folder {};
    if (::lstat(path, &link) != 0 || !S_ISLNK(link.st_mode) ||
        ::stat(kernel::ContainingFolder(path).c_str(), &folder) != 0) {
        return false;
    }
    const bool shared_sticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared_sticky && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

//-----------------------------------------------------------------------------
// [SECTION] The temporary file beside it
//-----------------------------------------------------------------------------

// Removes the temporary file unless it has been renamed into place.
class TemporaryFile {
  public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!name_.empty()) {
            ::unlink(name_.c_str());
        }
    }

    void Own(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    void Release() { name_.clear(); }

  private:
    std::string name_;
};

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

char RandomLetter(std::minstd_rand& random) {
    return kNameLetters[random() % (sizeof kNameLetters - 1)];
}

// A hidden name exactly as long as `name` (a file system that takes the
// target's name takes this one): ".patt~Xy3kQ9" for "pattern.cpf.x"; only
// random letters for short names. The kept start never ends inside a UTF-8
// character.
std::string TemporaryName(const std::string& name, std::minstd_rand& random) {
    constexpr std::size_t kRandomLetters = 6;
    const std::size_t length = name.size();
    std::string out;
    if (length >= kRandomLetters + 2) {
        std::size_t kept = length - kRandomLetters - 2;
        while (kept > 0 && utf8::IsContinuationByte(static_cast<unsigned char>(name[kept]))) {
            --kept;
        }
        out = "." + name.substr(0, kept) + "~";
    } else if (length >= 2) {
        out = ".";
    }
    while (out.size() < length) {
        out += RandomLetter(random);
    }
    return out;
}

std::string LastPart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Beside(const std::string& path, const std::string& name) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// Creates a new file beside `target`; `mode` as for open(). Returns the
// descriptor, or -1 with errno.
int CreateTemporaryBeside(const std::string& target, mode_t mode, TemporaryFile& temporary) {
    constexpr int kAttempts = 100;
    std::minstd_rand random(static_cast<unsigned>(std::random_device{}()));
    const std::string name = LastPart(target);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string candidate = Beside(target, TemporaryName(name, random));
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            temporary.Own(std::move(candidate));
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Writing
//-----------------------------------------------------------------------------

// errno of a failed whole write at `offset` (or at the file position when
// null), 0 when every byte went.
int WriteWhole(int fd, const void* data, std::size_t size, const off_t* offset) {
    return kernel::WriteAll(fd, data, size, offset).error;
}

// The old file's owner and group where this process may give them, then its
// permission bits (a change of owner clears the set-id bits).
int KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Writes the bytes into a new file beside `target` and renames it over
// `target`. `old` is the file being replaced, or null for a new one.
// Returns errno on failure with the target untouched, -1 when no file can
// be made beside it (the caller may write in place), 0 on success.
int WriteBesideAndRename(const std::string& target, const struct stat* old, const void* data,
                         std::size_t size) {
    TemporaryFile temporary;
    // A copy of a private file is private from the start.
    UniqueFd fd(CreateTemporaryBeside(target, old != nullptr ? 0600 : 0666, temporary));
    if (!fd) {
        return errno == EACCES || errno == EPERM ? -1 : errno;
    }
    if (const int error = WriteWhole(fd.get(), data, size, nullptr); error != 0) {
        return error;
    }
    if (old != nullptr) {
        if (const int error = KeepOwnerAndMode(fd.get(), *old); error != 0) {
            return error;
        }
    }
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        return errno;
    }
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) {
        return errno;
    }
    temporary.Release();
    // The new file is complete either way; only the rename's durability is at stake.
    (void)kernel::SyncFolder(kernel::ContainingFolder(target.c_str()));
    return 0;
}

// Writes over the opened file itself, after reserving room for the whole
// content so that a full disk stops the write before the first byte changes.
SafeWriteResult WriteInPlace(UniqueFd fd, const struct stat& old, const void* data,
                             std::size_t size) {
    // Another program's opening that does not share writing (the editor
    // while it loads the file) holds the write off, as CreateFileA would.
    if (!kernel::ClaimShareAccess(fd.get(), false, GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) {
        return InUse();
    }
    if (size > 0) {
        if (const int error = ::posix_fallocate(fd.get(), 0, static_cast<off_t>(size));
            error != 0) {
            (void)::ftruncate(fd.get(), old.st_size);
            return Failed(error);
        }
    }
    const off_t start = 0;
    if (const int error = WriteWhole(fd.get(), data, size, &start); error != 0) {
        return FailedInPlace(error);
    }
    if (old.st_size > static_cast<off_t>(size) && ::ftruncate(fd.get(), static_cast<off_t>(size))) {
        return FailedInPlace(errno);
    }
    if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0) {
        return FailedInPlace(errno);
    }
    return {};
}

// A pipe or a device (standard output given by name) takes the bytes as they
// come; there is nothing to replace or to reserve.
SafeWriteResult WriteIntoSpecialFile(UniqueFd fd, const void* data, std::size_t size) {
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags == -1 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        return Failed(errno);
    }
    if (const int error = WriteWhole(fd.get(), data, size, nullptr); error != 0) {
        return Failed(error);
    }
    return ::close(fd.release()) == 0 ? SafeWriteResult{} : Failed(errno);
}

//-----------------------------------------------------------------------------
// [SECTION] The routine
//-----------------------------------------------------------------------------

SafeWriteResult WriteNewFile(const char* path, const void* data, std::size_t size) {
    struct stat entry {};
    if (::lstat(path, &entry) == 0 && S_ISLNK(entry.st_mode)) {
        return Failed(ENOENT, "It is a symbolic link to a file that does not exist.");
    }
    const int error = WriteBesideAndRename(path, nullptr, data, size);
    if (error == 0) {
        return {};
    }
    if (error == ENOENT) {
        // The new name failed, not the temporary: a folder on the way is missing.
        SafeWriteResult result = Failed(ENOENT);
        result.error = ERROR_PATH_NOT_FOUND;
        return result;
    }
    return Failed(error == -1 ? EACCES : error);
}

UniqueFd OpenExisting(const char* path, SpecialFiles special) {
    constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    // Without waiting: a named pipe with no reader would hold the open up.
    UniqueFd fd(::open(path, kFlags | O_NONBLOCK));
    if (!fd && errno == ENXIO && special == SpecialFiles::kWriteInto) {
        fd = UniqueFd(::open(path, kFlags));
    }
    return fd;
}

}  // namespace

SafeWriteResult WriteFileSafely(const char* path, const void* data, std::size_t size,
                                SpecialFiles special) {
    if (path == nullptr || *path == '\0') {
        return Failed(ENOENT, "No file name was given.");
    }
    kernel::IgnoreFileSizeSignal();
    if (IsPlantedLink(path)) {
        return Failed(EACCES, "It is a symbolic link that another user made in a shared folder.");
    }
    // Opening the name itself, not a resolved one, lets the kernel refuse a
    // link that another user planted in a shared sticky folder.
    UniqueFd fd = OpenExisting(path, special);
    if (!fd) {
        const int error = errno;
        return error == ENOENT ? WriteNewFile(path, data, size) : OpenFailure(path, error);
    }
    struct stat old {};
    if (::fstat(fd.get(), &old) != 0) {
        return Failed(errno);
    }
    if (!S_ISREG(old.st_mode)) {
        if (special == SpecialFiles::kWriteInto) {
            return WriteIntoSpecialFile(std::move(fd), data, size);
        }
        return Failed(EINVAL, "It is not a regular file.");
    }
    if (HasNoWriteBit(old)) {
        return ReadOnly();
    }
    const std::string target = old.st_nlink > 1 ? std::string() : FinalName(path, old);
    if (target.empty()) {
        return WriteInPlace(std::move(fd), old, data, size);
    }
    if (kernel::IsDeleteDenied(target.c_str())) {
        return InUse();
    }
    const int error = WriteBesideAndRename(target, &old, data, size);
    if (error == -1) {
        return WriteInPlace(std::move(fd), old, data, size);
    }
    return error == 0 ? SafeWriteResult{} : Failed(error);
}

}  // namespace velmark
