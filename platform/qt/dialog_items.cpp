// The calls that reach a dialog's controls by identifier.
#include <charconv>
#include <limits>

#include "platform/qt/layer_internals.h"

using namespace velmark::win;

namespace {

// The platform's dialog-integer read: leading blanks, a '-' when signed,
// then decimal digits to the end of the text; anything else, or a value out
// of the 32-bit range, fails.
bool ParseDialogInteger(const std::string& text, bool is_signed, UINT* value) {
    // Only spaces count as leading blanks; a tab fails at the digit check.
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (is_signed && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // A text that is empty, all spaces, or a lone '-' fails.
    if (i == text.size())
        return false;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(text[i] - '0');
        // The check after each digit stops the magnitude just past 32 bits, so the multiplication
        // can never overflow 64 bits.
        if (magnitude > 0xFFFFFFFFull)
            return false;
    }
    if (!is_signed) {
        *value = static_cast<UINT>(magnitude);
        return true;
    }
    // For example, "-5" becomes -5 and is returned as 0xFFFFFFFB, while "2147483648" read as
    // signed fails.
    const std::int64_t signed_value =
        negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (signed_value < std::numeric_limits<std::int32_t>::min() ||
        signed_value > std::numeric_limits<std::int32_t>::max())
        return false;
    *value = static_cast<UINT>(static_cast<std::int32_t>(signed_value));
    return true;
}

std::string ControlText(HWND control) {
    const auto length = SendMessageA(control, WM_GETTEXTLENGTH, 0, 0);
    // One extra byte makes room for the terminator, and a negative length is treated as 0.
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    const auto copied =
        SendMessageA(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // The string is cut to the count WM_GETTEXT reports, which drops the terminator.
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(copied, 0)));
    return text;
}

}  // namespace

HWND WINAPI GetDlgItem(HWND dialog, int id) {
    Window* w = Find(dialog);
    if (!w)
        return nullptr;
    // When several children share an identifier, the first one recorded is returned.
    const auto child = w->first_child_with_id.find(id);
    return child != w->first_child_with_id.end() ? child->second : nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd) {
    Window* w = Find(hwnd);
    // A top-level window has no control identifier and gives 0.
    return w && IsChild(*w) ? w->id : 0;
}

LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT msg, WPARAM wparam, LPARAM lparam) {
    const HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, msg, wparam, lparam) : 0;
}

UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
    UINT value = 0;
    const HWND control = GetDlgItem(dialog, id);
    // A missing control counts as a failed read, so translated becomes FALSE.
    const bool ok = control && ParseDialogInteger(ControlText(control), is_signed != FALSE, &value);
    if (translated)
        *translated = ok ? TRUE : FALSE;
    return ok ? value : 0;
}

BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
    // The longest text, "-2147483648", takes 11 characters. The last byte of the buffer is kept
    // out of to_chars, so the terminator always fits.
    char text[16];
    const auto written = is_signed
                             ? std::to_chars(text, text + sizeof text - 1, static_cast<int>(value))
                             : std::to_chars(text, text + sizeof text - 1, value);
    *written.ptr = '\0';
    return SetDlgItemTextA(dialog, id, text);
}

UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int max_count) {
    // An unusable buffer is left untouched.
    if (!buffer || max_count <= 0)
        return 0;
    const HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // A missing control yields an empty string.
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(SendMessageA(control, WM_GETTEXT, static_cast<WPARAM>(max_count),
                                          reinterpret_cast<LPARAM>(buffer)));
}

BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    const HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
    const HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
    // A missing control gives 0, which reads as unchecked.
    return static_cast<UINT>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0));
}
