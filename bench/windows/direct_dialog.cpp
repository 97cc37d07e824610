// direct_dialog.exe: the floor of velmark.exe's start-up on Windows. The
// editor's dialog from the same template at the same font, made by the
// system's dialog manager and filled as the editor fills it at start (both
// lists, every choice box, the trackbars' ranges), with nothing of the
// editor between: no history, no recovery, no fitting of captions, no
// screen-reader names. Escape ends it.
// <windows.h> first: the controls' header builds on its types.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <vector>

#include "document/labels.h"
#include "document/pattern_file.h"
#include "editor/form_binding.h"
#include "platform/windows/dialog_box.h"
#include "platform/windows/template_bytes.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"
#include "resources/program_title.h"

namespace {

using namespace velmark;

PatternFile g_file;

void AddString(HWND dialog, int control, UINT message, const char* text) {
    SendDlgItemMessageA(dialog, control, message, 0, reinterpret_cast<LPARAM>(text));
}

void Fill(HWND dialog) {
    LabelBuffer label;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        FormatPatternLabel(label, pattern, g_file.names[pattern]);
        AddString(dialog, ids::kPatternList, LB_ADDSTRING, label.data());
    }
    SendDlgItemMessageA(dialog, ids::kPatternList, LB_SETCURSEL, 0, 0);
    for (int row = 0; row < kRowCount; ++row) {
        FormatCommandLabel(label, row, g_file.patterns[0].rows[row]);
        AddString(dialog, ids::kCommandList, LB_ADDSTRING, label.data());
    }
    SendDlgItemMessageA(dialog, ids::kCommandList, LB_SETCURSEL, 0, 0);
    for (const ChoiceComboBinding& combo : ChoiceCombos) {
        for (int i = 0; i < combo.table->count; ++i)
            AddString(dialog, combo.control, CB_ADDSTRING, combo.table->entries[i]);
        SendDlgItemMessageA(dialog, combo.control, CB_SETCURSEL, 0, 0);
    }
    for (const TrackbarPair& pair : TrackbarPairs) {
        if (pair.set_range)
            SendDlgItemMessageA(dialog, pair.trackbar, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    }
}

INT_PTR CALLBACK DirectProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetWindowTextA(dialog, kProgramTitle);
            Fill(dialog);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDCANCEL)
                EndDialog(dialog, 0);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    using namespace velmark;
    for (const win::DialogTemplate* tmpl : resources::AllDialogTemplates()) {
        if (tmpl->id != ids::kEditorDialog)
            continue;
        const win::TemplateFont font{
            std::u16string(reinterpret_cast<const char16_t*>(win::kDialogFontFace)),
            win::kFullDialogFontPoints};
        const std::vector<std::uint16_t> bytes = win::BuildTemplateBytes(*tmpl, font);
        return static_cast<int>(DialogBoxIndirectParamW(
            instance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), nullptr, DirectProc, 0));
    }
    return 1;
}
