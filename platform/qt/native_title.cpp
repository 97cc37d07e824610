// An empty window title on X. Qt never gives the display an empty title: it
// shows the program's name instead. A window whose text is empty (the name
// dialog's caption is) gets its title property emptied here, after Qt has
// written its own.
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void ShowEmptyTitle(QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;  // elsewhere the title is what Qt was given
    // The native window must exist, so that Qt's own title is already there.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t net_name = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    if (net_name == static_cast<xcb_atom_t>(XCB_ATOM_NONE) ||
        utf8 == static_cast<xcb_atom_t>(XCB_ATOM_NONE))
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, net_name, utf8, 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(connection);
}

}  // namespace velmark::win
