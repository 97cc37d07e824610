// What the form stores into the document and shows from it, through the
// real controls of the editor dialog.
#include <cstring>
#include <memory>
#include <random>

#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using FormBindingTest = EditorTest;

CommandRecord& Row(int pattern, int row) {
    return TheDocument().patterns[pattern].rows[row];
}
OperatingConditions& Conditions(int pattern) {
    return TheDocument().patterns[pattern].conditions;
}

TEST_F(FormBindingTest, TypedRowValuesAreStoredInTheirFieldWidths) {
    struct Case {
        int control;
        const char* typed;
        int stored;
        const char* shown_again;
    };
    const Case cases[] = {
        {ids::kParam0, "40000", -25536, "-25536"},
        {ids::kParam1, "-32768", -32768, "-32768"},
        {ids::kParam2, "65537", 1, "1"},
        {ids::kParam3, "x12", 0, "0"},
        {ids::kParam4, "-1", -1, "-1"},
        {ids::kExtraValue, "300", 44, "44"},
        {ids::kExtraValue, "abc", 0, "0"},
        {ids::kExtraValue, "255", 255, "255"},
    };
    auto stored = [](int control) -> int {
        const CommandRecord& row = Row(4, 2);
        switch (control) {
            case ids::kParam0:
                return row.params[0];
            case ids::kParam1:
                return row.params[1];
            case ids::kParam2:
                return row.params[2];
            case ids::kParam3:
                return row.params[3];
            case ids::kParam4:
                return row.params[4];
            default:
                return row.extra_value;
        }
    };
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 4);
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.typed);
                      ClickListRow(dialog, ids::kCommandList, 2);
                      TypeInto(dialog, c.control, c.typed);
                      ClickListRow(dialog, ids::kCommandList, 3);  // stores row 2
                      EXPECT_EQ(stored(c.control), c.stored);
                      ClickListRow(dialog, ids::kCommandList, 2);
                      EXPECT_EQ(ControlText(dialog, c.control), c.shown_again);
                  }
              }),
              1);
}

TEST_F(FormBindingTest, CheckBoxesRebuildTheFlagWord) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 1);
                  Row(1, 6).flags = 0x00000040 | FLAG_END;  // an unknown bit, and End
                  ClickListRow(dialog, ids::kCommandList, 6);
                  EXPECT_TRUE(IsChecked(dialog, ids::kFlagEnd));
                  SetCheck(dialog, ids::kFlagEnd, false);
                  SetCheck(dialog, ids::kFlagHoldButton, true);
                  SetCheck(dialog, ids::kFlagExtraCommand, true);
                  SetCheck(dialog, ids::kFlagEndCloserToEnemy, true);
                  ClickListRow(dialog, ids::kCommandList, 7);
                  EXPECT_EQ(Row(1, 6).flags,
                            FLAG_HOLD_BUTTON | FLAG_EXTRA_COMMAND | FLAG_END_CLOSER_TO_ENEMY);
              }),
              1);
}

// A row the controls cannot show faithfully: what survives a show and a
// store, and what the store rewrites.
TEST_F(FormBindingTest, ShowingAndStoringARowKeepsWhatHasNoControl) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  CommandRecord& row = Row(6, 1);
                  std::mt19937 rng(7);
                  auto* bytes = reinterpret_cast<unsigned char*>(&row);
                  for (std::size_t i = 0; i < sizeof row; ++i) {
                      bytes[i] = static_cast<unsigned char>(rng());
                  }
                  row.type = 25;  // no entry in the Type table
                  row.dpad = 3;
                  row.flags = 0x00000040 | FLAG_HIT_IMMEDIATELY_AFTER;
                  const CommandRecord before = row;

                  ClickListRow(dialog, ids::kPatternList, 6);
                  ClickListRow(dialog, ids::kCommandList, 1);
                  EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), -1);
                  EXPECT_EQ(ControlText(dialog, ids::kTypeCombo), "");
                  EXPECT_EQ(ComboSelection(dialog, ids::kDpadCombo), 3);
                  EXPECT_EQ(ControlText(dialog, ids::kParam2), std::to_string(before.params[2]));
                  ClickListRow(dialog, ids::kCommandList, 2);  // stores row 1

                  EXPECT_EQ(row.type, 255);
                  EXPECT_EQ(row.dpad, 3);
                  EXPECT_EQ(row.flags, FLAG_HIT_IMMEDIATELY_AFTER);
                  EXPECT_EQ(row.extra_value, before.extra_value);
                  EXPECT_EQ(std::memcmp(row.params, before.params, sizeof row.params), 0);
                  EXPECT_EQ(row.reserved_1, before.reserved_1);
                  EXPECT_EQ(std::memcmp(row.reserved_22, before.reserved_22, 2), 0);
                  EXPECT_EQ(std::memcmp(row.reserved_28, before.reserved_28, 4), 0);
                  EXPECT_EQ(std::memcmp(row.reserved_34, before.reserved_34, 10), 0);
              }),
              1);
}

