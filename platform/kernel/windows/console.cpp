// Text on a console through its UTF-16 calls, whatever its code page.
#include <algorithm>
#include <string>

#include "platform/kernel/system_console.h"

namespace velmark::kernel {
namespace {

// Units per WriteConsoleW: older systems refuse a single call much larger
// than 64 KiB.
constexpr std::size_t kChunk = 8192;

bool IsHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetConsoleMode(handle, &mode) != 0;
}

bool WriteConsoleText(HANDLE handle, std::string_view text) {
    if (text.empty())
        return true;
    // Without MB_ERR_INVALID_CHARS, a malformed byte becomes U+FFFD.
    const int size = static_cast<int>(text.size());
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
    for (std::size_t at = 0; at < wide.size();) {
        std::size_t count = std::min(kChunk, wide.size() - at);
        // A pair of surrogates is one character: never split between calls.
        if (at + count < wide.size() && IsHighSurrogate(wide[at + count - 1]))
            --count;
        DWORD written = 0;
        if (!::WriteConsoleW(handle, wide.data() + at, static_cast<DWORD>(count), &written,
                             nullptr) ||
            written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace velmark::kernel
