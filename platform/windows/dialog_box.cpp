// Dialogs from the template table on Windows: the font of the run, the
// trackbar class, and the modal run through the system's dialog manager.
//
// Index
//   [SECTION] Dialog font
//   [SECTION] Captions that fit
//   [SECTION] Modal run
#include "platform/windows/dialog_box.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/windows/cut_text.h"
#include "platform/windows/template_bytes.h"

// Here the system's own call is meant when a template is not ours.
#undef DialogBoxParamA

namespace velmark::win {

//-----------------------------------------------------------------------------
// [SECTION] Dialog font
//-----------------------------------------------------------------------------

namespace {

TemplateFont FontOfSize(WORD points) {
    return TemplateFont{std::u16string(reinterpret_cast<const char16_t*>(kDialogFontFace)), points};
}

// Null when the program gave no table.
const DialogTemplate* LargestTemplate() {
    const DialogTemplate* largest = nullptr;
    for (const DialogTemplate* t : ProgramDialogTemplates()) {
        if (!largest || t->cx * t->cy > largest->cx * largest->cy)
            largest = t;
    }
    return largest;
}

}  // namespace

SIZE DialogWindowSize(const DialogTemplate& tmpl, WORD points) {
    const HDC screen = GetDC(nullptr);
    LOGFONTW face{};
    face.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    face.lfWeight = FW_NORMAL;
    face.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(face.lfFaceName, kDialogFontFace, LF_FACESIZE);
    const HFONT font = CreateFontIndirectW(&face);
    if (!font) {
        ReleaseDC(nullptr, screen);
        return SIZE{};
    }
    const HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    static constexpr wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE letters{};
    GetTextExtentPoint32W(screen, kLetters, 52, &letters);
    SelectObject(screen, old);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    const int unit_x = (letters.cx / 26 + 1) / 2;
    const int unit_y = metrics.tmHeight;
    RECT r{0, 0, MulDiv(tmpl.cx, unit_x, 4), MulDiv(tmpl.cy, unit_y, 8)};
    DWORD ex_style = tmpl.ex_style;
    if (tmpl.style & DS_MODALFRAME)
        ex_style |= WS_EX_DLGMODALFRAME;
    AdjustWindowRectEx(&r, tmpl.style, FALSE, ex_style);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

WORD DialogFontPointsFor(const RECT& work_area) {
    const DialogTemplate* largest = LargestTemplate();
    if (!largest)
        return kSmallestDialogFontPoints;
    const LONG room_x = work_area.right - work_area.left;
    const LONG room_y = work_area.bottom - work_area.top;
    for (WORD points = kFullDialogFontPoints; points > kSmallestDialogFontPoints; --points) {
        const SIZE need = DialogWindowSize(*largest, points);
        if (need.cx > 0 && need.cx <= room_x && need.cy <= room_y)
            return points;
    }
    return kSmallestDialogFontPoints;
}

WORD DialogFontPoints() {
    static const WORD points = [] {
        RECT work_area{};
        if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work_area, 0))
            GetWindowRect(GetDesktopWindow(), &work_area);
        return DialogFontPointsFor(work_area);
    }();
    return points;
}

//-----------------------------------------------------------------------------
// [SECTION] Captions that fit
//-----------------------------------------------------------------------------

namespace {

std::wstring ClassName(HWND control) {
    wchar_t name[32] = {};
    GetClassNameW(control, name, 32);
    return name;
}

std::wstring CaptionText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    // An ampersand marks the next letter and takes no room.
    std::wstring shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The width a caption has in the control, measured in `dc`; -1 for a
// control that shows no caption.
int CaptionRoom(HWND control, HDC dc) {
    RECT r{};
    GetClientRect(control, &r);
    const int width = r.right - r.left;
    const std::wstring name = ClassName(control);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    if (CompareStringOrdinal(name.c_str(), -1, L"Static", -1, TRUE) == CSTR_EQUAL)
        return (style & SS_TYPEMASK) <= SS_RIGHT ? width : -1;
    if (CompareStringOrdinal(name.c_str(), -1, L"Button", -1, TRUE) != CSTR_EQUAL)
        return -1;
    const int edge = GetSystemMetrics(SM_CXEDGE);
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return width - 4 * edge;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return width - GetSystemMetrics(SM_CXMENUCHECK) - 2 * edge;
        case BS_GROUPBOX: {
            // The caption sits on the frame, inset from both of its ends.
            TEXTMETRICW metrics{};
            const HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
            GetTextMetricsW(dc, &metrics);
            SelectObject(dc, old);
            return width - 2 * metrics.tmAveCharWidth;
        }
        default:
            return -1;
    }
}

// The dialog font at another size.
CaptionFitter::OwnedFont FontAt(HFONT dialog_font, WORD points, int dpi) {
    LOGFONTW face{};
    GetObjectW(dialog_font, sizeof face, &face);
    face.lfHeight = -MulDiv(points, dpi, 72);
    face.lfWidth = 0;
    return CaptionFitter::OwnedFont(CreateFontIndirectW(&face));
}

}  // namespace

void CaptionFitter::FontDeleter::operator()(HFONT font) const {
    DeleteObject(font);
}

