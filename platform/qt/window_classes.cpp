// Window classes: the program's own, registered with RegisterClassA, and the
// built-in control classes. Names compare without regard to case.
#include <QApplication>
#include <algorithm>
#include <vector>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

std::vector<WindowClass>& Classes() {
    static std::vector<WindowClass> classes;
    return classes;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

ATOM g_next_atom = 0xC000;

// The layer's windows and timers are Qt objects: they go while the
// application still exists, whatever the program left open.
void ReleaseLayer() {
    KillAllTimers();
    ReleaseAllWindows();
}

}  // namespace

const WindowClass* FindClass(std::string_view name) {
    for (const WindowClass& c : Classes()) {
        if (SameName(c.name, name))
            return &c;
    }
    return nullptr;
}

ATOM AddClass(WindowClass cls) {
    if (cls.name.empty() || FindClass(cls.name))
        return 0;
    Classes().push_back(std::move(cls));
    return g_next_atom++;
}

void RemoveClass(std::string_view name) {
    std::erase_if(Classes(), [name](const WindowClass& c) { return SameName(c.name, name); });
}

// The predefined classes exist from the start; the trackbar only once the
// common controls are initialised. The layer's event filters start with them.
void EnsureLayerStarted() {
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterDialogClass();
    RegisterButtonClass();
    RegisterStaticClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterComboBoxClass();
    InstallDialogKeyFilter();
    InstallActivationWatch();
    InstallFocusMemory();
    WatchForSessionEnd();
    qAddPostRoutine(ReleaseLayer);
}

void NotifyParent(HWND control, WORD code) {
    Window* w = Find(control);
    if (!w || !w->parent)
        return;
    SendMessageA(w->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(w->id), code),
                 reinterpret_cast<LPARAM>(control));
}

}  // namespace velmark::win

using namespace velmark::win;

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    EnsureLayerStarted();
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc)
        return 0;
    WindowClass cls;
    cls.name = wc->lpszClassName;
    cls.style = wc->style;
    cls.proc = wc->lpfnWndProc;
    cls.instance = wc->hInstance;
    cls.icon = wc->hIcon;
    cls.cursor = wc->hCursor;
    cls.background = wc->hbrBackground;
    return AddClass(std::move(cls));
}

void WINAPI InitCommonControls() {
    EnsureLayerStarted();
    if (!FindClass(TRACKBAR_CLASSA))
        RegisterTrackbarClass();
}
