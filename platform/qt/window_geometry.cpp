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

}  // namespace

// The desktop a program sees is the area its windows may use: a panel the
// window manager reserves room for (_NET_WORKAREA) is not part of it, so a
// window centred on the desktop is never partly under a panel.
QRect velmark::win::WorkArea() {
    if (!WorkAreaForTests().isEmpty())
        return WorkAreaForTests();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 0, 0);
}

QRect& velmark::win::WorkAreaForTests() {
    static QRect area;
    return area;
}

BOOL WINAPI GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect)
        return FALSE;
    if (hwnd == DesktopHandle()) {
        *rect = ToRect(WorkArea());
    } else if (!w->widget) {
        return FALSE;
    } else if (IsChild(*w)) {
        *rect = ToRect(QRect(w->widget->mapToGlobal(QPoint(0, 0)), w->widget->size()));
    } else {
        // The frame counts before the window is shown too: the program
        // places a dialog while it initialises.
        *rect = ToRect(w->widget->geometry().marginsAdded(FrameMarginsOf(w->widget)));
    }
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect)
        return FALSE;
    const QSize size = hwnd == DesktopHandle() ? WorkArea().size()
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
        const QMargins frame = FrameMarginsOf(w->widget);
        PlaceTopLevel(*w, x, y, width - frame.left() - frame.right(),
                      height - frame.top() - frame.bottom());
    }
    if (repaint)
        w->widget->update();
    return TRUE;
}
