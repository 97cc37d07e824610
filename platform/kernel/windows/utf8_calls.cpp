// The path-bearing A calls over the W ones, with UTF-8 strings
// (platform/windows/system.h says why).
#include <vector>

#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"

namespace velmark::kernel {

// Works in two passes: the first asks for the unit count, the second fills a string of exactly
// that size. Empty input returns early because a zero-length call fails.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8) {
    if (utf8.empty())
        return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int units =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    // Because of the strict flag, this failure also covers malformed bytes. The error is replaced
    // with ERROR_INVALID_NAME so that path callers report a bad name.
    if (units <= 0) {
        ::SetLastError(ERROR_INVALID_NAME);
        return std::nullopt;
    }
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), units);
    return wide;
}

// There is no strict flag here, so the conversion does not fail on unpaired surrogates. If the
// size query fails anyway, an empty string comes back.
std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty())
        return std::string();
    const int size = static_cast<int>(wide.size());
    const int bytes =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
    return utf8;
}

// Example: with text "C:\a" (4 bytes), a size of 5 copies it and returns 4, while a size of 4
// writes nothing and returns 5. A null buffer also returns 5. So a result below `size` means
// success.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || text.size() + 1 > size)
        return static_cast<DWORD>(text.size() + 1);
    text.copy(buffer, text.size());
    buffer[text.size()] = '\0';
    return static_cast<DWORD>(text.size());
}

namespace {

// Calls `call(buffer, size)` with a growing buffer until the W result fits.
template <class Call>
std::optional<std::wstring> WideResult(Call call) {
    // The buffer starts at MAX_PATH units. A result below the buffer size means the text fitted.
    // Zero means the call failed. Anything else is taken as the size needed, and the call is
    // retried.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD got = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (got == 0)
            return std::nullopt;
        if (got < buffer.size())
            return std::wstring(buffer.data(), got);
        // The buffer grows to the reported count plus one. For calls that report a size including
        // the NUL, that leaves a spare unit, and the next call's count falls below the size.
        buffer.resize(static_cast<std::size_t>(got) + 1);
    }
}

}  // namespace

