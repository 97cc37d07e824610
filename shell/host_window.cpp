// The host window: records mouse input, keeps the cursor display count in
// step with activation, swallows the keyboard's system-menu command and
// offers a fixed set of messages to the handler table.
#include <array>

#include "shell/shell.h"

namespace velmark {
namespace {

std::array<MessageHandler, kMessageHandlerSlots> g_handlers{};
InputState g_input;

// Offers a message to a slot: a handler that says "handled" makes the
// result 0; otherwise the platform's default processing answers.
LRESULT OfferToSlot(std::uint32_t slot, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (const MessageHandler handler = g_handlers[slot]) {
        if (handler(hwnd, message, static_cast<std::uint32_t>(wparam),
                    static_cast<std::int32_t>(lparam)) != 0) {
            return 0;
        }
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

void RecordPosition(LPARAM lparam) {
    g_input.x = LOWORD(static_cast<std::uintptr_t>(lparam));
    g_input.y = HIWORD(static_cast<std::uintptr_t>(lparam));
}

LRESULT OnDestroy(HWND hwnd, WPARAM wparam, LPARAM lparam) {
    ShellState& shell = Shell();
    if (shell.destroyed != 0) {
        return 0;
    }
    shell.destroyed = 1;
    if (const MessageHandler handler = g_handlers[WM_DESTROY]) {
        handler(hwnd, WM_DESTROY, static_cast<std::uint32_t>(wparam),
                static_cast<std::int32_t>(lparam));
    }
    ShowCursor(TRUE);
    PostQuitMessage(0);
    return 0;
}

void OnActivateApp(WPARAM active) {
    if (active != 0) {
        // Hide the cursor whatever the count was: step down to below zero.
        while (ShowCursor(FALSE) > 0) {
        }
    } else {
        ShowCursor(TRUE);
    }
}

}  // namespace

InputState& Input() {
    return g_input;
}

int SetMessageHandler(std::uint32_t message, MessageHandler handler) {
    if (message >= kMessageHandlerSlots) {
        return 0;
    }
    g_handlers[message] = handler;
    return 1;
}

MessageHandler GetMessageHandler(std::uint32_t message) {
    return message < kMessageHandlerSlots ? g_handlers[message] : nullptr;
}

LRESULT HostWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_DESTROY:
            return OnDestroy(hwnd, wparam, lparam);
        case WM_ACTIVATEAPP:
            OnActivateApp(wparam);
            break;
        case WM_SYSCOMMAND:
            if (static_cast<std::uint32_t>(wparam) == SC_KEYMENU) {
                return 0;
            }
            break;
        case WM_MOUSEMOVE:
            RecordPosition(lparam);
            g_input.moved = 1;
            break;
        case WM_LBUTTONDOWN:
            RecordPosition(lparam);
            g_input.left_down = 1;
            g_input.left_pressed = 1;
            break;
        case WM_LBUTTONUP:
            RecordPosition(lparam);
            g_input.left_down = 0;
            g_input.left_released = 1;
            break;
        case WM_RBUTTONDOWN:
            RecordPosition(lparam);
            g_input.right_down = 1;
            g_input.right_pressed = 1;
            break;
        case WM_RBUTTONUP:
            RecordPosition(lparam);
            g_input.right_down = 0;
            g_input.right_released = 1;
            break;
        case WM_PALETTECHANGED:
            if (reinterpret_cast<HWND>(wparam) == Shell().host_window) {
                return 0;
            }
            // One handler serves both palette messages.
            return OfferToSlot(WM_QUERYNEWPALETTE, hwnd, message, wparam, lparam);
        case WM_CREATE:
        case WM_PAINT:
        case WM_NOTIFY:
        case WM_KEYDOWN:
        case WM_COMMAND:
        case WM_DROPFILES:
        case WM_QUERYNEWPALETTE:
        case MM_MCINOTIFY:
        case WM_USER + 1:
        case WM_USER + 2:
            break;
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
    return OfferToSlot(message, hwnd, message, wparam, lparam);
}

}  // namespace velmark
