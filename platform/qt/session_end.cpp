// The end of a session as the platform tells it to a program: every
// top-level window gets WM_ENDSESSION, then the process ends. Here that
// happens on SIGTERM and SIGHUP (a logout, a shutdown, `kill`) and when the
// display destroys one of our windows from outside: a window the program
// cannot get back, with no way left for the user to answer the program.
//
// A signal handler may do almost nothing: it writes the signal's number into
// a pipe, and the event loop reads it there and ends the session between two
// events, where the windows' procedures may run.
#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

// As after a close request answered Yes: the run's normal status.
constexpr int kDestroyedStatus = 1;

int g_signal_pipe[2] = {-1, -1};

void OnSignal(int signal_number) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[1], &number, 1);
    errno = saved;
}

[[noreturn]] void EndSession(int status) {
    // Once: a window destroyed while the windows are told is no second end.
    static bool ending = false;
    if (!ending) {
        ending = true;
        for (HWND hwnd : TopLevelWindows())
            SendMessageA(hwnd, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

// Is `native` the window of one of our top-level windows, still ours?
bool IsOurWindow(xcb_window_t native) {
    for (HWND hwnd : TopLevelWindows()) {
        const Window* w = Find(hwnd);
        if (w && w->widget && w->widget->testAttribute(Qt::WA_WState_Created) &&
            !w->widget->testAttribute(Qt::WA_WState_Hidden) && w->widget->internalWinId() == native)
            return true;
    }
    return false;
}

class DestroyedWindowWatch : public QAbstractNativeEventFilter {
  public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        // Qt destroys its own windows only after the widget has let go of them.
        if (IsOurWindow(destroyed->window))
            EndSession(kDestroyedStatus);
        return false;
    }
};

}  // namespace

void WatchForSessionEnd() {
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char number = 0;
        if (::read(g_signal_pipe[0], &number, 1) == 1)
            EndSession(128 + number);
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal_number : {SIGTERM, SIGHUP})
        ::sigaction(signal_number, &action, nullptr);
    static DestroyedWindowWatch watch;
    qApp->installNativeEventFilter(&watch);
}

}  // namespace velmark::win
