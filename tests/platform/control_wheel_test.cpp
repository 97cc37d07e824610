// The wheel over the two controls that take it (combo box and trackbar):
// one table, since both follow the same rule of the keyboard.

#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

// A combo box or a trackbar moves with the wheel only while it has the
// keyboard, and tells its parent then as for a key; under a pointer that
// only passes it stays as it is and says nothing.
TEST_F(ControlsTest, WheelMovesOnlyTheComboBoxOrTrackbarThatHasTheKeyboard) {
    struct Case {
        int id;
        UINT position_message;
        UINT notification;  // WM_COMMAND's CBN_SELCHANGE, or WM_HSCROLL
    };
    const Case cases[] = {
        {ids::kTypeCombo, CB_GETCURSEL, WM_COMMAND},
        {ids::kWeightTrackbar, TBM_GETPOS, WM_HSCROLL},
    };
    InEditor([&](HWND dialog) {
        FillCombo(dialog, ids::kTypeCombo);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            Send(dialog, c.id, c.id == ids::kTypeCombo ? CB_SETCURSEL : TBM_SETPOS, 1, 1);
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            recorder_.Clear();
            testing::TurnWheelOver(GetDlgItem(dialog, c.id), -1);
            testing::TurnWheelOver(GetDlgItem(dialog, c.id), 1);
            EXPECT_EQ(Send(dialog, c.id, c.position_message), 1);
            EXPECT_TRUE(recorder_.Of(c.notification).empty());

            SetFocus(GetDlgItem(dialog, c.id));
            testing::TurnWheelOver(GetDlgItem(dialog, c.id), -1);
            EXPECT_EQ(Send(dialog, c.id, c.position_message), 2);
            EXPECT_FALSE(recorder_.Of(c.notification).empty());
        }
    });
}

}  // namespace
}  // namespace velmark::test
