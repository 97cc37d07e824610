// The dialog manager's keys. Tab, Shift+Tab, Enter and Escape pressed on a
// control of a dialog do not reach the control: they are queued as key
// messages to it, and the dialog's modal loop handles them here, as the
// platform's does: Tab moves the focus in creation order over the tab stops,
// Enter sends the default (or the focused) push button's command, Escape
// sends IDCANCEL, the arrow keys move the focus within a group of
// buttons, and while a button has the focus a letter or digit alone presses
// the button whose mnemonic it is.
//
// Index
//   [SECTION] Focus order
//   [SECTION] Key filter
//   [SECTION] Dialog messages
#include "platform/qt/dialog_manager.h"

#include <QApplication>
#include <QKeyEvent>
#include <cctype>

namespace velmark::win {

//-----------------------------------------------------------------------------
// [SECTION] Focus order
//-----------------------------------------------------------------------------

namespace {

bool CanTakeFocus(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->widget || !IsWindowEnabled(hwnd) || !(w->style & WS_VISIBLE))
        return false;
    return w->widget->focusPolicy() != Qt::NoFocus;
}

bool IsTabStop(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_TABSTOP) && CanTakeFocus(hwnd);
}

// The control of `dialog` that holds the focus, if any.
HWND FocusedControl(HWND dialog) {
    for (HWND focus = GetFocus(); focus; focus = GetParent(focus)) {
        if (GetParent(focus) == dialog)
            return focus;
    }
    return nullptr;
}

// Steps through `order` from `from` in one direction, wrapping round, and
// returns the first control `accept` takes.
template <typename Accept>
HWND Step(const std::vector<HWND>& order, HWND from, bool backwards, Accept accept) {
    const int n = static_cast<int>(order.size());
    if (n == 0)
        return nullptr;
    auto it = std::find(order.begin(), order.end(), from);
    int start = it == order.end() ? (backwards ? 0 : n - 1) : static_cast<int>(it - order.begin());
    for (int k = 1; k <= n; ++k) {
        const int i = ((start + (backwards ? -k : k)) % n + n) % n;
        if (accept(order[static_cast<std::size_t>(i)]))
            return order[static_cast<std::size_t>(i)];
    }
    return nullptr;
}

const std::vector<HWND>& ChildrenOf(HWND dialog) {
    static const std::vector<HWND> none;
    Window* w = Find(dialog);
    return w ? w->children : none;
}

// The controls of the group `control` belongs to: from a WS_GROUP control up
// to the next one.
std::vector<HWND> GroupOf(HWND dialog, HWND control) {
    const std::vector<HWND>& all = ChildrenOf(dialog);
    auto it = std::find(all.begin(), all.end(), control);
    if (it == all.end())
        return {};
    auto starts_group = [](HWND h) { return (GetWindowLongA(h, GWL_STYLE) & WS_GROUP) != 0; };
    auto first = it;
    while (first != all.begin() && !starts_group(*first))
        --first;
    auto last = it + 1;
    while (last != all.end() && !starts_group(*last))
        ++last;
    return std::vector<HWND>(first, last);
}

bool IsButtonControl(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && w->class_name == "button" && (w->style & BS_TYPEMASK) != BS_GROUPBOX;
}

bool IsPushButton(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || w->class_name != "button")
        return false;
    const DWORD type = w->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// The letter or digit after the '&' of a control's text ("&&" is a plain
// '&'), upper case; 0 when it has none.
int MnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        const char c = text[i + 1];
        if (c != '&')
            return std::isalnum(static_cast<unsigned char>(c))
                       ? std::toupper(static_cast<unsigned char>(c))
                       : 0;
        ++i;
    }
    return 0;
}

// The button of `dialog` whose mnemonic is the key `vk` (a letter or digit
// key's code is its upper-case character); nullptr when none has it.
HWND ButtonWithMnemonic(HWND dialog, int vk) {
    for (HWND child : ChildrenOf(dialog)) {
        Window* w = Find(child);
        if (w && IsButtonControl(child) && CanTakeFocus(child) && MnemonicOf(w->text) == vk)
            return child;
    }
    return nullptr;
}

bool IsMnemonicKey(int vk, Qt::KeyboardModifiers modifiers) {
    const bool letter_or_digit = (vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z');
    return letter_or_digit && !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
}

}  // namespace

HWND NextTabStop(HWND dialog, HWND from, bool backwards) {
    return Step(ChildrenOf(dialog), from, backwards, IsTabStop);
}

void FocusDialogControl(HWND control) {
    SetFocus(control);
    Window* w = Find(control);
    if (w && w->class_name == "edit")
        SendMessageA(control, EM_SETSEL, 0, -1);
}

