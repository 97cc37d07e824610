// Input on a plain window, as the platform reports it: mouse messages with
// client coordinates, key messages with virtual-key codes, Alt alone as the
// system menu key, the close box as SC_CLOSE, and the application's
// activation as WM_ACTIVATEAPP.
//
// Index
//   [SECTION] Virtual keys
//   [SECTION] Plain window
//   [SECTION] Application activation
#include "platform/qt/input_translation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <array>

namespace velmark::win {

//-----------------------------------------------------------------------------
// [SECTION] Virtual keys
//-----------------------------------------------------------------------------

namespace {

struct KeyRow {
    int qt_key;
    int vk;
};

constexpr std::array kKeys = {
    KeyRow{Qt::Key_Backspace, 0x08},    KeyRow{Qt::Key_Tab, VK_TAB},
    KeyRow{Qt::Key_Backtab, VK_TAB},    KeyRow{Qt::Key_Return, VK_RETURN},
    KeyRow{Qt::Key_Enter, VK_RETURN},   KeyRow{Qt::Key_Shift, VK_SHIFT},
    KeyRow{Qt::Key_Control, 0x11},      KeyRow{Qt::Key_Alt, VK_MENU},
    KeyRow{Qt::Key_Pause, 0x13},        KeyRow{Qt::Key_CapsLock, 0x14},
    KeyRow{Qt::Key_Escape, VK_ESCAPE},  KeyRow{Qt::Key_Space, VK_SPACE},
    KeyRow{Qt::Key_PageUp, VK_PRIOR},   KeyRow{Qt::Key_PageDown, VK_NEXT},
    KeyRow{Qt::Key_End, VK_END},        KeyRow{Qt::Key_Home, VK_HOME},
    KeyRow{Qt::Key_Left, VK_LEFT},      KeyRow{Qt::Key_Up, VK_UP},
    KeyRow{Qt::Key_Right, VK_RIGHT},    KeyRow{Qt::Key_Down, VK_DOWN},
    KeyRow{Qt::Key_Print, 0x2C},        KeyRow{Qt::Key_Insert, 0x2D},
    KeyRow{Qt::Key_Delete, 0x2E},       KeyRow{Qt::Key_Meta, 0x5B},
    KeyRow{Qt::Key_Menu, 0x5D},         KeyRow{Qt::Key_NumLock, 0x90},
    KeyRow{Qt::Key_ScrollLock, 0x91},   KeyRow{Qt::Key_Semicolon, 0xBA},
    KeyRow{Qt::Key_Equal, 0xBB},        KeyRow{Qt::Key_Comma, 0xBC},
    KeyRow{Qt::Key_Minus, 0xBD},        KeyRow{Qt::Key_Period, 0xBE},
    KeyRow{Qt::Key_Slash, 0xBF},        KeyRow{Qt::Key_QuoteLeft, 0xC0},
    KeyRow{Qt::Key_BracketLeft, 0xDB},  KeyRow{Qt::Key_Backslash, 0xDC},
    KeyRow{Qt::Key_BracketRight, 0xDD}, KeyRow{Qt::Key_Apostrophe, 0xDE},
};

}  // namespace

int VirtualKeyOf(int qt_key) {
    if ((qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) ||
        (qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z))
        return qt_key;  // the platform uses the same codes for digits and letters
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24)
        return 0x70 + (qt_key - Qt::Key_F1);
    for (const KeyRow& row : kKeys) {
        if (row.qt_key == qt_key)
            return row.vk;
    }
    return 0;
}

namespace {

// Alt pressed and released with no other key between opens the system menu.
bool g_menu_key_alone = false;

WPARAM MouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM state = 0;
    if (buttons & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        state |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        state |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    return state;
}

LPARAM ClientPoint(const QPoint& p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(p.x())),
                      static_cast<WORD>(static_cast<short>(p.y())));
}

