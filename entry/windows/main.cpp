// The program's entry on Windows, as entry/main.cpp is on Linux: it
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

// A file or a pipe: what a console's "> file" or "| more" gives.
bool IsRedirected(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(h);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

// A program of the windows subsystem typed in a console runs beside it: the
// console does not wait, and text written to it would land after a prompt
// that is already there. So an answer goes where it was redirected to (a
// file, a pipe), and otherwise into a message box, which waits to be read.
void Show(const std::string& text, DWORD which, FILE* stream, UINT icon) {
    if (text.empty())
        return;
    if (IsRedirected(which)) {
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
        return;
    }
    const std::wstring wide = velmark::kernel::WideFromUtf8(text).value_or(L"");
    MessageBoxW(nullptr, wide.c_str(), L"velmark", MB_OK | icon);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(velmark::kernel::Utf8FromWide(argv[i]));
    std::ostringstream out;
    std::ostringstream err;
    if (const int status = velmark::AnswerWithoutWindow(arguments, out, err); status >= 0) {
        Show(out.str(), STD_OUTPUT_HANDLE, stdout, MB_ICONINFORMATION);
        Show(err.str(), STD_ERROR_HANDLE, stderr, MB_ICONERROR);
        return status;
    }
    std::string command_line = velmark::JoinCommandLine(arguments);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
