// The program's entry on Linux, the top of the layers: the shell's start-up
// policy (--help, --version, the code page setting) before any window, then
// the platform's window system, and WinMain with the command line after the
// program name.
#include <iostream>
#include <string>
#include <vector>

#include "platform/program_start.h"
#include "platform/win32.h"
#include "shell/command_line.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const int status = velmark::AnswerWithoutWindow(arguments, std::cout, std::cerr,
                                                        velmark::win::kNoDisplayStatusHelp);
        status >= 0) {
        return status;
    }
    return velmark::win::RunWithWindows(argc, argv, [&arguments] {
        std::string command_line = velmark::JoinCommandLine(arguments);
        return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
    });
}
