// The pattern list, the command list and the status label of the real
// editor dialog.
#include <QListWidget>

#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using ListViewsTest = EditorTest;

TEST_F(ListViewsTest, FirstStateShowsAClearedDocumentAtPatternZeroRowZero) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  char caption[64] = {};
                  GetWindowTextA(dialog, caption, sizeof caption);
                  EXPECT_STREQ(caption, "Velmark English");
                  ASSERT_EQ(ListCount(dialog, ids::kPatternList), 100);
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 0), "000 : ");
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 99), "099 : ");
                  EXPECT_EQ(ListSelection(dialog, ids::kPatternList), 0);
                  ASSERT_EQ(ListCount(dialog, ids::kCommandList), 40);
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 0), "00 : Do Nothing");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 39), "39 : Do Nothing");
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);
                  EXPECT_EQ(ControlText(dialog, ids::kStatusLabel), "EDIT     0- 0");
                  for (int combo : {ids::kTypeCombo, ids::kDpadCombo, ids::kGaugeStatusCombo}) {
                      EXPECT_EQ(ComboSelection(dialog, combo), 0) << combo;
                  }
                  EXPECT_EQ(ControlText(dialog, ids::kTypeCombo), "Do Nothing");
                  for (int box : {ids::kParam0, ids::kParam4, ids::kExtraValue, ids::kRangeMin,
                                  ids::kAtComLevel, ids::kFrequencyValue, ids::kWeightValue,
                                  ids::kGuardValue}) {
                      EXPECT_EQ(ControlText(dialog, box), "0") << box;
                  }
                  for (int trackbar :
                       {ids::kFrequencyTrackbar, ids::kWeightTrackbar, ids::kGuardTrackbar}) {
                      EXPECT_EQ(TrackbarPosition(dialog, trackbar), 0) << trackbar;
                  }
                  EXPECT_FALSE(IsChecked(dialog, ids::kFlagEnd));
                  EXPECT_FALSE(IsChecked(dialog, ids::kYAxisRef));
              }),
              1);
}

TEST_F(ListViewsTest, SelectingAPatternShowsItsRowsFromRowZero) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  Pattern& pattern = TheDocument().patterns[12];
                  pattern.rows[0].type = 7;  // "A"
                  pattern.rows[3].type = 16;
                  pattern.rows[3].params[2] = -1;
                  pattern.rows[39].type = 19;
                  ClickListRow(dialog, ids::kPatternList, 3);
                  ClickListRow(dialog, ids::kCommandList, 5);
                  ClickListRow(dialog, ids::kPatternList, 12);
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 0), "00 : A");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 3), "03 : Command -1");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 39), "39 : Other Move");
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);
                  EXPECT_EQ(ListSelection(dialog, ids::kPatternList), 12);
                  EXPECT_EQ(TheEditorState().current_pattern, 12);
                  EXPECT_EQ(TheEditorState().current_row, 0);
                  EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), 7);
              }),
              1);
}

// A new Type relabels the current row at once; a number typed afterwards
// reaches the document with the next selection but not the old row's label.
TEST_F(ListViewsTest, SpecialCommandLabelFollowsTheTypeChoiceAtOnce) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  ClickListRow(dialog, ids::kCommandList, 7);
                  TypeInto(dialog, ids::kParam2, "42");
                  ChooseComboEntry(dialog, ids::kTypeCombo, 16);
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 7), "07 : Command 42");
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 7);
                  TypeInto(dialog, ids::kParam2, "123");
                  TheDocument().patterns[0].rows[8].type = 2;
                  ClickListRow(dialog, ids::kCommandList, 8);
                  EXPECT_EQ(TheDocument().patterns[0].rows[7].params[2], 123);
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 7), "07 : Command 42");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 8), "08 : Bkwd");
                  ClickButton(dialog, ids::kCommandDelete);  // refreshes every changed label
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 7), "07 : Command 123");
              }),
              1);
}

TEST_F(ListViewsTest, RefreshingLabelsRewritesOnlyTheRowsThatChanged) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  TheDocument().patterns[20].rows[38].type = 9;  // "C"
                  TheEditorState().CommandClipboard = CommandRecord{};
                  TheEditorState().CommandClipboard.type = 8;  // "B"
                  ClickListRow(dialog, ids::kPatternList, 20);
                  ClickListRow(dialog, ids::kCommandList, 38);
                  auto* list = qobject_cast<QListWidget*>(Control(dialog, ids::kCommandList));
                  ASSERT_NE(list, nullptr);
                  // A mark on each entry: an entry that is rewritten comes back without it.
                  for (int row = 0; row < 40; ++row) {
                      list->item(row)->setData(Qt::UserRole, row);
                  }

                  ClickButton(dialog, ids::kCommandInsert);
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 38), "38 : B");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 39), "39 : C");
                  for (int row = 0; row < 38; ++row) {
                      EXPECT_EQ(list->item(row)->data(Qt::UserRole), QVariant(row)) << row;
                  }
                  EXPECT_FALSE(list->item(38)->data(Qt::UserRole).isValid());
                  EXPECT_EQ(ListCount(dialog, ids::kCommandList), 40);
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 38);
              }),
              1);
}

TEST_F(ListViewsTest, StatusLabelFollowsTheSelectionAtTheNextTick) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 12);
                  ClickListRow(dialog, ids::kCommandList, 5);
                  EXPECT_EQ(ControlText(dialog, ids::kStatusLabel), "EDIT     0- 0");
                  EXPECT_TRUE(PumpUntil([dialog] {
                      return ControlText(dialog, ids::kStatusLabel) == "EDIT    12- 5";
                  })) << ControlText(dialog, ids::kStatusLabel);
              }),
              1);
}

}  // namespace
}  // namespace velmark::test
