// Which turns of the wheel the editor takes away from a control: those of a
// combo box or a trackbar that does not have the keyboard, and no others.
#include "editor/wheel_filter.h"

#include <gtest/gtest.h>

#include "resources/control_ids.h"

namespace velmark::test {
namespace {

TEST(WheelFilter, TakesTheWheelOnlyFromAComboBoxOrTrackbarWithoutTheKeyboard) {
    struct Case {
        UINT message;
        int control;
        bool has_keyboard;
        bool taken;
    };
    const Case cases[] = {
        {WM_MOUSEWHEEL, ids::kTypeCombo, false, true},
        {WM_MOUSEWHEEL, ids::kTypeCombo, true, false},
        {WM_MOUSEWHEEL, ids::kGaugeStatusCombo, false, true},
        {WM_MOUSEWHEEL, ids::kWeightTrackbar, false, true},
        {WM_MOUSEWHEEL, ids::kWeightTrackbar, true, false},
        {WM_MOUSEWHEEL, ids::kGuardTrackbar, false, true},
        // The lists scroll under the pointer; a number box takes no wheel.
        {WM_MOUSEWHEEL, ids::kCommandList, false, false},
        {WM_MOUSEWHEEL, ids::kPatternList, false, false},
        {WM_MOUSEWHEEL, ids::kRangeMin, false, false},
        {WM_MOUSEWHEEL, ids::kWeightValue, false, false},
        // Other input to the same control is its own.
        {WM_KEYDOWN, ids::kTypeCombo, false, false},
        {WM_LBUTTONDOWN, ids::kWeightTrackbar, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.message << " " << c.control << " " << c.has_keyboard);
        EXPECT_EQ(IsStrayWheel(c.message, c.control, c.has_keyboard), c.taken);
    }
}

}  // namespace
}  // namespace velmark::test