HFONT CaptionFitter::FontOfSize(HFONT dialog_font, WORD points, int dpi) {
    for (const auto& [size, font] : fonts_) {
        if (size == points)
            return font.get();
    }
    OwnedFont font = FontAt(dialog_font, points, dpi);
    const HFONT made = font.get();
    if (made)
        fonts_.emplace_back(points, std::move(font));
    return made;
}

void CaptionFitter::Fit(HWND dialog, WORD points) {
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    const auto dialog_font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    const WORD largest = std::max(points, kCaptionPoints);
    // Every caption measured in one device context, and each size of the
    // font made once for all the captions that need it.
    const HDC dc = GetDC(dialog);
    const HGDIOBJ original = SelectObject(dc, dialog_font);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const int room = CaptionRoom(c, dc);
        if (room < 0)
            continue;
        const std::wstring text = CaptionText(c);
        RECT r{};
        GetClientRect(c, &r);
        // The caption in that font is no wider than the room and no taller
        // than the control.
        const auto fits = [&](HFONT font) {
            SelectObject(dc, font);
            SIZE size{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            return size.cx <= room && size.cy <= r.bottom - r.top;
        };
        const bool fits_dialog_font = fits(dialog_font);
        if (points >= kCaptionPoints && fits_dialog_font)
            continue;
        for (WORD size = largest; size >= kSmallestCaptionPoints; --size) {
            // At the dialog's own size the answer is known.
            if (size == points) {
                if (fits_dialog_font)
                    break;
                continue;
            }
            const HFONT font = FontOfSize(dialog_font, size, dpi);
            if (!font)
                break;
            if (fits(font) || size == kSmallestCaptionPoints) {
                SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
                break;
            }
        }
    }
    SelectObject(dc, original);
    ReleaseDC(dialog, dc);
}

namespace {

// The program's procedure and its parameter, run behind the fitting.
struct FittedRun {
    DLGPROC proc;
    LPARAM init_param;
    WORD points;
    CaptionFitter* fitter;
};

INT_PTR CALLBACK FittingProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    const auto* run = reinterpret_cast<const FittedRun*>(lparam);
    run->fitter->Fit(dialog, run->points);
    // The edit boxes draw a number too wide for them as cut.
    ShowCutTextIn(dialog);
    // From here on the program's procedure is the dialog's own.
    SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(run->proc));
    return run->proc(dialog, message, wparam, run->init_param);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Modal run
//-----------------------------------------------------------------------------

bool TrackbarClassReady() {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
        return InitCommonControlsEx(&controls) != FALSE;
    }();
    return ready;
}

namespace {

// An owner of no size shows nothing on the screen (the shell's host window
// is one); the dialog over it is what the user sees of the program.
bool StandsForNothing(HWND owner) {
    RECT r{};
    return owner == nullptr || !GetWindowRect(owner, &r) || r.right <= r.left || r.bottom <= r.top;
}

// While a dialog stands for the program, the taskbar and Alt+Tab list the
// dialog, whose title names the file, and not its owner: a window of no
// size would be listed under a title that never changes. The owner's own
// style comes back when the dialog ends.
class ProgramWindowScope {
  public:
    explicit ProgramWindowScope(HWND owner) : owner_(owner) {
        if (!owner_)
            return;
        style_ = GetWindowLongPtrW(owner_, GWL_EXSTYLE);
        Restyle((style_ | WS_EX_TOOLWINDOW) & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW));
    }
    ~ProgramWindowScope() {
        if (owner_ && IsWindow(owner_))
            Restyle(style_);
    }
    ProgramWindowScope(const ProgramWindowScope&) = delete;
    ProgramWindowScope& operator=(const ProgramWindowScope&) = delete;

  private:
    // The taskbar reads a window's style when the window is shown.
    void Restyle(LONG_PTR style) {
        const bool visible = IsWindowVisible(owner_) != FALSE;
        if (visible)
            ShowWindow(owner_, SW_HIDE);
        SetWindowLongPtrW(owner_, GWL_EXSTYLE, style);
        if (visible)
            ShowWindow(owner_, SW_SHOWNA);
    }

    HWND owner_;
    LONG_PTR style_ = 0;
};

}  // namespace

INT_PTR WINAPI DialogBoxFromTable(HINSTANCE instance, LPCSTR template_name, HWND owner,
                                  DLGPROC proc, LPARAM init_param) {
    const DialogTemplate* tmpl =
        IS_INTRESOURCE(template_name)
            ? FindProgramTemplate(static_cast<WORD>(reinterpret_cast<ULONG_PTR>(template_name)))
            : nullptr;
    if (!tmpl)
        return ::DialogBoxParamA(instance, template_name, owner, proc, init_param);
    TrackbarClassReady();
    DialogTemplate shown = *tmpl;
    const bool stands_for_program = StandsForNothing(owner);
    if (stands_for_program)
        shown.ex_style |= WS_EX_APPWINDOW;
    const WORD points = DialogFontPoints();
    const std::vector<std::uint16_t> bytes = BuildTemplateBytes(shown, FontOfSize(points));
    const ProgramWindowScope scope(stands_for_program ? owner : nullptr);
    CaptionFitter fitter;
    FittedRun run{proc, init_param, points, &fitter};
    return DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner,
                                   FittingProc, reinterpret_cast<LPARAM>(&run));
}

}  // namespace velmark::win
