// The thread's last error, the errno translation and the system's message texts.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/posix_io.h"

namespace velmark::kernel {
namespace {

// Each thread keeps its own last error, starting at ERROR_SUCCESS, so a failure on one thread
// never shows up in GetLastError on another.
thread_local DWORD last_error = ERROR_SUCCESS;

// One errno value and the platform error it becomes.
struct ErrnoMapping {
    int posix;
    DWORD platform;
};

// Searched front to back and the first match wins, so several errno values may share one platform
// error. The entry for 0 makes a zero errno read as success.
constexpr ErrnoMapping kErrnoMappings[] = {
    {0, ERROR_SUCCESS},
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ENXIO, ERROR_ACCESS_DENIED},  // a named pipe nobody reads, a device that is not there
    {EROFS, ERROR_ACCESS_DENIED},
    {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EEXIST, ERROR_FILE_EXISTS},
    {ENOTEMPTY, ERROR_ACCESS_DENIED},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EBUSY, ERROR_BUSY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EIO, ERROR_IO_DEVICE},
    {ENOTSUP, ERROR_NOT_SUPPORTED},
    {ENOSYS, ERROR_NOT_SUPPORTED},
};

// One system message: its error id and its text.
struct MessageText {
    DWORD id;
    const char* text;
};

// The system's own texts, each ending in CR LF as the platform's do.
constexpr MessageText kMessageTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY,
     "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_NOT_SAME_DEVICE, "The system cannot move the file to a different disk drive.\r\n"},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, "The system cannot read from the specified device.\r\n"},
    {ERROR_GEN_FAILURE, "A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION,
     "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_HANDLE_EOF, "Reached the end of the file.\r\n"},
    {ERROR_HANDLE_DISK_FULL, "The disk is full.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, "The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
    {ERROR_NEGATIVE_SEEK,
     "An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {ERROR_BUSY, "The requested resource is in use.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long.\r\n"},
    {ERROR_INVALID_ADDRESS, "Attempt to access invalid address.\r\n"},
    {ERROR_IO_PENDING, "Overlapped I/O operation is in progress.\r\n"},
    {ERROR_FILE_INVALID,
     "The volume for a file has been externally altered so that the opened file is no longer "
     "valid.\r\n"},
    {ERROR_IO_DEVICE, "The request could not be performed because of an I/O device error.\r\n"},
    {ERROR_MAPPED_ALIGNMENT,
     "The base address or the file offset specified does not have the proper alignment.\r\n"},
};

// A linear search by id. It returns nullptr for an id with no text, which FormatMessageA reports
// as ERROR_MR_MID_NOT_FOUND.
const char* FindMessageText(DWORD id) {
    for (const MessageText& entry : kMessageTexts) {
        if (entry.id == id) {
            return entry.text;
        }
    }
    return nullptr;
}

// Because stat follows links, a link to a folder counts as a folder. Any stat failure answers
// false.
bool IsExistingFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Any errno not in the table becomes ERROR_GEN_FAILURE rather than a made-up code.
DWORD ErrorFromErrno(int error) {
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.posix == error) {
            return mapping.platform;
        }
    }
    return ERROR_GEN_FAILURE;
}

// Returns FALSE so that a caller can end with `return Fail(...)` and set the last error in the
// same step.
BOOL Fail(DWORD error) {
    last_error = error;
    return FALSE;
}

// Reads errno at the moment of the call, so it must come before anything else that may change
// errno.
BOOL FailWithErrno() {
    return Fail(ErrorFromErrno(errno));
}

// errno is saved first because the stat inside IsExistingFolder may overwrite it. path must not be
// null. When a name is missing, this tells a missing file from a missing folder. If the folder
// ContainingFolder gives for the name exists, the error stays ERROR_FILE_NOT_FOUND. If that folder
// does not exist, or the name is empty, it becomes ERROR_PATH_NOT_FOUND.
BOOL FailWithErrnoForPath(const char* path) {
    int error = errno;
    if (error == ENOENT && (path[0] == '\0' || !IsExistingFolder(ContainingFolder(path)))) {
        return Fail(ERROR_PATH_NOT_FOUND);
    }
    return Fail(ErrorFromErrno(error));
}

}  // namespace velmark::kernel

// Returns the value last set on this thread only.
DWORD WINAPI GetLastError() {
    return velmark::kernel::last_error;
}

void WINAPI SetLastError(DWORD error) {
    velmark::kernel::last_error = error;
}

// Supports only FORMAT_MESSAGE_FROM_SYSTEM into a buffer the caller supplies. The source, language
// and arguments are ignored. It returns the text length without the terminator, or 0 with the last
// error set.
DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID /*source*/, DWORD message_id,
                            DWORD /*language_id*/, LPSTR buffer, DWORD size, void* /*arguments*/) {
    using namespace velmark::kernel;
    if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = FindMessageText(message_id);
    if (text == nullptr) {
        Fail(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::size_t length = std::strlen(text);
    // size must also hold the terminating NUL. The success text is 39 characters with its CR LF,
    // so it needs size 40 or more, and the call returns 39.
    if (length >= size) {
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // The copy includes the NUL, which the size check above has made room for.
    std::memcpy(buffer, text, length + 1);
    return static_cast<DWORD>(length);
}
