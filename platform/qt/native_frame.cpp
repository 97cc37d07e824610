// The frame a window manager puts round a dialog, known before the first
// window is shown: the program centres its dialog while it initialises,
// before the manager has framed it, and the title bar counts. Asked once of
// the manager on X (_NET_REQUEST_FRAME_EXTENTS) for a window of the dialog
// type that is never shown; learnt from every framed window shown later.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// The 32-bit items of a property, or nothing when it is not set.
std::optional<std::vector<uint32_t>> Cardinals(xcb_connection_t* connection, xcb_window_t window,
                                               xcb_atom_t property, xcb_atom_t type) {
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr),
        &std::free);
    if (!reply || reply->format != 32 || reply->value_len == 0)
        return std::nullopt;
    const auto* items = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::vector<uint32_t>(items, items + reply->value_len);
}

bool ManagerAnswersFrameRequests(xcb_connection_t* connection, xcb_window_t root,
                                 xcb_atom_t request) {
    const auto supported =
        Cardinals(connection, root, Atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
    if (!supported)
        return false;
    for (uint32_t atom : *supported) {
        if (atom == request)
            return true;
    }
    return false;
}

// Asks the manager what it would put round a dialog. Empty margins without
// a manager (nothing goes round a window then); nullopt when it does not say.
std::optional<QMargins> AskManager() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;  // not X: the frame is not known before it is drawn
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    const xcb_window_t root = screen->root;
    if (!Cardinals(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW))
        return QMargins();
    const xcb_atom_t request = Atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    if (!ManagerAnswersFrameRequests(connection, root, request))
        return std::nullopt;

    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t type = Atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dialog = Atom(connection, "_NET_WM_WINDOW_TYPE_DIALOG");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, type, XCB_ATOM_ATOM, 32, 1,
                        &dialog);
    // Fixed in size as the dialogs are: a manager frames such a window
    // without a handle to resize it by.
    std::array<uint32_t, 18> hints{};
    hints[0] = 16 | 32;  // PMinSize | PMaxSize
    hints[5] = hints[7] = 100;
    hints[6] = hints[8] = 100;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, probe, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<uint32_t>(hints.size()),
                        hints.data());
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);

    // The manager answers with a property on the window; a busy one may
    // take a moment, a broken one never answers.
    const xcb_atom_t extents = Atom(connection, "_NET_FRAME_EXTENTS");
    std::optional<QMargins> answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!answer && std::chrono::steady_clock::now() < deadline) {
        if (const auto v = Cardinals(connection, probe, extents, XCB_ATOM_CARDINAL);
            v && v->size() >= 4) {
            // left, right, top, bottom
            answer = QMargins(static_cast<int>((*v)[0]), static_cast<int>((*v)[2]),
                              static_cast<int>((*v)[1]), static_cast<int>((*v)[3]));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    xcb_destroy_window(connection, probe);
    xcb_flush(connection);
    // The manager counts device pixels; the layer places windows in Qt's.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const qreal ratio = primary ? primary->devicePixelRatio() : 1.0;
    if (answer && ratio > 1.0) {
        const auto scaled = [ratio](int pixels) {
            return static_cast<int>(std::ceil(pixels / ratio));
        };
        answer = QMargins(scaled(answer->left()), scaled(answer->top()), scaled(answer->right()),
                          scaled(answer->bottom()));
    }
    return answer;
}

std::optional<QMargins>& Known() {
    static std::optional<QMargins> known;
    return known;
}

}  // namespace

std::optional<QMargins> DialogFrameMargins() {
    static bool asked = false;
    if (!Known() && !asked) {
        asked = true;
        Known() = AskManager();
    }
    return Known();
}

QMargins FrameMarginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const QMargins shown(client.left() - frame.left(), client.top() - frame.top(),
                         frame.right() - client.right(), frame.bottom() - client.bottom());
    if (window->isVisible() && !shown.isNull()) {
        Known() = shown;  // the latest framed window's frame is the best guess for the next
        return shown;
    }
    if (window->isVisible() || (window->windowFlags() & Qt::FramelessWindowHint))
        return shown;
    return DialogFrameMargins().value_or(QMargins());
}

}  // namespace velmark::win
