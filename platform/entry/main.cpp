// The process entry, as the C runtime's is for a GUI program: it answers
// --help and --version, makes sure there is a display, creates the
// application, registers the common controls and calls WinMain with the
// command line after the program name.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "shell/command_line.h"

namespace {

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (const int status = velmark::AnswerWithoutWindow(arguments, std::cout, std::cerr);
        status >= 0) {
        return status;
    }
    if (!HasDisplay()) {
        std::fputs(
            "velmark: cannot open a display; run it inside a graphical session (DISPLAY is not "
            "set).\n",
            stderr);
        return 1;
    }
    // The arguments are the program's, not Qt's: a file named like one of
    // Qt's options must reach the program.
    int qt_argc = argc > 0 ? 1 : 0;
    QApplication app(qt_argc, argv);
    // The classic look the dialogs were laid out for.
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    std::string command_line = velmark::JoinCommandLine(arguments);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