TEST_F(FormBindingTest, ConditionsOutsideTheirControlsComeBackAsTheControlsRead) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  OperatingConditions& conditions = Conditions(8);
                  for (int word = 0; word < kConditionWordCount; ++word) {
                      SetConditionWord(conditions, word, 1000 + word);  // reserved words too
                  }
                  conditions.frequency = 150;
                  conditions.weight = 40;
                  conditions.y_axis_ref = 5;
                  conditions.comflg_use = 0;
                  conditions.opp_status_2 = 9;  // no such entry
                  conditions.gauge_status = 4;
                  conditions.animation_type = 1;
                  const OperatingConditions before = conditions;

                  ClickListRow(dialog, ids::kPatternList, 8);
                  EXPECT_EQ(ControlText(dialog, ids::kFrequencyValue), "150");
                  EXPECT_EQ(TrackbarPosition(dialog, ids::kFrequencyTrackbar), 100);
                  EXPECT_EQ(ControlText(dialog, ids::kWeightValue), "40");
                  EXPECT_EQ(TrackbarPosition(dialog, ids::kWeightTrackbar), 40);
                  EXPECT_TRUE(IsChecked(dialog, ids::kYAxisRef));
                  EXPECT_FALSE(IsChecked(dialog, ids::kComflgUse));
                  EXPECT_EQ(ComboSelection(dialog, ids::kOppStatus2Combo), -1);
                  EXPECT_EQ(ComboSelection(dialog, ids::kGaugeStatusCombo), 4);
                  EXPECT_EQ(ControlText(dialog, ids::kAtComLevel), "1020");
                  TypeInto(dialog, ids::kRangeMin, "letters");
                  TypeInto(dialog, ids::kYMax, "-70000");
                  ClickListRow(dialog, ids::kPatternList, 9);  // stores pattern 8

                  EXPECT_EQ(conditions.frequency, 100);
                  EXPECT_EQ(conditions.weight, 40);
                  EXPECT_EQ(conditions.y_axis_ref, 1);
                  EXPECT_EQ(conditions.opp_status_2, -1);
                  EXPECT_EQ(conditions.gauge_status, 4);
                  EXPECT_EQ(conditions.range_min, 0);
                  EXPECT_EQ(conditions.y_max, -70000);
                  EXPECT_EQ(conditions.range_max, before.range_max);
                  EXPECT_EQ(conditions.at_com_level, before.at_com_level);
                  for (int word : {15, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32}) {
                      EXPECT_EQ(GetConditionWord(conditions, word), 1000 + word) << word;
                  }
              }),
              1);
}

