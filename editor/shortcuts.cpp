/*
 * Catches keys and stray wheel turns in the editor dialog's modal loop through a message-filter
 * hook on this thread. It turns a few Ctrl combinations into WM_COMMAND messages posted to the
 * dialog. The dialog and the hook live in two globals that the filter reads. InstallShortcuts
 * calls RemoveShortcuts first, so a second install replaces the first hook.
 */
#include "editor/shortcuts.h"

#include "editor/wheel_filter.h"
#include "resources/control_ids.h"

namespace velmark {
namespace {

HHOOK g_hook = nullptr;
HWND g_dialog = nullptr;

bool IsDown(int virtual_key) {
    // A negative result, the high bit, means the key was down when this message was queued.
    return GetKeyState(virtual_key) < 0;
}

bool InEditor(HWND hwnd) {
    // IsChild also matches descendants, so controls nested inside group windows count as well.
    return hwnd != nullptr && (hwnd == g_dialog || IsChild(g_dialog, hwnd));
}

LRESULT CALLBACK ShortcutFilter(int code, WPARAM wparam, LPARAM lparam) {
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    if (code == MSGF_DIALOGBOX && msg != nullptr && IsStrayWheel(*msg, g_dialog)) {
        // TRUE keeps the message from the dialog manager and the control.
        return TRUE;
    }
    if (code == MSGF_DIALOGBOX && msg != nullptr && msg->message == WM_KEYDOWN &&
        InEditor(msg->hwnd)) {
        const int command = ShortcutCommand(static_cast<int>(msg->wParam), IsDown(VK_CONTROL),
                                            IsDown(VK_SHIFT), IsDown(VK_MENU));
        if (command != 0) {
            // Posting runs the command later from the dialog's own loop, after the filter has
            // returned.
            PostMessageA(g_dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
            return TRUE;
        }
    }
    return CallNextHookEx(g_hook, code, wparam, lparam);
}

}  // namespace

int ShortcutCommand(int virtual_key, bool control, bool shift, bool alt) {
    // Ctrl+Alt is AltGr on many keyboards: a character, not a shortcut.
    if (!control || alt) {
        return 0;
    }
    switch (virtual_key) {
        case 'Z':
            return shift ? kRedoCommand : kUndoCommand;
        case 'Y':
            return kRedoCommand;
        case 'S':
            return shift ? ids::kSave : kSaveToFileCommand;
        case 'O':
            return ids::kLoad;
        default:
            return 0;
    }
}

void InstallShortcuts(HWND dialog) {
    RemoveShortcuts();
    g_dialog = dialog;
    g_hook = SetWindowsHookExA(WH_MSGFILTER, ShortcutFilter, nullptr, GetCurrentThreadId());
}

void RemoveShortcuts() {
    if (g_hook != nullptr) {
        UnhookWindowsHookEx(g_hook);
    }
    g_hook = nullptr;
    g_dialog = nullptr;
}

}  // namespace velmark
