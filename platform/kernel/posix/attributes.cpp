// What kind of thing a name stands for, and its times and size.
#include <sys/stat.h>

#include <cstdint>

#include "platform/kernel/posix/kernel_errors.h"
#include "platform/kernel/posix/stat_conversion.h"

using namespace velmark::kernel;

namespace {

// Follows links, as the platform's calls follow reparse points to files.
bool StatPath(LPCSTR name, struct stat& info) {
    if (name == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (::stat(name, &info) != 0) {
        FailWithErrnoForPath(name);
        return false;
    }
    return true;
}

}  // namespace

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
    struct stat info {};
    return StatPath(name, info) ? AttributesOf(info) : INVALID_FILE_ATTRIBUTES;
}

// POSIX keeps no creation time: the time of the last status change stands in.
BOOL WINAPI GetFileAttributesExA(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
    if (level != GetFileExInfoStandard || information == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    struct stat info {};
    if (!StatPath(name, info)) {
        return FALSE;
    }
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = AttributesOf(info);
    data->ftCreationTime = ToFileTime(info.st_ctim);
    data->ftLastAccessTime = ToFileTime(info.st_atim);
    data->ftLastWriteTime = ToFileTime(info.st_mtim);
    const auto size = S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_size) : 0;
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
