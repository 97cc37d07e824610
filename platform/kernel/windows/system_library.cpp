#include "platform/kernel/windows/system_library.h"

#include <string>

namespace velmark::kernel {

FARPROC SystemProcedure(const wchar_t* library, const char* name) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const std::wstring path = std::wstring(folder, length) + L"\\" + library;
    // A library already loaded is found again (its count raised once more,
    // which is no matter for a library kept to the end of the run).
    const HMODULE module = LoadLibraryW(path.c_str());
    return module != nullptr ? GetProcAddress(module, name) : nullptr;
}

}  // namespace velmark::kernel