int DefaultButtonId(HWND dialog) {
    for (HWND child : ChildrenOf(dialog)) {
        Window* w = Find(child);
        if (w && w->class_name == "button" && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return w->id;
    }
    return IDOK;
}

void MoveDialogFocus(HWND dialog, WPARAM wparam, LPARAM lparam) {
    const HWND target = LOWORD(static_cast<DWORD>(lparam))
                            ? reinterpret_cast<HWND>(wparam)
                            : NextTabStop(dialog, FocusedControl(dialog), wparam != 0);
    if (target && GetParent(target) == dialog)
        FocusDialogControl(target);
}

//-----------------------------------------------------------------------------
// [SECTION] Key filter
//-----------------------------------------------------------------------------

namespace {

bool InTemplateDialog(HWND control) {
    Window* root = Find(RootOf(control));
    return root && root != Find(control) && root->dialog && root->dialog->from_template;
}

bool IsDialogKey(int key) {
    return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool IsArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// A key that goes straight to a control's widget is first offered, as the
// key message it stands for, to the message-filter hooks, which the
// platform calls for every key of a dialog; true when one of them took it,
// and the control never sees the key.
bool OfferedKeyTaken(HWND control, const QKeyEvent& key, bool down) {
    const int vk = VirtualKeyOf(key.key());
    if (vk == 0 || !HasMessageFilters())
        return false;
    NoteKeyInput(vk, down, key.modifiers());
    const bool system = (key.modifiers() & Qt::AltModifier) != 0;
    // Repeat count 1; bit 29 says Alt is held, bits 30 and 31 that the key goes up.
    LPARAM lparam = 1;
    if (system)
        lparam |= LPARAM{1} << 29;
    if (!down)
        lparam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    const UINT message =
        system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    const MSG msg{control, message, static_cast<WPARAM>(vk), lparam, 0, POINT{0, 0}};
    return OfferToMessageFilters(msg, MSGF_DIALOGBOX);
}

class DialogKeyFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* widget = qobject_cast<QWidget*>(target);
        const HWND control = widget ? HandleOfWidget(widget) : nullptr;
        if (!control || !InTemplateDialog(control) ||
            widget->window() != Find(RootOf(control))->widget)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool down = event->type() == QEvent::KeyPress;
        if (key->key() == Qt::Key_Alt) {
            // Alt goes on to Qt as well, for the buttons' mnemonics.
            TranslateKeyEvent(control, key, down);
            return false;
        }
        const bool handled = IsDialogKey(key->key()) ||
                             (IsArrowKey(key->key()) && IsButtonControl(control)) ||
                             (IsButtonControl(control) &&
                              IsMnemonicKey(VirtualKeyOf(key->key()), key->modifiers()) &&
                              ButtonWithMnemonic(RootOf(control), VirtualKeyOf(key->key())));
        if (!handled)
            return OfferedKeyTaken(control, *key, down);
        if (!key->isAutoRepeat() || down)
            TranslateKeyEvent(control, key, down);
        return true;
    }
};

}  // namespace

void InstallDialogKeyFilter() {
    qApp->installEventFilter(new DialogKeyFilter(qApp));
}

//-----------------------------------------------------------------------------
// [SECTION] Dialog messages
//-----------------------------------------------------------------------------

namespace {

void SendCommand(HWND dialog, int id) {
    const HWND control = GetDlgItem(dialog, id);
    // A disabled button's command is not sent.
    if (control && !IsWindowEnabled(control))
        return;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

// A push button's mnemonic sends its command; another button takes the
// focus and is clicked, as the platform's dialogs do.
bool PressMnemonic(HWND dialog, int vk) {
    const HWND button = ButtonWithMnemonic(dialog, vk);
    if (!button)
        return false;
    if (IsPushButton(button)) {
        SendCommand(dialog, GetDlgCtrlID(button));
    } else {
        FocusDialogControl(button);
        SendMessageA(button, BM_CLICK, 0, 0);
    }
    return true;
}

void MoveInGroup(HWND dialog, HWND control, bool backwards) {
    if (const HWND next = Step(GroupOf(dialog, control), control, backwards, CanTakeFocus))
        FocusDialogControl(next);
}

}  // namespace

bool HandleDialogMessage(HWND dialog, const MSG& msg) {
    if (msg.message != WM_KEYDOWN || !msg.hwnd || RootOf(msg.hwnd) != dialog)
        return false;
    const HWND focused = FocusedControl(dialog);
    switch (static_cast<int>(msg.wParam)) {
        case VK_TAB: {
            const bool backwards = (LastKeyModifiers() & Qt::ShiftModifier) != 0;
            if (const HWND next = NextTabStop(dialog, focused, backwards))
                FocusDialogControl(next);
            return true;
        }
        case VK_RETURN:
            SendCommand(dialog, focused && IsPushButton(focused) ? GetDlgCtrlID(focused)
                                                                 : DefaultButtonId(dialog));
            return true;
        case VK_ESCAPE:
            SendCommand(dialog, IDCANCEL);
            return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (!focused || !IsButtonControl(focused))
                return false;
            MoveInGroup(dialog, focused,
                        msg.wParam == static_cast<WPARAM>(VK_LEFT) ||
                            msg.wParam == static_cast<WPARAM>(VK_UP));
            return true;
        default:
            return focused && IsButtonControl(focused) &&
                   IsMnemonicKey(static_cast<int>(msg.wParam), LastKeyModifiers()) &&
                   PressMnemonic(dialog, static_cast<int>(msg.wParam));
    }
}

}  // namespace velmark::win

BOOL WINAPI IsDialogMessageA(HWND dialog, MSG* msg) {
    return msg && velmark::win::HandleDialogMessage(dialog, *msg) ? TRUE : FALSE;
}