UINT ButtonMessage(Qt::MouseButton button, UINT left, UINT right, UINT middle) {
    switch (button) {
        case Qt::LeftButton:
            return left;
        case Qt::RightButton:
            return right;
        case Qt::MiddleButton:
            return middle;
        default:
            return 0;
    }
}

}  // namespace

// Key messages with Alt held, Alt itself and F10 are system keys.
void TranslateKeyEvent(HWND hwnd, QKeyEvent* event, bool down) {
    const int vk = VirtualKeyOf(event->key());
    if (vk == 0)
        return;
    if (down)
        g_menu_key_alone = vk == VK_MENU || (g_menu_key_alone && event->isAutoRepeat());
    const bool system = vk == VK_MENU || vk == 0x79 || (event->modifiers() & Qt::AltModifier);
    const UINT message =
        system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    Qt::KeyboardModifiers modifiers = event->modifiers();
    if (event->key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    PostKeyMessage(hwnd, message, vk, down ? event->text() : QString(), modifiers);
}

bool MenuKeyAlone() {
    return g_menu_key_alone;
}

//-----------------------------------------------------------------------------
// [SECTION] Plain window
//-----------------------------------------------------------------------------

PlainWindow::PlainWindow(Window& window, QWidget* parent)
    : QWidget(parent), handle_(window.handle) {
    setMouseTracking(true);
    setFocusPolicy(window.class_name == "#32770" ? Qt::NoFocus : Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    const auto black = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const auto white = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    if (window.background == black || window.background == white) {
        QPalette p = palette();
        p.setColor(QPalette::Window, window.background == black ? Qt::black : Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
    }
}

void PlainWindow::PostMouse(UINT message, QMouseEvent* event) {
    if (message == 0)
        return;
    PostMessageA(handle_, message, MouseKeyState(event->buttons(), event->modifiers()),
                 ClientPoint(event->position().toPoint()));
}

void PlainWindow::mouseMoveEvent(QMouseEvent* event) {
    PostMouse(WM_MOUSEMOVE, event);
}

void PlainWindow::mousePressEvent(QMouseEvent* event) {
    PostMouse(ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN),
              event);
}

void PlainWindow::mouseReleaseEvent(QMouseEvent* event) {
    PostMouse(ButtonMessage(event->button(), WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP), event);
}

// Without CS_DBLCLKS in its class a window sees the second click as a press.
void PlainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    Window* w = Find(handle_);
    const bool wants_double = w && (w->class_style & CS_DBLCLKS);
    PostMouse(
        wants_double
            ? ButtonMessage(event->button(), WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK)
            : ButtonMessage(event->button(), WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN),
        event);
}

void PlainWindow::keyPressEvent(QKeyEvent* event) {
    TranslateKeyEvent(handle_, event, true);
}

void PlainWindow::keyReleaseEvent(QKeyEvent* event) {
    if (!event->isAutoRepeat())
        TranslateKeyEvent(handle_, event, false);
}

// The window decides for itself whether the close box closes it. A disabled
// window takes no input, a close request from the desktop included: the
// user is sent to the window that disabled it, the one waiting for an answer.
void PlainWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (!IsWindowEnabled(handle_)) {
        BringPopupForward(handle_);
        return;
    }
    PostMessageA(handle_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void PlainWindow::paintEvent(QPaintEvent*) {
    if (Find(handle_))
        SendMessageA(handle_, WM_PAINT, 0, 0);
}

//-----------------------------------------------------------------------------
// [SECTION] Application activation
//-----------------------------------------------------------------------------

namespace {

bool g_app_active = false;

void TellTopLevelWindows(bool active);

}  // namespace

void InstallActivationWatch() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) {
                         const bool active = state == Qt::ApplicationActive;
                         if (active != g_app_active) {
                             g_app_active = active;
                             TellTopLevelWindows(active);
                         }
                     });
}

namespace {

void TellTopLevelWindows(bool active) {
    for (HWND hwnd : TopLevelWindows())
        SendMessageA(hwnd, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

}  // namespace

}  // namespace velmark::win
