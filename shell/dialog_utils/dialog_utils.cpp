#include "shell/dialog_utils/dialog_utils.h"

namespace velmark {

int RunModalDialog(HWND owner, int template_id, DLGPROC dialog_proc) {
    const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongA(owner, GWL_HINSTANCE));
    return static_cast<int>(DialogBoxParamA(instance,
                                            MAKEINTRESOURCEA(static_cast<WORD>(template_id)),
                                            owner, dialog_proc, 0));
}

POINT CenteredPosition(LONG desktop_right, LONG desktop_bottom, LONG width, LONG height) {
    return POINT{desktop_right / 2 - width / 2, desktop_bottom / 2 - height / 2};
}

BOOL CenterWindowOnDesktop(HWND window) {
    RECT window_rect{};
    RECT desktop_rect{};
    GetWindowRect(window, &window_rect);
    GetWindowRect(GetDesktopWindow(), &desktop_rect);
    const LONG width = window_rect.right - window_rect.left;
    const LONG height = window_rect.bottom - window_rect.top;
    const POINT at = CenteredPosition(desktop_rect.right, desktop_rect.bottom, width, height);
    return MoveWindow(window, at.x, at.y, width, height, TRUE);
}

}  // namespace velmark
