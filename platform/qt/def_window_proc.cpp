// The platform's default processing of a message, which every window
// procedure hands on what it does not handle itself.
#include "platform/qt/layer_internals.h"

using namespace velmark::win;

namespace {

constexpr WPARAM kVkF4 = 0x73;

LRESULT DefaultSystemCommand(HWND hwnd, WPARAM command) {
    if ((command & 0xFFF0) == SC_CLOSE)
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
    // SC_KEYMENU: the layer's windows have no menu to open.
    return 0;
}

}  // namespace

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = Find(hwnd);
    if (!w)
        return 0;
    switch (message) {
        case WM_SETTEXT:
            w->text = TextArgument(lparam);
            if (w->show_text)
                w->show_text(w->text);
            return TRUE;
        case WM_GETTEXT:
            return CopyTextOut(w->text, wparam, lparam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_SYSCOMMAND:
            return DefaultSystemCommand(hwnd, wparam);
        case WM_SYSKEYDOWN:
            if (wparam == kVkF4)
                SendMessageA(RootOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSKEYUP:
            // Alt pressed and released alone asks the top-level window for its menu.
            if (wparam == static_cast<WPARAM>(VK_MENU) && MenuKeyAlone())
                SendMessageA(RootOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
            return 0;
        default:
            return 0;
    }
}
