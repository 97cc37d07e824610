// The window system's start on Linux, as the C runtime's entry is for a GUI
// program: it makes sure there is a display, creates the application in
// the classic style and registers the common controls, then runs the
// program.
#include "platform/program_start.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace velmark::win {
namespace {

bool HasDisplay() {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Qt answers a display it cannot reach with a fatal error and an abort.
// While the application starts, its messages wait here: a fatal one is
// replaced by one plain sentence and the no-display status; the others are
// passed on once the start has succeeded.
struct StartMessage {
    QtMsgType type;
    std::string category;
    QString text;
};
std::vector<StartMessage> g_start_messages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        if (display && *display)
            std::fprintf(stderr,
                         "velmark: cannot open the display \"%s\"; no X server answers there.\n",
                         display);
        else
            std::fputs("velmark: cannot open a display; run it inside a graphical session.\n",
                       stderr);
        std::_Exit(kNoDisplayStatus);
    }
    g_start_messages.push_back({type, context.category ? context.category : "", text});
}

void PassOnStartMessages() {
    qInstallMessageHandler(nullptr);
    for (const StartMessage& m : g_start_messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
        qt_message_output(m.type, context, m.text);
    }
    g_start_messages.clear();
}

}  // namespace

int RunWithWindows(int argc, char** argv, const std::function<int()>& program) {
    if (!HasDisplay()) {
        std::fputs(
            "velmark: cannot open a display; run it inside a graphical session (DISPLAY is not "
            "set).\n",
            stderr);
        return kNoDisplayStatus;
    }
    // The arguments are the program's, not Qt's: a file named like one of
    // Qt's options must reach the program.
    int qt_argc = argc > 0 ? 1 : 0;
    qInstallMessageHandler(HoldStartMessage);
    QApplication app(qt_argc, argv);
    PassOnStartMessages();
    // The classic look the dialogs were laid out for.
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    return program();
}

}  // namespace velmark::win
