// The trackbar: drags and keys as the scroll codes its parent hears, and its
// range.
#include <QSlider>
#include <QtTest/QTest>
#include <vector>

#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

// Keeps only the low word of each recorded WM_HSCROLL's wparam, in the order received, which is
// the TB_ scroll code. The high word, which carries the position, is dropped, so a comparison
// checks only the sequence of codes.
std::vector<WORD> ScrollCodes(const Recorder& recorder) {
    std::vector<WORD> codes;
    for (const Received& r : recorder.Of(WM_HSCROLL))
        codes.push_back(LOWORD(r.wparam));
    return codes;
}

// Presses on the thumb's centre, makes one move a third of the slider's width to the right, and
// releases at that same point. Exactly one TB_THUMBTRACK is expected for the single move, then
// TB_THUMBPOSITION on release, then TB_ENDTRACK.
TEST_F(ControlsTest, TrackbarDragReportsTrackingWithTheNewPositionThenReleaseAndEnd) {
    InEditor([&](HWND dialog) {
        auto* slider = static_cast<QSlider*>(Control(dialog, ids::kFrequencyTrackbar));
        const QPoint grip =
            testing::TrackbarThumb(GetDlgItem(dialog, ids::kFrequencyTrackbar)).center();
        QTest::mousePress(slider, Qt::LeftButton, {}, grip);
        QTest::mouseMove(slider, grip + QPoint(slider->width() / 3, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, grip + QPoint(slider->width() / 3, 0));

        const auto scrolls = recorder_.Of(WM_HSCROLL);
        ASSERT_EQ(ScrollCodes(recorder_),
                  (std::vector<WORD>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
        const LRESULT position = Send(dialog, ids::kFrequencyTrackbar, TBM_GETPOS);
        EXPECT_GT(position, 20);
        EXPECT_LT(position, 50);
        // The position is in place when the parent hears of it, and in the high word.
        EXPECT_EQ(scrolls[0].position, position);
        EXPECT_EQ(HIWORD(scrolls[0].wparam), position);
        EXPECT_EQ(HIWORD(scrolls[1].wparam), position);
        EXPECT_EQ(scrolls[0].lparam,
                  reinterpret_cast<LPARAM>(GetDlgItem(dialog, ids::kFrequencyTrackbar)));
    });
}

// Line keys step by 1, page keys by 20 (50 goes to 30 or 70), and Home and End go to the default
// range's ends, 0 and 100. Left and Up both give TB_LINEUP.
TEST_F(ControlsTest, TrackbarKeysSendTheirCodesAfterMovingThenEndTrack) {
    struct Case {
        Qt::Key key;
        WORD code;
        LRESULT position;  // from 50
    };
    const Case cases[] = {
        {Qt::Key_Left, TB_LINEUP, 49},    {Qt::Key_Up, TB_LINEUP, 49},
        {Qt::Key_Right, TB_LINEDOWN, 51}, {Qt::Key_Down, TB_LINEDOWN, 51},
        {Qt::Key_PageUp, TB_PAGEUP, 30},  {Qt::Key_PageDown, TB_PAGEDOWN, 70},
        {Qt::Key_Home, TB_TOP, 0},        {Qt::Key_End, TB_BOTTOM, 100},
    };
    InEditor([&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            Send(dialog, ids::kWeightTrackbar, TBM_SETPOS, TRUE, 50);
            // Cleared after the reset so that only the key's own messages are checked.
            recorder_.Clear();
            QTest::keyClick(Control(dialog, ids::kWeightTrackbar), c.key);
            EXPECT_EQ(ScrollCodes(recorder_), (std::vector<WORD>{c.code, TB_ENDTRACK}));
            ASSERT_FALSE(recorder_.messages.empty());
            // The first recorded message already sees the moved value, for example 49 after Left,
            // so the control moves before it tells its parent.
            EXPECT_EQ(recorder_.messages[0].position, c.position);
        }
    });
}

// MAKELONG packs the minimum in the low word and the maximum in the high word. Shrinking the range
// to 10..40 pulls the current 100 down to 40, and setting 3 then clamps it up to 10. None of these
// program changes produces a WM_HSCROLL.
TEST_F(ControlsTest, TrackbarRangeDefaultsAndClamps) {
    InEditor([&](HWND dialog) {
        const int id = ids::kWeightTrackbar;
        EXPECT_EQ(Send(dialog, id, TBM_GETRANGEMIN), 0);
        EXPECT_EQ(Send(dialog, id, TBM_GETRANGEMAX), 100);
        Send(dialog, id, TBM_SETPOS, TRUE, 150);
        EXPECT_EQ(Send(dialog, id, TBM_GETPOS), 100);
        Send(dialog, id, TBM_SETRANGE, FALSE, MAKELONG(10, 40));
        EXPECT_EQ(Send(dialog, id, TBM_GETPOS), 40);
        Send(dialog, id, TBM_SETPOS, TRUE, 3);
        EXPECT_EQ(Send(dialog, id, TBM_GETPOS), 10);
        EXPECT_TRUE(recorder_.Of(WM_HSCROLL).empty());
    });
}

}  // namespace
}  // namespace velmark::test
