// The editor on the screens users have, at the scaling of this run (the
// system's LOGPIXELSY; layout_dpi_test.sh runs it at 96, 120 and 144): with
// the font chosen for each screen's work area the editor fits it, and with
// the captions fitted every label, button, check box and group box holds
// its whole text, measured in the control's own font against its
// rectangle. No caption is set below 8 points where 8 points would fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/windows/dialog_box.h"
#include "platform/windows/template_bytes.h"
#include "resources/dialog_templates.h"

namespace velmark::win {
namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

int ScreenDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

std::wstring TextOf(HWND control) {
    wchar_t text[256] = {};
    GetWindowTextW(control, text, 256);
    return text;
}

SIZE TextSize(HWND control, HFONT font, const std::wstring& text) {
    const HDC dc = GetDC(control);
    const HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

int ClientHeight(HWND control) {
    RECT r{};
    GetClientRect(control, &r);
    return r.bottom - r.top;
}

// What a caption may take of its control's width, with the parts the
// system draws beside the text: a button's border, a check box's box and
// its gap, a group box's frame ends. -1: the control shows no caption.
int Room(HWND control, HFONT font) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    RECT r{};
    GetClientRect(control, &r);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    const std::wstring cls = name;
    if (_wcsicmp(cls.c_str(), L"static") == 0)
        return r.right;
    if (_wcsicmp(cls.c_str(), L"button") != 0)
        return -1;
    const int edge = GetSystemMetrics(SM_CXEDGE);
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return r.right - 4 * edge;
        case BS_AUTOCHECKBOX:
        case BS_CHECKBOX:
            return r.right - GetSystemMetrics(SM_CXMENUCHECK) - 2 * edge;
        case BS_GROUPBOX: {
            const HDC dc = GetDC(control);
            const HGDIOBJ old = SelectObject(dc, font);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            return r.right - 2 * metrics.tmAveCharWidth;
        }
        default:
            return -1;
    }
}

// The size of a font in points at this scaling, rounded.
int PointsOf(HFONT font, int dpi) {
    LOGFONTW face{};
    GetObjectW(font, sizeof face, &face);
    return (std::abs(face.lfHeight) * 72 + dpi / 2) / dpi;
}

HFONT FontAtPoints(HFONT like, int points, int dpi) {
    LOGFONTW face{};
    GetObjectW(like, sizeof face, &face);
    face.lfHeight = -MulDiv(points, dpi, 72);
    face.lfWidth = 0;
    return CreateFontIndirectW(&face);
}

TEST(EditorLayoutTest, FitsTheScreenAndEveryCaptionItsControl) {
    ASSERT_TRUE(TrackbarClassReady());
    UseDialogTemplates(resources::AllDialogTemplates());
    const int dpi = ScreenDpi();
    if (const char* expected = std::getenv("VELMARK_EXPECT_DPI"))
        ASSERT_EQ(dpi, std::atoi(expected)) << "the scaling asked for did not take effect";
    // The taskbar below, 40 pixels at 100 % and as much more as the scaling.
    const int taskbar = MulDiv(40, dpi, 96);
    const struct {
        int width, height;
    } screens[] = {{1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};
    for (const resources::DialogTemplate* tmpl : resources::AllDialogTemplates()) {
        for (const auto& screen : screens) {
            const std::string where = std::to_string(screen.width) + "x" +
                                      std::to_string(screen.height) + " at " + std::to_string(dpi) +
                                      " dpi, dialog " + std::to_string(tmpl->id);
            SCOPED_TRACE(where);
            const RECT work_area{0, 0, screen.width, screen.height - taskbar};
            const WORD points = DialogFontPointsFor(work_area);
            const auto bytes = BuildTemplateBytes(*tmpl, TemplateFont{u"MS Shell Dlg", points});
            const HWND dialog = CreateDialogIndirectParamW(
                GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr,
                QuietProc, 0);
            ASSERT_NE(dialog, nullptr);
            CaptionFitter fitter;
            fitter.Fit(dialog, points);

            RECT outer{};
            GetWindowRect(dialog, &outer);
            EXPECT_LE(outer.right - outer.left, work_area.right);
            EXPECT_LE(outer.bottom - outer.top, work_area.bottom);
            int smallest = points;
            for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                const std::wstring text = TextOf(c);
                const auto font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
                const int room = Room(c, font);
                if (text.empty() || room < 0)
                    continue;
                SCOPED_TRACE("control " + std::to_string(GetDlgCtrlID(c)) + ", text of " +
                             std::to_string(text.size()) + " characters");
                const SIZE shown = TextSize(c, font, text);
                EXPECT_LE(shown.cx, room) << "the caption is cut";
                EXPECT_LE(shown.cy, ClientHeight(c)) << "the caption is cut";
                const int control_points = PointsOf(font, dpi);
                smallest = std::min(smallest, control_points);
                if (control_points < 8) {
                    const HFONT eight = FontAtPoints(font, 8, dpi);
                    const SIZE at_eight = TextSize(c, eight, text);
                    EXPECT_TRUE(at_eight.cx > room || at_eight.cy > ClientHeight(c))
                        << control_points << " points where 8 would fit";
                    DeleteObject(eight);
                }
            }
            std::printf("%s: dialog font %d pt, %ldx%ld px, smallest caption %d pt\n",
                        where.c_str(), points, outer.right - outer.left, outer.bottom - outer.top,
                        smallest);
            DestroyWindow(dialog);
        }
    }
}

}  // namespace
}  // namespace velmark::win
