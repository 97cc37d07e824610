// Files over POSIX: open with share modes, read, write, seek, size, flush,
// delete, rename.
//
// Index
//   [SECTION] Opening
//   [SECTION] Reading and writing
//   [SECTION] Position and size
//   [SECTION] Names: delete and rename
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/kernel_objects.h"
#include "platform/kernel/posix/posix_io.h"
#include "platform/kernel/posix/share_locks.h"

namespace velmark::kernel {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Opening
//-----------------------------------------------------------------------------

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask, as for every new file

int OpenFlags(DWORD access, DWORD flags) {
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    int open_flags = O_CLOEXEC | O_NOCTTY;
    open_flags |= writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY;
    if ((flags & FILE_FLAG_WRITE_THROUGH) != 0) {
        open_flags |= O_DSYNC;
    }
    return open_flags;
}

// Opens as the disposition asks but never truncates: the share claims must be
// held before an existing file is emptied. `existed` tells whether the file was
// there before. -1 with errno on failure.
int OpenWithoutTruncating(const char* name, int open_flags, DWORD disposition, bool& existed) {
    switch (disposition) {
        case CREATE_NEW:
            existed = false;
            return ::open(name, open_flags | O_CREAT | O_EXCL, kNewFileMode);
        case OPEN_EXISTING:
        case TRUNCATE_EXISTING:
            existed = true;
            return ::open(name, open_flags);
        default:
            break;
    }
    // CREATE_ALWAYS, OPEN_ALWAYS: tell an existing file from a new one, also
    // when another process creates or deletes the name meanwhile.
    constexpr int kRaceAttempts = 8;
    for (int attempt = 0; attempt < kRaceAttempts; ++attempt) {
        int fd = ::open(name, open_flags);
        if (fd >= 0 || errno != ENOENT) {
            existed = true;
            return fd;
        }
        fd = ::open(name, open_flags | O_CREAT | O_EXCL, kNewFileMode);
        if (fd >= 0 || errno != EEXIST) {
            existed = false;
            return fd;
        }
    }
    return -1;
}

enum class NodeKind { kFile, kFolder, kOther };

NodeKind KindOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return NodeKind::kOther;
    }
    return S_ISREG(info.st_mode)   ? NodeKind::kFile
           : S_ISDIR(info.st_mode) ? NodeKind::kFolder
                                   : NodeKind::kOther;
}

// The descriptor was opened without waiting (a named pipe with nobody at the
// other end would hold the open up for ever); a file's reads and writes wait.
bool MakeBlocking(int fd) {
    const int status = ::fcntl(fd, F_GETFL);
    return status != -1 && ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == 0;
}

bool EmptiesExistingFile(DWORD disposition) {
    return disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
}

bool ValidOpenRequest(const char* name, DWORD access, DWORD disposition) {
    if (name == nullptr || disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
        return false;
    }
    return disposition != TRUNCATE_EXISTING || (access & GENERIC_WRITE) != 0;
}

//-----------------------------------------------------------------------------
// [SECTION] Reading and writing
//-----------------------------------------------------------------------------

// The common path of ReadFile and WriteFile. With a request record the
// transfer happens at its offset and is recorded in it; a synchronous handle's
// file pointer then moves past the data, as on the platform.
template <class Move>
BOOL TransferSynchronously(HANDLE file, bool FileObject::*right, DWORD count, LPDWORD moved,
                           LPOVERLAPPED overlapped, Move move) {
    if (moved != nullptr) {
        *moved = 0;
    }
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return FALSE;
    }
    if (!((*object).*right)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    if (object->overlapped && overlapped == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const int fd = object->fd->get();
    Transfer done;
    if (overlapped != nullptr) {
        const off_t offset = RequestOffset(*overlapped);
        done = move(fd, count, &offset);
        if (!object->overlapped) {
            ::lseek(fd, offset + static_cast<off_t>(done.bytes), SEEK_SET);
        }
        overlapped->Internal = done.error == 0 ? ERROR_SUCCESS : ErrorFromErrno(done.error);
        overlapped->InternalHigh = done.bytes;
    } else {
        done = move(fd, count, nullptr);
    }
    if (moved != nullptr) {
        *moved = static_cast<DWORD>(done.bytes);
    }
    if (done.error != 0) {
        return Fail(ErrorFromErrno(done.error));
    }
    return TRUE;
}

//-----------------------------------------------------------------------------
// [SECTION] Position and size
//-----------------------------------------------------------------------------

constexpr std::int64_t kLargestShortPosition = 0xFFFFFFFE;  // all bits set means failure

std::int64_t JoinDistance(LONG low, const LONG* high) {
    if (high == nullptr) {
        return low;
    }
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<DWORD>(*high)) << 32) |
                                     static_cast<DWORD>(low));
}

