// An edit box of our templates, made by the system's dialog manager, with a
// number wider than the box: drawn cut (with an ellipsis) only while it
// lacks the keyboard, and read back whole either way.
#include "platform/windows/cut_text.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/windows/dialog_box.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark::win {
namespace {

std::function<void(HWND)>& Check() {
    static std::function<void(HWND)> check;
    return check;
}

INT_PTR CALLBACK CheckingProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        PostMessageW(dialog, WM_APP, 0, 0);
        return TRUE;
    }
    if (message == WM_APP) {
        Check()(dialog);
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

TEST(CutText, NumberWiderThanItsBoxIsDrawnCutOnlyWithoutTheKeyboard) {
    UseDialogTemplates(resources::AllDialogTemplates());
    struct Case {
        int id;
        int value;
    };
    const Case cases[] = {
        {ids::kParam0, -20547},
        {ids::kRangeMin, 46183},
        {ids::kAtComLevel, 16820},
        {ids::kRangeMax, -2147483647},
    };
    int checked = 0;
    Check() = [&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            const HWND box = GetDlgItem(dialog, c.id);
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            SetDlgItemInt(dialog, c.id, static_cast<UINT>(c.value), TRUE);
            EXPECT_TRUE(ShowsTextCut(box));
            BOOL translated = FALSE;
            EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, c.id, &translated, TRUE)), c.value);
            EXPECT_TRUE(translated);
            UpdateWindow(box);  // the cut drawing runs without harm

            SetFocus(box);
            EXPECT_FALSE(ShowsTextCut(box));
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            EXPECT_TRUE(ShowsTextCut(box));
            SetDlgItemInt(dialog, c.id, 7, TRUE);
            EXPECT_FALSE(ShowsTextCut(box));
            ++checked;
        }
    };
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids::kEditorDialog),
                              nullptr, CheckingProc, 0),
              1);
    EXPECT_EQ(checked, 4);
}

}  // namespace
}  // namespace velmark::win
