#include "editor/wheel_filter.h"

#include "editor/form_binding.h"

namespace velmark {
namespace {

bool TurnsWithWheel(int control) {
    for (const ChoiceComboBinding& combo : ChoiceCombos) {
        if (combo.control == control) {
            return true;
        }
    }
    for (const TrackbarPair& pair : TrackbarPairs) {
        if (pair.trackbar == control) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool IsStrayWheel(UINT message, int control, bool has_keyboard) {
    return message == WM_MOUSEWHEEL && !has_keyboard && TurnsWithWheel(control);
}

bool IsStrayWheel(const MSG& msg, HWND dialog) {
    return msg.message == WM_MOUSEWHEEL && msg.hwnd != nullptr && GetParent(msg.hwnd) == dialog &&
           IsStrayWheel(msg.message, GetDlgCtrlID(msg.hwnd), GetFocus() == msg.hwnd);
}

}  // namespace velmark
