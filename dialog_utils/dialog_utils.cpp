#include "dialog_utils/dialog_utils.h"

#include <algorithm>

namespace velmark {

int RunModalDialog(HWND owner, int template_id, DLGPROC dialog_proc) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(owner, GWL_HINSTANCE));
    return static_cast<int>(DialogBoxParamA(
        instance, MAKEINTRESOURCEA(static_cast<WORD>(template_id)), owner, dialog_proc, 0));
}

POINT CenteredPosition(const RECT& desktop, LONG width, LONG height) {
    const LONG x = desktop.right / 2 - width / 2;
    const LONG y = desktop.bottom / 2 - height / 2;
    return POINT{std::max(x, desktop.left), std::max(y, desktop.top)};
}

BOOL CenterWindowOnDesktop(HWND window) {
    RECT window_rect{};
    RECT desktop_rect{};
    GetWindowRect(window, &window_rect);
    GetWindowRect(GetDesktopWindow(), &desktop_rect);
    const LONG width = window_rect.right - window_rect.left;
    const LONG height = window_rect.bottom - window_rect.top;
    const POINT at = CenteredPosition(desktop_rect, width, height);
    return MoveWindow(window, at.x, at.y, width, height, TRUE);
}

}  // namespace velmark
