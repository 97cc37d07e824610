// What StandardStreamWriter needs from the system: whether a handle is a
// console, and a way to show UTF-8 text on one. Internal to platform/kernel.
#pragma once

#include <string_view>

#include "platform/win32.h"

namespace velmark::kernel {

// True for a console (Windows), which takes text rather than bytes; never
// on Linux, where a terminal takes UTF-8 bytes as a file does.
bool IsConsole(HANDLE handle);

// Shows `text` (UTF-8, whole characters) on the console `handle`, a byte
// that starts no character as U+FFFD; false on failure, with GetLastError
// saying why.
bool WriteConsoleText(HANDLE handle, std::string_view text);

}  // namespace velmark::kernel
