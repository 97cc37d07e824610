// The editor's names as the system's own screen-reader interface reports
// them: the editor dialog, made by the system's dialog manager, annotated by
// the editor, read back the way a screen reader reads a control.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/accessible_names.h"
#include "platform/dialog_template.h"
#include "platform/win32.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark::test {
namespace {

std::function<void(HWND)>& Check() {
    static std::function<void(HWND)> check;
    return check;
}

// Names the controls as the editor does when its dialog opens, then runs the
// check once the dialog is up and the names are given (they come when the
// dialog first waits, before this later timer), then takes the names back
// and ends.
constexpr UINT_PTR kCheckTimer = 100;

INT_PTR CALLBACK NamingProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        NameEditorControls(dialog);
        SetTimer(dialog, kCheckTimer, 200, nullptr);
        return TRUE;
    }
    if (message == WM_TIMER && wparam == kCheckTimer) {
        KillTimer(dialog, kCheckTimer);
        Check()(dialog);
        EndDialog(dialog, 1);
        return TRUE;
    }
    if (message == WM_DESTROY)
        ForgetEditorControlNames(dialog);
    return FALSE;
}

// IAccessible's identifier, spelled out: the system's libraries define the
// symbol twice over (oleacc and uuid), and this test needs both.
constexpr IID kIAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// The control's name as a screen reader gets it, in UTF-8; "" when none.
std::string AccessibleName(HWND control) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kIAccessible,
                                          reinterpret_cast<void**>(&accessible))))
        return "";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string utf8;
    if (SUCCEEDED(accessible->get_accName(self, &name)) && name) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, name, -1, nullptr, 0, nullptr, nullptr);
        utf8.resize(size > 0 ? size - 1 : 0);
        WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8.data(), size, nullptr, nullptr);
        SysFreeString(name);
    }
    accessible->Release();
    return utf8;
}

// What the system's annotation service answers when asked to name a
// control: S_OK where it keeps names, an error where it has none to offer.
HRESULT ServiceAnswer(HWND control) {
    IAccPropServices* services = nullptr;
    HRESULT result = CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IAccPropServices, reinterpret_cast<void**>(&services));
    if (SUCCEEDED(result)) {
        result = services->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                          PROPID_ACC_NAME, L"probe");
        const MSAAPROPID name = PROPID_ACC_NAME;
        services->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
        services->Release();
    }
    return result;
}

TEST(Annotation, EveryNamedControlGoesByTheEditorsName) {
    win::UseDialogTemplates(resources::AllDialogTemplates());
    InitCommonControls();
    int checked = 0;
    HRESULT answer = S_OK;
    Check() = [&](HWND dialog) {
        // Wine's annotation service answers E_NOTIMPL and its screen-reader
        // interface goes on naming by labels: nothing to check there.
        answer = ServiceAnswer(GetDlgItem(dialog, ids::kTypeCombo));
        if (answer == E_NOTIMPL)
            return;
        for (const ControlName& named : EditorControlNames()) {
            SCOPED_TRACE(named.name);
            EXPECT_EQ(AccessibleName(GetDlgItem(dialog, named.control)), named.name);
            ++checked;
        }
    };
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids::kEditorDialog),
                              nullptr, NamingProc, 0),
              1);
    if (answer == E_NOTIMPL)
        GTEST_SKIP() << "this system's annotation service does not keep names (E_NOTIMPL)";
    EXPECT_EQ(answer, S_OK);
    EXPECT_EQ(checked, static_cast<int>(EditorControlNames().size()));
}

}  // namespace
}  // namespace velmark::test
