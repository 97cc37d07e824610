// UTF-8 and UTF-16 strings across the W calls. Internal to
// platform/kernel/windows and platform/windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace velmark::kernel {

// UTF-16 of the UTF-8 text; nullopt (with ERROR_INVALID_NAME set) when it is
// not valid UTF-8, since such a name can name no file here.
std::optional<std::wstring> WideFromUtf8(std::string_view utf8);

// `path` in a form the W calls take at any length up to the system's 32,767
// characters. A path whose full form reaches MAX_PATH characters is made
// absolute and given the \\?\ prefix (\\?\UNC\ for a share), which lifts
// the limit of MAX_PATH that the system puts on other paths; a shorter one,
// and one that already names its form (\\?\, \\.\), stays as it is, so that
// relative names and device names (NUL, CON) keep their meaning.
std::wstring ExtendedLengthPath(std::wstring path);

// WideFromUtf8 of a path, in the form ExtendedLengthPath gives; what every
// path the program names goes through on its way to a W call.
std::optional<std::wstring> WidePathFromUtf8(std::string_view utf8);

// UTF-8 of UTF-16 text (an unpaired surrogate becomes U+FFFD).
std::string Utf8FromWide(std::wstring_view wide);

// Copies `text` and a NUL into `buffer` of `size` bytes as the A calls that
// return a string do: the length without the NUL when it fits; else the size
// needed with the NUL, and nothing copied.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace velmark::kernel
