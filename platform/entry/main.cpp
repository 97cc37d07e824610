// The process entry, as the C runtime's is for a GUI program: it makes sure
// there is a display, creates the application, registers the common
// controls and calls WinMain with the command line after the program name.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/codepage.h"
#include "platform/win32.h"

namespace {

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::string CommandLineAfterProgram(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    // Names would be read and saved in a code page the user did not choose.
    if (const auto problem = velmark::ForcedCodePageProblem()) {
        std::fprintf(stderr, "velmark: %s.\n", problem->c_str());
        return 1;
    }
    if (!HasDisplay()) {
        std::fputs(
            "velmark: cannot open a display; run it inside a graphical session (DISPLAY is not "
            "set).\n",
            stderr);
        return 1;
    }
    QApplication app(argc, argv);
    // The classic look the dialogs were laid out for.
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    std::string command_line = CommandLineAfterProgram(argc, argv);
    return WinMain(GetModuleHandleA(nullptr), nullptr, command_line.data(), SW_SHOWDEFAULT);
}
