// Where windows are: the desktop's rectangle, window and client rectangles,
// and moving a window.
#include <QGuiApplication>
#include <QScreen>

#include "platform/qt/layer_internals.h"

using namespace velmark::win;

HWND WINAPI GetDesktopWindow() {
    return DesktopHandle();
}

namespace {

RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect ScreenRect() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 0, 0);
}

}  // namespace

BOOL WINAPI GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect)
        return FALSE;
    if (hwnd == DesktopHandle()) {
        *rect = ToRect(ScreenRect());
    } else if (!w->widget) {
        return FALSE;
    } else if (IsChild(*w)) {
        *rect = ToRect(QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size()));
    } else {
        *rect = ToRect(w->widget->frameGeometry());
    }
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect)
        return FALSE;
    const QSize size = hwnd == DesktopHandle() ? ScreenRect().size()
                       : w->widget             ? w->widget->size()
                                               : QSize();
    *rect = RECT{0, 0, size.width(), size.height()};
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    Window* w = Find(hwnd);
    if (!w || !w->widget || hwnd == DesktopHandle())
        return FALSE;
    if (IsChild(*w)) {
        PlaceWindow(*w, x, y, width, height);
    } else {
        // The rectangle given includes the frame, as GetWindowRect reports it.
        const QRect frame = w->widget->frameGeometry();
        const QRect client = w->widget->geometry();
        PlaceTopLevel(*w, x, y, width - (frame.width() - client.width()),
                      height - (frame.height() - client.height()));
    }
    if (repaint)
        w->widget->update();
    return TRUE;
}
