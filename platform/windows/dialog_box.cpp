// Dialogs from the template table on Windows: the font of the run, the
// trackbar class, and the modal run through the system's dialog manager.
//
// Index
//   [SECTION] Dialog font
//   [SECTION] Modal run
#include "platform/windows/dialog_box.h"

#include <commctrl.h>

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

INT_PTR CALLBACK MeasuringProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// The outer size of a dialog of that template's frame (no controls) at that
// font, as the dialog manager makes it: units from the font, the frame and
// title bar around the client area. An empty size when it can't be made.
SIZE WindowSizeAt(const DialogTemplate& tmpl, WORD points) {
    DialogTemplate frame = tmpl;
    frame.items = {};
    const std::vector<std::uint16_t> bytes = BuildTemplateBytes(frame, FontOfSize(points));
    const HWND dialog = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                                   nullptr, MeasuringProc, 0);
    if (!dialog)
        return SIZE{};
    RECT r{};
    GetWindowRect(dialog, &r);
    DestroyWindow(dialog);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

WORD DialogFontPointsFor(const RECT& work_area) {
    const DialogTemplate* largest = LargestTemplate();
    if (!largest)
        return kSmallestDialogFontPoints;
    const LONG room_x = work_area.right - work_area.left;
    const LONG room_y = work_area.bottom - work_area.top;
    for (WORD points = kFullDialogFontPoints; points > kSmallestDialogFontPoints; --points) {
        const SIZE need = WindowSizeAt(*largest, points);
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
    const std::vector<std::uint16_t> bytes =
        BuildTemplateBytes(shown, FontOfSize(DialogFontPoints()));
    const ProgramWindowScope scope(stands_for_program ? owner : nullptr);
    return DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner,
                                   proc, init_param);
}

}  // namespace velmark::win
