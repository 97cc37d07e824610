// Buttons and check boxes: clicks and Space notify, a check box toggles
// itself.
#include <QtTest/QTest>
#include <vector>

#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

TEST_F(ControlsTest, ButtonsNotifyClicksAndSpaceAndCheckBoxesToggleThemselves) {
    InEditor([&](HWND dialog) {
        // Three ways in: a mouse click, Space from the keyboard, and a click on a check box. Each
        // must give BN_CLICKED, in that order, and the check box checks itself.
        QTest::mouseClick(Control(dialog, ids::kSave), Qt::LeftButton);
        QTest::keyClick(Control(dialog, ids::kLoad), Qt::Key_Space);
        QTest::mouseClick(Control(dialog, ids::kFlagEnd), Qt::LeftButton);
        EXPECT_EQ(recorder_.Commands(BN_CLICKED),
                  (std::vector<int>{ids::kSave, ids::kLoad, ids::kFlagEnd}));
        EXPECT_EQ(IsDlgButtonChecked(dialog, ids::kFlagEnd), BST_CHECKED);

        // After Clear, states set by the program must still change, but they must send nothing at
        // all to the recorder, not even BN_CLICKED.
        recorder_.Clear();
        CheckDlgButton(dialog, ids::kFlagEnd, BST_UNCHECKED);
        CheckDlgButton(dialog, ids::kYAxisRef, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, ids::kFlagEnd), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, ids::kYAxisRef), BST_CHECKED);
        EXPECT_TRUE(recorder_.messages.empty());
    });
}

}  // namespace
}  // namespace velmark::test
