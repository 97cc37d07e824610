// startup_probe [--leave] TITLE PROGRAM [ARGS...]
//
// Starts PROGRAM and prints the milliseconds from its exec until a window
// titled TITLE, larger than one pixel, is mapped and has been drawn into.
// With --leave it prints the window's id and the program's process id
// instead, and leaves the program running (its standard output goes to the
// probe's standard error): a script's way to wait for a window's first paint.
// It blocks on the X connection throughout: top-level windows are seen as
// they are created (SubstructureNotify on the root) and mapped, and their
// drawing through the DAMAGE extension, which reports the program's first
// paint as it reaches the server. Then it ends the program (SIGTERM to the
// process that owns the window, by its _NET_WM_PID, else the one started)
// and waits for it. Exit status 0 when measured; 1 on failure or after 30 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr int kTimeoutMs = 30000;

int g_child_pipe[2] = {-1, -1};

void OnChild(int) {
    const int saved = errno;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = write(g_child_pipe[1], &byte, 1);
    errno = saved;
}

double NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Windows go away while we look at them: such errors are expected.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

std::string TitleOf(Display* display, Window window) {
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

pid_t OwnerPid(Display* display, Window window) {
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32 && count == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

pid_t Start(char** argv, bool quiet_output) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (quiet_output)
            dup2(STDERR_FILENO, STDOUT_FILENO);
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return pid;
}

// Waits for the next X event or the child's end; false when neither came in time.
bool WaitForEvent(Display* display, double deadline) {
    if (XPending(display) > 0)
        return true;
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {g_child_pipe[0], POLLIN, 0}};
    const int left = static_cast<int>(deadline - NowMs());
    return left > 0 && poll(fds, 2, left) > 0 && (fds[0].revents & POLLIN);
}

}  // namespace

int main(int argc, char** argv) {
    const bool leave = argc > 1 && std::strcmp(argv[1], "--leave") == 0;
    if (leave) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe [--leave] TITLE PROGRAM [ARGS...]\n");
        return 1;
    }
    const std::string wanted = argv[1];
    Display* display = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &damage_event, &damage_error)) {
        std::fprintf(stderr, "startup_probe: no X display with the DAMAGE extension\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    if (pipe2(g_child_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    signal(SIGCHLD, OnChild);

    const double start = NowMs();
    const pid_t child = Start(argv + 2, leave);
    const double deadline = start + kTimeoutMs;
    std::set<Window> mapped;
    Window found = None;
    double painted = 0;
    while (found == None && WaitForEvent(display, deadline)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportNonEmpty);
            XFlush(display);
        } else if (event.type == MapNotify) {
            mapped.insert(event.xmap.window);
        } else if (event.type == damage_event + XDamageNotify) {
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            const Window window = damage.drawable;
            if (mapped.count(window) && damage.geometry.width > 1 && damage.geometry.height > 1 &&
                TitleOf(display, window) == wanted) {
                painted = NowMs();
                found = window;
            } else {
                XDamageSubtract(display, damage.damage, None, None);
            }
        }
    }
    pid_t owner = found != None ? OwnerPid(display, found) : 0;
    if (owner <= 0)
        owner = child;
    if (leave && found != None) {
        XCloseDisplay(display);
        std::printf("%lu %d\n", static_cast<unsigned long>(found), static_cast<int>(owner));
        return 0;
    }
    // A wrapper between (such as /usr/bin/time) ends by itself once its child has.
    kill(owner, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    if (found == None) {
        std::fprintf(stderr, "startup_probe: no painted window \"%s\" within %d ms\n",
                     wanted.c_str(), kTimeoutMs);
        return 1;
    }
    std::printf("%.3f\n", painted - start);
    return 0;
}
