// The process entry on Windows, as platform/entry/main.cpp is on Linux: it
// follows the shell's start-up policy (--help, --version, the code page
// setting), makes the common controls available and calls WinMain with the
// command line after the program name. The arguments arrive in UTF-16 and
// go on in UTF-8, as every path in the program is.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"
#include "shell/command_line.h"

namespace {

bool HasStream(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

// A program of the windows subsystem started from a console has no
// standard streams unless they were redirected: an answer then goes to the
// console it was started from, when there is one.
void Show(const std::string& text, DWORD which, FILE* stream) {
    if (text.empty())
        return;
    if (!HasStream(which) && AttachConsole(ATTACH_PARENT_PROCESS))
        std::freopen("CONOUT$", "w", stream);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(velmark::kernel::Utf8FromWide(argv[i]));
    std::ostringstream out;
    std::ostringstream err;
    if (const int status = velmark::AnswerWithoutWindow(arguments, out, err); status >= 0) {
        Show(out.str(), STD_OUTPUT_HANDLE, stdout);
        Show(err.str(), STD_ERROR_HANDLE, stderr);
        return status;
    }
    std::string command_line = velmark::JoinCommandLine(arguments);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
