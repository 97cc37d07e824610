// The process itself: its instance handle, the path of its executable, and
// sleeping.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "document/codepage.h"
#include "platform/win32.h"

namespace {

// The program's one module. Its value only has to be stable and non-null.
char g_module_anchor;

// The executable's path as the system gives it, or "" when it can not be read.
std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return std::string();
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

HMODULE WINAPI GetModuleHandleA(LPCSTR module_name) {
    if (module_name)
        return nullptr;
    return reinterpret_cast<HMODULE>(&g_module_anchor);
}

// The path crosses in the ANSI code page like every other path; a path the
// code page can not hold fails (returns 0). A buffer too small receives as
// much as fits with a NUL, and the result is `size`.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    if (module && module != GetModuleHandleA(nullptr)) {
        buffer[0] = '\0';
        return 0;
    }
    const auto ansi = velmark::Utf8ToAnsi(ExecutablePath());
    if (!ansi || ansi->empty()) {
        buffer[0] = '\0';
        return 0;
    }
    if (ansi->size() + 1 > size) {
        std::memcpy(buffer, ansi->data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, ansi->c_str(), ansi->size() + 1);
    return static_cast<DWORD>(ansi->size());
}

void WINAPI Sleep(DWORD ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