// Values a loaded file may hold that the form cannot show: each comes back
// as what its control reads. A trackbar word takes the trackbar's position,
// never the number its box still shows.
TEST_F(FormBindingTest, LoadedValuesWithoutAControlStateAreNormalisedWhenStored) {
    auto file = std::make_unique<PatternFile>();
    file->guard_percent = 150;
    file->patterns[2].conditions.weight = -5;
    file->patterns[3].conditions.weight = 250;
    file->patterns[4].rows[0].dpad = 9;  // one past the list
    file->patterns[4].rows[1].dpad = 200;
    const auto image = ImageOf(*file);
    WriteBytes(Path("odd.cpf"), image.data(), image.size());

    EXPECT_EQ(
        RunEditor([&](HWND dialog) {
            ChooseInNextFileDialog(Path("odd.cpf"));
            ClickButton(dialog, ids::kLoad);
            ASSERT_EQ(TheDocument().guard_percent, 150u);
            EXPECT_EQ(ControlText(dialog, ids::kGuardValue), "150");
            EXPECT_EQ(TrackbarPosition(dialog, ids::kGuardTrackbar), 100);
            // Any trackbar movement stores the guard.
            PressKey(dialog, ids::kFrequencyTrackbar, Qt::Key_Right);
            EXPECT_EQ(TheDocument().guard_percent, 100u);
            EXPECT_EQ(ControlText(dialog, ids::kGuardValue), "100");

            struct Weight {
                int pattern;
                const char* box;
                int position;
                int stored;
            };
            for (const Weight w : {Weight{2, "4294967291", 0, 0}, Weight{3, "250", 100, 100}}) {
                SCOPED_TRACE(w.pattern);
                ClickListRow(dialog, ids::kPatternList, w.pattern);
                EXPECT_EQ(ControlText(dialog, ids::kWeightValue), w.box);
                EXPECT_EQ(TrackbarPosition(dialog, ids::kWeightTrackbar), w.position);
                ClickListRow(dialog, ids::kPatternList, 10);  // stores the pattern
                EXPECT_EQ(Conditions(w.pattern).weight, w.stored);
            }

            ClickListRow(dialog, ids::kPatternList, 4);
            for (int row : {0, 1}) {
                SCOPED_TRACE(row);
                ClickListRow(dialog, ids::kCommandList, row);
                EXPECT_EQ(ComboSelection(dialog, ids::kDpadCombo), -1);
                EXPECT_EQ(ControlText(dialog, ids::kDpadCombo), "");
                ClickListRow(dialog, ids::kCommandList, 5);  // stores the row
                EXPECT_EQ(Row(4, row).dpad, 255);
            }
        }),
        1);
}

TEST_F(FormBindingTest, TrackbarMovementStoresConditionsAndGuardButNotTheRow) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 2);
                  ClickListRow(dialog, ids::kCommandList, 3);
                  TypeInto(dialog, ids::kParam0, "123");
                  TypeInto(dialog, ids::kRangeMin, "77");
                  SetCheck(dialog, ids::kAttackJudgement, true);

                  DragTrackbar(dialog, ids::kFrequencyTrackbar, 37);
                  EXPECT_EQ(Conditions(2).frequency, 37);
                  EXPECT_EQ(ControlText(dialog, ids::kFrequencyValue), "37");
                  EXPECT_EQ(Conditions(2).range_min, 77);
                  EXPECT_EQ(Conditions(2).attack_judgement, 1);
                  EXPECT_EQ(Row(2, 3).params[0], 0);
                  EXPECT_EQ(ControlText(dialog, ids::kParam0), "123");  // still only in the form

                  PressKey(dialog, ids::kFrequencyTrackbar, Qt::Key_Right);
                  EXPECT_EQ(Conditions(2).frequency, 38);
                  EXPECT_EQ(ControlText(dialog, ids::kFrequencyValue), "38");

                  DragTrackbar(dialog, ids::kWeightTrackbar, 100);
                  EXPECT_EQ(Conditions(2).weight, 100);
                  EXPECT_EQ(ControlText(dialog, ids::kWeightValue), "100");

                  PressKey(dialog, ids::kGuardTrackbar, Qt::Key_PageDown);
                  const int guard = TrackbarPosition(dialog, ids::kGuardTrackbar);
                  EXPECT_GT(guard, 0);
                  EXPECT_EQ(TheDocument().guard_percent, static_cast<std::uint32_t>(guard));
                  EXPECT_EQ(ControlText(dialog, ids::kGuardValue), std::to_string(guard));
                  EXPECT_EQ(Row(2, 3).params[0], 0);
              }),
              1);
}

// A horizontal-scroll notification that names no control still runs the
// stores and shows around the trackbar step.
TEST_F(FormBindingTest, ScrollFromNoControlStillStoresConditionsAndGuard) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 5);
                  TypeInto(dialog, ids::kComflgValue, "-9");
                  TheDocument().guard_percent = 60;
                  SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 0), 0);
                  EXPECT_EQ(Conditions(5).comflg_value, -9);
                  // The guard came from the trackbar, which still stood at 0.
                  EXPECT_EQ(TheDocument().guard_percent, 0u);
                  EXPECT_EQ(ControlText(dialog, ids::kGuardValue), "0");
              }),
              1);
}

}  // namespace
}  // namespace velmark::test
