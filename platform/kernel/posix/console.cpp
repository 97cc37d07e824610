// No console here: a terminal takes UTF-8 bytes as a file or pipe does.
#include "platform/kernel/system_console.h"

namespace velmark::kernel {

bool IsConsole(HANDLE) {
    return false;
}

bool WriteConsoleText(HANDLE handle, std::string_view text) {
    DWORD written = 0;
    return text.empty() ||
           (WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
            written == text.size());
}

}  // namespace velmark::kernel
