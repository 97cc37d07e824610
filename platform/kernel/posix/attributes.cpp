// What kind of thing a name stands for.
#include <sys/stat.h>

#include "platform/kernel/posix/kernel_errors.h"

using namespace velmark::kernel;

DWORD WINAPI GetFileAttributesA(LPCSTR name) {
    struct stat info {};
    if (name == nullptr) {
        Fail(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (::stat(name, &info) != 0) {
        FailWithErrnoForPath(name);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(info.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    return S_ISREG(info.st_mode) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_DEVICE;
}
