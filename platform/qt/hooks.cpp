// Message-filter hooks and the key state of the input read last.
//
// The platform calls a thread's WH_MSGFILTER hooks with every message that
// a dialog box's or a message box's modal loop takes, before the dialog
// manager and the target window see it. Here the dialogs' modal loops offer
// what they take from the queue, and the dialog key filter offers the keys
// that go straight to a control's Qt widget (which would otherwise handle
// them itself, an edit box its own Ctrl+Z), so a hook sees every key
// pressed in a dialog, as on the platform.
#include <algorithm>
#include <vector>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

// The newest first: the order in which a call goes down the chain.
std::vector<Hook>& Chain() {
    static std::vector<Hook> chain;
    return chain;
}

struct KeyInput {
    int vk = 0;
    bool down = false;
    Qt::KeyboardModifiers modifiers;
};

KeyInput g_key_input;

// The hooks after `hook` in the chain get the call; 0 when none is left.
LRESULT CallChainFrom(std::size_t index, int code, WPARAM wparam, LPARAM lparam) {
    if (index >= Chain().size())
        return 0;
    return Chain()[index].proc(code, wparam, lparam);
}

std::size_t IndexOf(HHOOK hook) {
    const auto& chain = Chain();
    const auto it = std::find_if(chain.begin(), chain.end(),
                                 [hook](const Hook& h) { return h.handle == hook; });
    return static_cast<std::size_t>(it - chain.begin());
}

}  // namespace

void NoteKeyInput(int vk, bool down, Qt::KeyboardModifiers modifiers) {
    g_key_input = KeyInput{vk, down, modifiers};
}

bool OfferToMessageFilters(const MSG& msg, int code) {
    if (Chain().empty())
        return false;
    MSG copy = msg;  // a hook may change the message it is given
    return CallChainFrom(0, code, 0, reinterpret_cast<LPARAM>(&copy)) != 0;
}

bool HasMessageFilters() {
    return !Chain().empty();
}

void RemoveAllHooks() {
    Chain().clear();
}

}  // namespace velmark::win

using namespace velmark::win;

BOOL WINAPI IsChild(HWND parent, HWND child) {
    for (const Window* w = Find(child); w && IsChild(*w); w = Find(w->parent)) {
        if (w->parent == parent)
            return TRUE;
    }
    return FALSE;
}

SHORT WINAPI GetKeyState(int virtual_key) {
    constexpr auto kDown = static_cast<SHORT>(0xFF80);
    const KeyInput& input = g_key_input;
    switch (virtual_key) {
        case VK_SHIFT:
            return (input.modifiers & Qt::ShiftModifier) ? kDown : SHORT{0};
        case VK_CONTROL:
            return (input.modifiers & Qt::ControlModifier) ? kDown : SHORT{0};
        case VK_MENU:
            return (input.modifiers & Qt::AltModifier) ? kDown : SHORT{0};
        default:
            return virtual_key == input.vk && input.down ? kDown : SHORT{0};
    }
}

HHOOK WINAPI SetWindowsHookExA(int hook_kind, HOOKPROC proc, HINSTANCE, DWORD thread_id) {
    if (hook_kind != WH_MSGFILTER || proc == nullptr ||
        (thread_id != 0 && thread_id != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    static std::uintptr_t next = 0;
    const auto handle = reinterpret_cast<HHOOK>(++next);
    Chain().insert(Chain().begin(), Hook{handle, proc});
    return handle;
}

BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    const std::size_t index = IndexOf(hook);
    if (index >= Chain().size()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Chain().erase(Chain().begin() + static_cast<std::ptrdiff_t>(index));
    return TRUE;
}

LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam) {
    return CallChainFrom(IndexOf(hook) + 1, code, wparam, lparam);
}
