// close_request MODE WINDOW: asks an X window to close the ways a desktop
// does. "direct": WM_DELETE_WINDOW straight to the window, as a window
// manager sends it; "manager": _NET_CLOSE_WINDOW to the root window, as a
// taskbar or pager asks the window manager. Exits 0 once the request is sent.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::strcmp(argv[1], "direct") != 0 && std::strcmp(argv[1], "manager") != 0)) {
        std::fputs("usage: close_request direct|manager WINDOW\n", stderr);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("close_request: cannot open the display\n", stderr);
        return 2;
    }
    const Window window = std::strtoul(argv[2], nullptr, 0);
    const Window root = DefaultRootWindow(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.format = 32;
    if (std::strcmp(argv[1], "direct") == 0) {
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.data.l[0] =
            static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
    } else {
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2;  // a pager or taskbar asks
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
