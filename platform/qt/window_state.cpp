// The calls that read or change a window's text, visibility, focus and
// enabled state.
#include <QApplication>

#include "platform/qt/layer_internals.h"

using namespace velmark::win;

LONG_PTR WINAPI GetWindowLongA(HWND hwnd, int index) {
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->ex_style);
        case GWL_USERDATA:
            return w->user_data;
        default:
            return 0;
    }
}

HWND WINAPI GetParent(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? w->parent : nullptr;
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int max_count) {
    if (!buffer || max_count <= 0)
        return 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_count),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd) {
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL WINAPI ShowWindow(HWND hwnd, int show_command) {
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    const BOOL was_visible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (show_command == SW_HIDE) {
        w->style &= ~WS_VISIBLE;
        w->widget->hide();
        return was_visible;
    }
    w->style |= WS_VISIBLE;
    // A top-level window of no area is visible to the program only.
    if (w->off_screen)
        return was_visible;
    w->widget->show();
    if (!IsChild(*w)) {
        w->widget->raise();
        w->widget->activateWindow();
    }
    return was_visible;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    if (w->widget->isVisible())
        w->widget->repaint();
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL) {
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    if (rect)
        w->widget->update(
            QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    else
        w->widget->update();
    return TRUE;
}

HWND WINAPI GetFocus() {
    return HandleOfWidget(QApplication::focusWidget());
}

HWND WINAPI SetFocus(HWND hwnd) {
    const HWND previous = GetFocus();
    if (!hwnd) {
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        return previous;
    }
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return nullptr;
    QWidget* top = w->widget->window();
    if (!top->isActiveWindow())
        top->activateWindow();
    w->widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND WINAPI GetActiveWindow() {
    return HandleOfWidget(QApplication::activeWindow());
}

BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = Find(hwnd);
    if (!w)
        return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    if (w->widget)
        w->widget->setEnabled(enable != FALSE);
    return was_disabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return FALSE;
    if (w->off_screen)
        return (w->style & WS_VISIBLE) ? TRUE : FALSE;
    return w->widget->isVisible() ? TRUE : FALSE;
}
