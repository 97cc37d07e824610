// How large a text is drawn in a font on a control: the cut-text drawing of
// the edit boxes and the fitting of captions both ask it.
#pragma once

#include <windows.h>

#include <string_view>

namespace velmark::win {

inline SIZE TextExtent(HWND control, HFONT font, std::wstring_view text) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

}  // namespace velmark::win
