// The process: its current directory, its own module, its id.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/kernel/posix/kernel_errors.h"

namespace velmark::kernel {
namespace {

// The program's own module handle: any stable, non-null value serves, as the
// program only hands it back to the layer.
char own_module_tag;

HMODULE OwnModule() {
    return reinterpret_cast<HMODULE>(&own_module_tag);
}

// Copies `text` into a buffer of `size` bytes the way the platform's path
// getters do: whole with its NUL when it fits, else cut to size - 1 bytes and
// a NUL. Returns whether it fitted.
bool CopyCut(const std::string& text, LPSTR buffer, DWORD size) {
    if (size == 0) {
        return false;
    }
    const std::size_t kept = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), kept);
    buffer[kept] = '\0';
    return kept == text.size();
}

}  // namespace
}  // namespace velmark::kernel

using namespace velmark::kernel;

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
    std::string path(PATH_MAX, '\0');
    while (::getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE) {
            FailWithErrno();
            return 0;
        }
        path.resize(path.size() * 2);
    }
    path.resize(std::strlen(path.c_str()));
    // Too small a buffer is left alone; the result is then the size it needs.
    if (buffer == nullptr || size <= path.size()) {
        return static_cast<DWORD>(path.size() + 1);
    }
    CopyCut(path, buffer, size);
    return static_cast<DWORD>(path.size());
}

DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part) {
    if (name == nullptr || *name == '\0') {
        Fail(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = name;
    if (name[0] != '/') {
        const DWORD needed = GetCurrentDirectoryA(0, nullptr);
        if (needed == 0) {
            return 0;
        }
        std::string folder(needed, '\0');
        const DWORD length = GetCurrentDirectoryA(needed, folder.data());
        if (length == 0 || length >= needed) {
            return 0;
        }
        folder.resize(length);
        full = folder.back() == '/' ? folder + name : folder + '/' + name;
    }
    if (buffer == nullptr || size <= full.size()) {
        return static_cast<DWORD>(full.size() + 1);
    }
    CopyCut(full, buffer, size);
    if (file_part != nullptr) {
        const std::size_t slash = full.rfind('/');
        *file_part = slash + 1 == full.size() ? nullptr : buffer + slash + 1;
    }
    return static_cast<DWORD>(full.size());
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path) {
    if (path == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    return ::chdir(path) == 0 ? TRUE : FailWithErrnoForPath(path);
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module != nullptr && module != OwnModule()) {
        Fail(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
        FailWithErrno();
        return 0;
    }
    path.resize(static_cast<std::size_t>(length));
    // A cut path is NUL-terminated and reported with the buffer's full size.
    if (!CopyCut(path, buffer, size)) {
        Fail(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(path.size());
}

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name) {
    if (module_name != nullptr) {
        Fail(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return OwnModule();
}

DWORD WINAPI GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}
