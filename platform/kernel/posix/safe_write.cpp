// Index
//   [SECTION] Failures
//   [SECTION] The file the bytes go to
//   [SECTION] The temporary file beside it
//   [SECTION] Writing
//   [SECTION] The routine
#include "platform/kernel/safe_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/kernel_objects.h"
#include "platform/kernel/posix/posix_io.h"
#include "platform/kernel/posix/share_locks.h"
#include "text/utf8.h"

namespace velmark {
namespace {

using kernel::UniqueFd;

//-----------------------------------------------------------------------------
// [SECTION] Failures
//-----------------------------------------------------------------------------

SafeWriteResult Failed(int errno_value, const char* reason = nullptr) {
    SafeWriteResult result;
    result.ok = false;
    result.error = kernel::ErrorFromErrno(errno_value);
    result.reason = reason;
    return result;
}

SafeWriteResult FailedInPlace(int errno_value) {
    SafeWriteResult result = Failed(errno_value);
    result.changed_in_place = true;
    return result;
}

SafeWriteResult ReadOnly() {
    return Failed(EACCES, kReadOnlyReason);
}

SafeWriteResult InUse() {
    SafeWriteResult result = Failed(EBUSY, kInUseReason);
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
// aim our write at any file we may write. The kernel refuses such links at
// the end of a path when fs.protected_symlinks is set; we refuse them
// wherever they stand, whatever it is set to.
bool IsPlantedLink(const struct stat& link, const std::string& folder_path) {
    struct stat folder {};
    if (!S_ISLNK(link.st_mode) || ::stat(folder_path.c_str(), &folder) != 0) {
        return false;
    }
    const bool shared_sticky = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return shared_sticky && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// The parts of a path between its slashes, last part first.
void PushParts(const std::string& path, std::vector<std::string>& pending) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (start <= path.size()) {
        const std::string::size_type slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            parts.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

// True when the path leads through a planted link anywhere: a folder on the
// way, the last part, or a part of what a link points to. Links are
// expanded as the kernel expands them, part by part; a path that stops
// existing part way (a new file) has nothing further to follow.
bool LeadsThroughPlantedLink(const std::string& path) {
    constexpr int kMostLinks = 40;  // the kernel gives up there too (ELOOP)
    std::vector<std::string> pending;
    PushParts(path, pending);
    std::string reached = path.starts_with('/') ? "" : ".";
    int links = 0;
    while (!pending.empty()) {
        const std::string part = std::move(pending.back());
        pending.pop_back();
        if (part == ".") {
            continue;
        }
        const std::string candidate = reached + "/" + part;
        struct stat entry {};
        if (::lstat(candidate.c_str(), &entry) != 0) {
            return false;
        }
        if (!S_ISLNK(entry.st_mode)) {
            reached = candidate;
            continue;
        }
        if (IsPlantedLink(entry, reached.empty() ? "/" : reached)) {
            return true;
        }
        if (++links > kMostLinks) {
            return false;  // the open that follows fails on its own
        }
        std::string target(static_cast<std::size_t>(entry.st_size) + 1, '\0');
        const ssize_t length = ::readlink(candidate.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
            return false;  // changed meanwhile: the open that follows decides
        }
        target.resize(static_cast<std::size_t>(length));
        if (target.starts_with('/')) {
            reached.clear();
        }
        PushParts(target, pending);
    }
    return false;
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
constexpr std::size_t kRandomLetters = 6;
// What tells our temporaries from other files: ".pattern.cpf.vm~Xy3kQ9".
constexpr char kTemporaryMark[] = ".vm~";
constexpr std::size_t kMarkLength = sizeof kTemporaryMark - 1;
constexpr std::size_t kAddedLength = 1 + kMarkLength + kRandomLetters;

std::atomic<unsigned> g_name_seed{0};

char RandomLetter(std::minstd_rand& random) {
    return kNameLetters[random() % (sizeof kNameLetters - 1)];
}

// The start of every temporary name for the target `name`: a dot (hidden),
// the target's name, cut where the whole would pass NAME_MAX (never inside
// a UTF-8 character), and the mark. Temporaries are longer than their
// target wherever the limit allows.
std::string TemporaryStem(const std::string& name) {
    std::size_t kept = name.size();
    if (kept + kAddedLength > NAME_MAX) {
        kept = NAME_MAX - kAddedLength;
        while (kept > 0 && utf8::IsContinuationByte(static_cast<unsigned char>(name[kept]))) {
            --kept;
        }
    }
    return "." + name.substr(0, kept) + kTemporaryMark;
}

bool IsNameLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// True when `entry` is a name TemporaryStem(target) plus random letters gives.
bool IsTemporaryName(const std::string& entry, const std::string& stem) {
    if (entry.size() != stem.size() + kRandomLetters || !entry.starts_with(stem)) {
        return false;
    }
    for (std::size_t i = stem.size(); i < entry.size(); ++i) {
        if (!IsNameLetter(entry[i])) {
            return false;
        }
    }
    return true;
}

std::string LastPart(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Beside(const std::string& path, const std::string& name) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? name : path.substr(0, slash + 1) + name;
}

// When this process started, near enough: the time its static objects were
// made. Read from the coarse clock, the one the file system stamps files
// with: the precise clock runs up to a tick ahead of it, so a file made a
// moment after the start could otherwise look older than the process.
timespec StartTime() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}
const timespec g_process_started = StartTime();

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// Removes what earlier saves of `target` left beside it when they were
// killed before their rename: temporaries of this target by their names,
// regular files of our own, last written before this process started (a
// save still running writes its temporary after it made it).
void RemoveStaleTemporaries(const std::string& target) {
    const std::string stem = TemporaryStem(LastPart(target));
    const std::string folder = kernel::ContainingFolder(target.c_str());
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name, stem)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(::dirfd(listing), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
            Before(info.st_mtim, g_process_started)) {
            ::unlinkat(::dirfd(listing), name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

// Creates a new file beside `target`; `mode` as for open(). Returns the
// descriptor, or -1 with errno.
int CreateTemporaryBeside(const std::string& target, mode_t mode, TemporaryFile& temporary) {
    constexpr int kAttempts = 100;
    const unsigned seed = g_name_seed.load();
    std::minstd_rand random(seed != 0 ? seed : static_cast<unsigned>(std::random_device{}()));
    const std::string stem = TemporaryStem(LastPart(target));
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = stem;
        while (name.size() < stem.size() + kRandomLetters) {
            name += RandomLetter(random);
        }
        std::string candidate = Beside(target, name);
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

// The names of the extended attributes of the file behind `fd`; false
// with errno when they cannot be listed.
bool AttributeNames(int fd, std::vector<std::string>& names) {
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP;  // a file system without them: nothing to keep
        }
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) {
            return false;  // ERANGE: the list grew meanwhile
        }
    }
    for (std::size_t start = 0; start < list.size();) {
        const std::string name(list.data() + start);
        start += name.size() + 1;
        if (!name.empty()) {
            names.push_back(name);
        }
    }
    return true;
}

// Attributes a user's own process may always set on its own file: user
// attributes and the access ACL. Others (security., trusted.) are kept
// where the process may set them.
bool MustKeep(const std::string& name) {
    return name.starts_with("user.") || name == "system.posix_acl_access";
}

// Gives the new file the old file's extended attributes, its ACL among them
// (set after the mode, which it refines). errno when one that must be kept
// cannot be read or set; the caller then writes in place, which keeps them.
int KeepAttributes(int fd, int old_fd) {
    std::vector<std::string> names;
    if (!AttributeNames(old_fd, names)) {
        return errno;
    }
    std::vector<char> value;
    for (const std::string& name : names) {
        const ssize_t size = ::fgetxattr(old_fd, name.c_str(), nullptr, 0);
        value.resize(static_cast<std::size_t>(std::max<ssize_t>(size, 0)));
        const ssize_t got =
            size < 0 ? -1 : ::fgetxattr(old_fd, name.c_str(), value.data(), value.size());
        if (got < 0 ||
            ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) {
            if (MustKeep(name)) {
                return got < 0 ? EIO : errno;
            }
        }
    }
    return 0;
}

// How WriteBesideAndRename ended.
struct BesideOutcome {
    enum class Route {
        kRenamed,       // the new file is in the target's place
        kFailed,        // `error` (errno) says why; the target is untouched
        kWriteInPlace,  // the target is there and this route cannot keep it as it is
    } route = Route::kRenamed;
    int error = 0;
};

BesideOutcome RenameFailed(int error) {
    return {BesideOutcome::Route::kFailed, error};
}

constexpr BesideOutcome kWriteInPlaceInstead{BesideOutcome::Route::kWriteInPlace, 0};

// Writes the bytes into a new file beside `target` and renames it over
// `target`. `old` is the file being replaced and `old_fd` an opening of it,
// or null and -1 for a new file. Writing in place is asked for when no file
// can be made beside the target, the rename over it is refused or its
// attributes cannot be carried over.
BesideOutcome WriteBesideAndRename(const std::string& target, const struct stat* old, int old_fd,
                                   const void* data, std::size_t size) {
    RemoveStaleTemporaries(target);
    TemporaryFile temporary;
    // A copy of a private file is private from the start.
    UniqueFd fd(CreateTemporaryBeside(target, old != nullptr ? 0600 : 0666, temporary));
    if (!fd) {
        return errno == EACCES || errno == EPERM ? kWriteInPlaceInstead : RenameFailed(errno);
    }
    if (const int error = WriteWhole(fd.get(), data, size, nullptr); error != 0) {
        return RenameFailed(error);
    }
    if (old != nullptr) {
        if (const int error = KeepOwnerAndMode(fd.get(), *old); error != 0) {
            return RenameFailed(error);
        }
        if (KeepAttributes(fd.get(), old_fd) != 0) {
            return kWriteInPlaceInstead;
        }
    }
    // Flushed before the rename: a power cut after it must find the new
    // bytes under the name, not an empty file.
    if (::fsync(fd.get()) != 0) {
        return RenameFailed(errno);
    }
    if (::close(fd.release()) != 0) {
        return RenameFailed(errno);
    }
    if (::rename(temporary.name().c_str(), target.c_str()) != 0) {
        // A shared sticky folder lets only the owner replace a name; a file
        // of another user that we may write is then written in place.
        const bool refused = errno == EPERM || errno == EACCES;
        return refused && old != nullptr ? kWriteInPlaceInstead : RenameFailed(errno);
    }
    temporary.Release();
    // The new file is complete either way; only the rename's durability is at stake.
    (void)kernel::SyncFolder(kernel::ContainingFolder(target.c_str()));
    return {};
}

// Reserves room on the disk for `size` bytes without changing the file, so
// that a full disk stops an in-place write before its first byte changes
// and a crash right after leaves the old content as it was. The process's
// file size limit is checked here: a reservation that keeps the size is
// not held to it.
int Reserve(int fd, std::size_t size) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        size > limit.rlim_cur) {
        return EFBIG;
    }
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) {
        return 0;
    }
    // A file system that cannot reserve beyond the end: grow the file to
    // the new size instead (a crash then leaves the old bytes and zeros).
    return errno == EOPNOTSUPP ? ::posix_fallocate(fd, 0, static_cast<off_t>(size)) : errno;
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
        if (const int error = Reserve(fd.get(), size); error != 0) {
            (void)::ftruncate(fd.get(), old.st_size);
            return Failed(error);
        }
    }
    const off_t start = 0;
    if (const int error = WriteWhole(fd.get(), data, size, &start); error != 0) {
        return FailedInPlace(error);
    }
    if (old.st_size > static_cast<off_t>(size)) {
        if (::ftruncate(fd.get(), static_cast<off_t>(size)) != 0) {
            return FailedInPlace(errno);
        }
    }
    if (::fsync(fd.get()) != 0) {
        return FailedInPlace(errno);
    }
    if (::close(fd.release()) != 0) {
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
        return Failed(ENOENT, kDanglingLinkReason);
    }
    const BesideOutcome outcome = WriteBesideAndRename(path, nullptr, -1, data, size);
    if (outcome.route == BesideOutcome::Route::kRenamed) {
        return {};
    }
    if (outcome.route == BesideOutcome::Route::kWriteInPlace) {
        return Failed(EACCES);  // a new file must be made: there is no place to write in
    }
    if (outcome.error == ENOENT) {
        // The new name failed, not the temporary: a folder on the way is missing.
        SafeWriteResult result = Failed(ENOENT);
        result.error = ERROR_PATH_NOT_FOUND;
        return result;
    }
    return Failed(outcome.error);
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

void testing::SeedTemporaryNames(unsigned seed) {
    g_name_seed = seed;
}

SafeWriteResult WriteFileSafely(const char* path, const void* data, std::size_t size,
                                SpecialFiles special) {
    if (path == nullptr || *path == '\0') {
        return Failed(ENOENT, kNoFileNameReason);
    }
    kernel::IgnoreFileSizeSignal();
    if (LeadsThroughPlantedLink(path)) {
        return Failed(EACCES, kPlantedLinkReason);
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
        return Failed(EINVAL, kNotRegularFileReason);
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
    const BesideOutcome outcome = WriteBesideAndRename(target, &old, fd.get(), data, size);
    switch (outcome.route) {
        case BesideOutcome::Route::kRenamed:
            return {};
        case BesideOutcome::Route::kWriteInPlace:
            return WriteInPlace(std::move(fd), old, data, size);
        case BesideOutcome::Route::kFailed:
            break;
    }
    return Failed(outcome.error);
}

}  // namespace velmark
