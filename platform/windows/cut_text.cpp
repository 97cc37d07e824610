/*
 * Makes each edit child of a dialog draw its own text, ending in an ellipsis, when the text is
 * wider than its formatting rectangle and the edit lacks focus. ShowCutTextIn enumerates the
 * children and subclasses the edits with CutTextProc. On each WM_PAINT, CutTextProc asks
 * ShowsTextCut and either paints through PaintCut or leaves the painting to the control. Focus
 * changes repaint the whole box, so the drawing switches between the cut and the scrolled forms,
 * and the subclass is removed at WM_NCDESTROY.
 */
#include "platform/windows/cut_text.h"

#include <commctrl.h>

#include <string>

#include "platform/windows/text_extent.h"

namespace velmark::win {
namespace {

std::wstring TextOf(HWND edit) {
    // The +1 leaves room for the terminator GetWindowTextW writes; the resize then trims to the
    // count it returns.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Where the edit draws its text.
RECT TextRect(HWND edit) {
    RECT rect{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&rect));
    return rect;
}

HFONT FontOf(HWND edit) {
    return reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
}

bool TextIsWider(HWND edit) {
    const std::wstring text = TextOf(edit);
    if (text.empty())
        return false;
    // Compared with the EM_GETRECT width, so margins are excluded: text 60 pixels wide in a
    // 50-pixel rectangle counts as wider.
    const SIZE size = TextExtent(edit, FontOf(edit), text);
    const RECT rect = TextRect(edit);
    return size.cx > rect.right - rect.left;
}

// The face and the text colour the dialog gives the box, then the text with
// an ellipsis where it is cut.
void PaintCut(HWND edit) {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(edit, &paint);
    const bool read_only = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0;
    // The parent's colour message can set the text colour on `dc` and choose the brush, as for the
    // control's own painting.
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageW(GetParent(edit), read_only ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                     reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
    if (!brush)
        brush = GetSysColorBrush(read_only ? COLOR_3DFACE : COLOR_WINDOW);
    RECT client{};
    GetClientRect(edit, &client);
    FillRect(dc, &client, brush);
    const HGDIOBJ old = SelectObject(dc, FontOf(edit));
    SetBkMode(dc, TRANSPARENT);
    // Set after the parent's reply, so grey wins for a disabled box.
    if (!IsWindowEnabled(edit))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT rect = TextRect(edit);
    const std::wstring text = TextOf(edit);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_END_ELLIPSIS);
    SelectObject(dc, old);
    EndPaint(edit, &paint);
}

LRESULT CALLBACK CutTextProc(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                             DWORD_PTR) {
    switch (message) {
        case WM_PAINT:
            if (ShowsTextCut(edit)) {
                PaintCut(edit);
                return 0;
            }
            break;
        case WM_KILLFOCUS:
        case WM_SETFOCUS: {
            // Drawn again whole or cut as the keyboard comes or goes.
            const LRESULT result = DefSubclassProc(edit, message, wparam, lparam);
            InvalidateRect(edit, nullptr, TRUE);
            return result;
        }
        case WM_NCDESTROY:
            RemoveWindowSubclass(edit, CutTextProc, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(edit, message, wparam, lparam);
}

BOOL CALLBACK SubclassEdit(HWND child, LPARAM) {
    wchar_t name[16] = {};
    // Longer class names are truncated to 15 characters and never match "Edit".
    GetClassNameW(child, name, 16);
    if (lstrcmpiW(name, L"Edit") == 0)
        SetWindowSubclass(child, CutTextProc, 0, 0);
    return TRUE;
}

}  // namespace

void ShowCutTextIn(HWND dialog) {
    EnumChildWindows(dialog, SubclassEdit, 0);
}

bool ShowsTextCut(HWND edit) {
    // Focus is tested first, so a focused box is never measured.
    return GetFocus() != edit && TextIsWider(edit);
}

}  // namespace velmark::win