namespace {

// \\?\ and \\.\ paths go to the system as they are written.
bool NamesItsForm(std::wstring_view path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
           (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

}  // namespace

// Example: a relative "a\b.txt" whose full form is 300 units long becomes "\\?\C:\...\a\b.txt",
// and a share "\\srv\s\..." becomes "\\?\UNC\srv\s\...". A full form under MAX_PATH returns the
// path as given, relative or not.
std::wstring ExtendedLengthPath(std::wstring path) {
    if (NamesItsForm(path))
        return path;
    // The limit counts the full path, which a relative one gets from the
    // current directory.
    const auto full = WideResult([&](wchar_t* out, DWORD units) {
        return ::GetFullPathNameW(path.c_str(), units, out, nullptr);
    });
    // When the full path cannot be found, the path goes on unchanged and the W call reports its
    // own error.
    if (!full || full->size() < MAX_PATH)
        return path;
    if (NamesItsForm(*full))
        return *full;
    if (full->size() >= 2 && (*full)[0] == L'\\' && (*full)[1] == L'\\')
        return L"\\\\?\\UNC\\" + full->substr(2);
    return L"\\\\?\\" + *full;
}

// Invalid UTF-8 (nullopt) and empty names pass straight through; only a nonempty name goes on to
// ExtendedLengthPath.
std::optional<std::wstring> WidePathFromUtf8(std::string_view utf8) {
    auto wide = WideFromUtf8(utf8);
    if (!wide || wide->empty())
        return wide;
    return ExtendedLengthPath(std::move(*wide));
}

HANDLE WINAPI CreateFileUtf8(LPCSTR name, DWORD access, DWORD share_mode,
                             LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                             HANDLE template_file) {
    // A null name is treated as empty, so the W call gets an empty name and sets its own error.
    const auto wide = WidePathFromUtf8(name ? name : "");
    if (!wide)
        return INVALID_HANDLE_VALUE;
    return ::CreateFileW(wide->c_str(), access, share_mode, security, disposition, flags,
                         template_file);
}

DWORD WINAPI GetFileAttributesUtf8(LPCSTR name) {
    const auto wide = WidePathFromUtf8(name ? name : "");
    return wide ? ::GetFileAttributesW(wide->c_str()) : INVALID_FILE_ATTRIBUTES;
}

BOOL WINAPI GetFileAttributesExUtf8(LPCSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
    const auto wide = WidePathFromUtf8(name ? name : "");
    return wide ? ::GetFileAttributesExW(wide->c_str(), level, information) : FALSE;
}

BOOL WINAPI DeleteFileUtf8(LPCSTR name) {
    const auto wide = WidePathFromUtf8(name ? name : "");
    return wide ? ::DeleteFileW(wide->c_str()) : FALSE;
}

BOOL WINAPI MoveFileExUtf8(LPCSTR existing, LPCSTR replacement, DWORD flags) {
    const auto from = WidePathFromUtf8(existing ? existing : "");
    if (!from)
        return FALSE;
    // A null replacement stays null for MoveFileExW rather than becoming an empty name.
    if (replacement == nullptr)
        return ::MoveFileExW(from->c_str(), nullptr, flags);
    const auto to = WidePathFromUtf8(replacement);
    return to ? ::MoveFileExW(from->c_str(), to->c_str(), flags) : FALSE;
}

// `size` and the result count UTF-8 bytes, which can differ from the wide unit count the system
// reports.
DWORD WINAPI GetCurrentDirectoryUtf8(DWORD size, LPSTR buffer) {
    const auto wide =
        WideResult([](wchar_t* out, DWORD units) { return ::GetCurrentDirectoryW(units, out); });
    return wide ? CopyOut(Utf8FromWide(*wide), buffer, size) : 0;
}

BOOL WINAPI SetCurrentDirectoryUtf8(LPCSTR path) {
    const auto wide = WideFromUtf8(path ? path : "");
    return wide ? ::SetCurrentDirectoryW(wide->c_str()) : FALSE;
}

DWORD WINAPI GetFullPathNameUtf8(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* file_part) {
    const auto wide = WideFromUtf8(name ? name : "");
    if (!wide)
        return 0;
    const auto full = WideResult([&](wchar_t* out, DWORD units) {
        return ::GetFullPathNameW(wide->c_str(), units, out, nullptr);
    });
    if (!full)
        return 0;
    const std::string utf8 = Utf8FromWide(*full);
    const DWORD result = CopyOut(utf8, buffer, size);
    // `file_part` is set only when the copy succeeded. Example: for "C:\dir\f.txt" it points at
    // "f.txt", and for a path ending in a separator it is null.
    if (file_part != nullptr && result < size) {
        const std::size_t last = utf8.find_last_of("\\/");
        *file_part =
            last == std::string::npos || last + 1 == utf8.size() ? nullptr : buffer + last + 1;
    }
    return result;
}

DWORD WINAPI GetModuleFileNameUtf8(HMODULE module, LPSTR buffer, DWORD size) {
    const auto wide = WideResult(
        [&](wchar_t* out, DWORD units) { return ::GetModuleFileNameW(module, out, units); });
    if (!wide)
        return 0;
    const std::string utf8 = Utf8FromWide(*wide);
    // A zero size returns 0 without touching `buffer`.
    if (size == 0)
        return 0;
    // As the system does: a path that does not fit is cut, with
    // ERROR_INSUFFICIENT_BUFFER, and the result is the size.
    if (utf8.size() + 1 > size) {
        // Example: a 10-byte path with size 5 leaves its first 4 bytes plus a NUL, and returns 5.
        utf8.copy(buffer, size - 1);
        buffer[size - 1] = '\0';
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    return CopyOut(utf8, buffer, size);
}

DWORD WINAPI FormatMessageUtf8(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id,
                               LPSTR buffer, DWORD size, va_list* arguments) {
    // Only the plain form the program uses: a message into its own buffer.
    if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) != 0 || buffer == nullptr || size == 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A message longer than 1024 units makes FormatMessageW fail, so 0 is returned.
    wchar_t text[1024];
    const DWORD units = ::FormatMessageW(flags, source, message_id, language_id, text,
                                         sizeof text / sizeof text[0], arguments);
    if (units == 0)
        return 0;
    const std::string utf8 = Utf8FromWide(std::wstring_view(text, units));
    // Unlike CopyOut, a buffer too small gives 0 rather than the size needed.
    if (utf8.size() + 1 > size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    return CopyOut(utf8, buffer, size);
}

}  // namespace velmark::kernel
