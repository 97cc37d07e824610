// Dialogs from the template table on Windows: the font of the run, the
// trackbar class, and the modal run through the system's dialog manager.
//
// Index
//   [SECTION] Dialog font
//   [SECTION] Modal run
#include "platform/windows/dialog_box.h"

#include <commctrl.h>

#include <utility>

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

// The program's procedure of each dialog from the table, as a property of
// the dialog, and that of the next dialog to be made until it has its own.
constexpr wchar_t kProgramProc[] = L"velmark.program_proc";
thread_local DLGPROC t_next_proc = nullptr;

// Stands before the program's procedure: gives the edit boxes their drawing
// of a cut text first, then passes every message on unchanged.
INT_PTR CALLBACK TableDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto proc = reinterpret_cast<DLGPROC>(GetPropW(dialog, kProgramProc));
    if (!proc && t_next_proc) {
        proc = t_next_proc;
        SetPropW(dialog, kProgramProc, reinterpret_cast<HANDLE>(proc));
    }
    if (message == WM_INITDIALOG)
        ShowCutTextIn(dialog);
    const INT_PTR result = proc ? proc(dialog, message, wparam, lparam) : FALSE;
    if (message == WM_NCDESTROY)
        RemovePropW(dialog, kProgramProc);
    return result;
}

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
    const std::vector<std::uint16_t> bytes =
        BuildTemplateBytes(*tmpl, FontOfSize(DialogFontPoints()));
    const DLGPROC outer = std::exchange(t_next_proc, proc);
    const INT_PTR result =
        DialogBoxIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), owner,
                                TableDialogProc, init_param);
    t_next_proc = outer;
    return result;
}

}  // namespace velmark::win