// Where a move starts from; -1 with errno on failure.
off_t MoveOrigin(int fd, DWORD method) {
    if (method == FILE_BEGIN) {
        return 0;
    }
    if (method == FILE_CURRENT) {
        return ::lseek(fd, 0, SEEK_CUR);
    }
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? info.st_size : -1;
}

//-----------------------------------------------------------------------------
// [SECTION] Names: delete and rename
//-----------------------------------------------------------------------------

bool Exists(const char* name) {
    struct stat info {};
    return ::lstat(name, &info) == 0;
}

// rename() that refuses to replace an existing name; errno EEXIST then.
int RenameNoReplace(const char* existing, const char* replacement) {
    if (::renameat2(AT_FDCWD, existing, AT_FDCWD, replacement, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // A file system without RENAME_NOREPLACE: check first, as well as it can be done.
    if (Exists(replacement)) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(existing, replacement);
}

BOOL SyncFolders(const char* existing, const char* replacement) {
    const std::string to = ContainingFolder(replacement);
    const std::string from = ContainingFolder(existing);
    if (!SyncFolder(to) || (from != to && !SyncFolder(from))) {
        return FailWithErrno();
    }
    return TRUE;
}

}  // namespace
}  // namespace velmark::kernel

using namespace velmark::kernel;

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share_mode,
                          SECURITY_ATTRIBUTES* /*security*/, DWORD disposition, DWORD flags,
                          HANDLE /*template_file*/) {
    if (!ValidOpenRequest(name, access, disposition)) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    IgnoreFileSizeSignal();
    const int open_flags = OpenFlags(access, flags);
    bool existed = false;
    UniqueFd fd(OpenWithoutTruncating(name, open_flags | O_NONBLOCK, disposition, existed));
    if (!fd) {
        FailWithErrnoForPath(name);
        return INVALID_HANDLE_VALUE;
    }
    // A folder is refused as on the platform. A named pipe, a socket or a
    // device opens for reading an existing name only, as the platform opens
    // pipes and devices; it takes no share claims and is never emptied.
    const NodeKind kind = KindOf(fd.get());
    const bool reads_existing = disposition == OPEN_EXISTING && (access & GENERIC_WRITE) == 0;
    if (kind == NodeKind::kFolder || (kind == NodeKind::kOther && !reads_existing)) {
        Fail(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (!MakeBlocking(fd.get())) {
        FailWithErrno();
        return INVALID_HANDLE_VALUE;
    }
    const bool fd_readable = (open_flags & O_ACCMODE) != O_WRONLY;
    if (kind == NodeKind::kFile && !ClaimShareAccess(fd.get(), fd_readable, access, share_mode)) {
        Fail(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE;
    }
    if (existed && EmptiesExistingFile(disposition) && ::ftruncate(fd.get(), 0) != 0) {
        FailWithErrno();
        return INVALID_HANDLE_VALUE;
    }
    if ((flags & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
        ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    FileObject object;
    object.fd = std::make_shared<const UniqueFd>(std::move(fd));
    object.can_read = (access & GENERIC_READ) != 0;
    object.can_write = (access & GENERIC_WRITE) != 0;
    object.overlapped = (flags & FILE_FLAG_OVERLAPPED) != 0;
    HANDLE handle = AddObject(std::move(object));
    const bool reports_existing = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    SetLastError(existed && reports_existing ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read,
                     LPOVERLAPPED overlapped) {
    BOOL ok = TransferSynchronously(
        file, &FileObject::can_read, count, read, overlapped,
        [buffer](int fd, DWORD n, const off_t* offset) { return ReadAll(fd, buffer, n, offset); });
    // A read at an offset that finds the end of the file is reported as a failure.
    if (ok && overlapped != nullptr && count > 0 && overlapped->InternalHigh == 0) {
        overlapped->Internal = ERROR_HANDLE_EOF;
        return Fail(ERROR_HANDLE_EOF);
    }
    return ok;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written,
                      LPOVERLAPPED overlapped) {
    return TransferSynchronously(
        file, &FileObject::can_write, count, written, overlapped,
        [buffer](int fd, DWORD n, const off_t* offset) { return WriteAll(fd, buffer, n, offset); });
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG distance_high, DWORD method) {
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return INVALID_SET_FILE_POINTER;
    }
    if (method > FILE_END) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const int fd = object->fd->get();
    const off_t origin = MoveOrigin(fd, method);
    if (origin < 0) {
        FailWithErrno();
        return INVALID_SET_FILE_POINTER;
    }
    const std::int64_t target = origin + JoinDistance(distance, distance_high);
    if (target < 0) {
        Fail(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high == nullptr && target > kLargestShortPosition) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (::lseek(fd, target, SEEK_SET) < 0) {
        FailWithErrno();
        return INVALID_SET_FILE_POINTER;
    }
    if (distance_high != nullptr) {
        *distance_high = static_cast<LONG>(target >> 32);
    }
    // The low part may be all bits set on success: callers tell by the last error.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(target);
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD size_high) {
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return INVALID_FILE_SIZE;
    }
    struct stat info {};
    if (::fstat(object->fd->get(), &info) != 0) {
        FailWithErrno();
        return INVALID_FILE_SIZE;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size_high != nullptr) {
        *size_high = static_cast<DWORD>(size >> 32);
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return FALSE;
    }
    if (!object->can_write) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    return ::fsync(object->fd->get()) == 0 ? TRUE : FailWithErrno();
}

BOOL WINAPI SetEndOfFile(HANDLE file) {
    ObjectRef<FileObject> object = Lookup<FileObject>(file);
    if (!object) {
        return FALSE;
    }
    if (!object->can_write) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    const int fd = object->fd->get();
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0) {
        return FailWithErrno();
    }
    return ::ftruncate(fd, position) == 0 ? TRUE : FailWithErrno();
}

BOOL WINAPI DeleteFileA(LPCSTR name) {
    if (name == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (IsDeleteDenied(name)) {
        return Fail(ERROR_SHARING_VIOLATION);
    }
    return ::unlink(name) == 0 ? TRUE : FailWithErrnoForPath(name);
}

BOOL WINAPI MoveFileExA(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    if (existing == nullptr || replacement == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    if (IsDeleteDenied(existing)) {
        return Fail(ERROR_SHARING_VIOLATION);
    }
    if (replace && IsDeleteDenied(replacement)) {
        return Fail(ERROR_ACCESS_DENIED);
    }
    const int renamed =
        replace ? ::rename(existing, replacement) : RenameNoReplace(existing, replacement);
    if (renamed != 0) {
        if (errno == EEXIST) {
            return Fail(ERROR_ALREADY_EXISTS);
        }
        const int error = errno;
        const char* missing = Exists(existing) ? replacement : existing;
        errno = error;
        return FailWithErrnoForPath(missing);
    }
    if ((flags & MOVEFILE_WRITE_THROUGH) != 0) {
        return SyncFolders(existing, replacement);
    }
    return TRUE;
}
