// Which control feeds which field, one control at a time. Round trips of a
// whole row or block of conditions would pass with two controls of the same
// kind swapped; here each control is set alone, the form is stored, and the
// document may differ from a cleared one in that control's field only. The
// reverse: one field set alone is shown, and only that control may differ
// from the form of a cleared document.
//
// The control numbers and table sizes are written out rather than taken
// from the editor's own tables or names, so that a slip there cannot hide
// itself here. The same goes for what a show and a store make of values
// the controls cannot hold, and for the combo boxes' lists.
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

constexpr int kPattern = 3;
constexpr int kRow = 5;

enum class Kind { kNumber, kCheck, kChoice, kTrackbar };

struct Bound {
    const char* caption;
    int control;
    Kind kind;
    int value;                              // typed, ticked (1), chosen or dragged to
    std::function<void(PatternFile&)> set;  // the one field, as the form stores `value`
    int number_box = 0;                     // a trackbar's read-only box
};

CommandRecord& Row(PatternFile& file) {
    return file.patterns[kPattern].rows[kRow];
}
OperatingConditions& Conditions(PatternFile& file) {
    return file.patterns[kPattern].conditions;
}

auto Param(int i, int value) {
    return [i, value](PatternFile& f) { Row(f).params[i] = static_cast<std::int16_t>(value); };
}
auto Flag(std::uint32_t mask) {
    return [mask](PatternFile& f) { Row(f).flags = mask; };
}
auto Word(std::int32_t OperatingConditions::*field, int value) {
    return [field, value](PatternFile& f) { Conditions(f).*field = value; };
}

// Every bound control of the form, with a value that no other control of
// its kind would put into the same field.
std::vector<Bound> BoundControls() {
    using C = OperatingConditions;
    return {
        // The command row.
        {"Type", 1052, Kind::kChoice, 19, [](PatternFile& f) { Row(f).type = 19; }},
        {"D-pad", 1055, Kind::kChoice, 8, [](PatternFile& f) { Row(f).dpad = 8; }},
        {"extra value", 1069, Kind::kNumber, 201, [](PatternFile& f) { Row(f).extra_value = 201; }},
        {"params[0]", 2005, Kind::kNumber, -1201, Param(0, -1201)},
        {"params[1]", 2053, Kind::kNumber, -1202, Param(1, -1202)},
        {"params[2]", 2098, Kind::kNumber, -1203, Param(2, -1203)},
        {"params[3]", 2101, Kind::kNumber, -1204, Param(3, -1204)},
        {"params[4]", 2103, Kind::kNumber, -1205, Param(4, -1205)},
        {"End", 1097, Kind::kCheck, 1, Flag(0x00000001)},
        {"Has not ended", 1054, Kind::kCheck, 1, Flag(0x00000002)},
        {"Hit immediately after", 1099, Kind::kCheck, 1, Flag(0x00000004)},
        {"Guard Offset Balance", 1100, Kind::kCheck, 1, Flag(0x00000008)},
        {"Hold Button", 1118, Kind::kCheck, 1, Flag(0x00000010)},
        {"Extra Command Flags", 1104, Kind::kCheck, 1, Flag(0x80000000)},
        {"End closer to enemy", 1075, Kind::kCheck, 1, Flag(0x00000020)},
        // The conditions, word by word.
        {"range_min", 1057, Kind::kNumber, -70000, Word(&C::range_min, -70000)},
        {"range_max", 1058, Kind::kNumber, -70001, Word(&C::range_max, -70001)},
        {"y_axis_ref", 1115, Kind::kCheck, 1, Word(&C::y_axis_ref, 1)},
        {"y_min", 1066, Kind::kNumber, -70003, Word(&C::y_min, -70003)},
        {"y_max", 1067, Kind::kNumber, -70004, Word(&C::y_max, -70004)},
        {"frequency", 1119, Kind::kTrackbar, 37, Word(&C::frequency, 37), 1073},
        {"COMFLG Use", 1112, Kind::kCheck, 1, Word(&C::comflg_use, 1)},
        {"comflg_value", 1061, Kind::kNumber, -70007, Word(&C::comflg_value, -70007)},
        {"My Status", 1065, Kind::kChoice, 4, Word(&C::my_status, 4)},
        {"Opp. Status 1", 1056, Kind::kChoice, 3, Word(&C::opp_status_1, 3)},
        {"Opp. Status 2", 1062, Kind::kChoice, 2, Word(&C::opp_status_2, 2)},
        {"attack_judgement", 1113, Kind::kCheck, 1, Word(&C::attack_judgement, 1)},
        {"Animation Type", 1114, Kind::kCheck, 1, Word(&C::animation_type, 1)},
        {"Ani", 1063, Kind::kNumber, -70013, Word(&C::animation_ani, -70013)},
        {"Pat", 1064, Kind::kNumber, -70014, Word(&C::animation_pat, -70014)},
        {"My Health", 1068, Kind::kChoice, 5, Word(&C::my_health, 5)},
        {"opponent_in_hitstun", 1117, Kind::kCheck, 1, Word(&C::opponent_in_hitstun, 1)},
        {"Action Type", 1070, Kind::kChoice, 2, Word(&C::action_type, 2)},
        {"frames not to retry", 1071, Kind::kNumber, -70019, Word(&C::no_retry_frames, -70019)},
        {"At COM Level", 1072, Kind::kNumber, -70020, Word(&C::at_com_level, -70020)},
        {"Gauge", 1074, Kind::kChoice, 5, Word(&C::gauge_status, 5)},
        {"weight", 1111, Kind::kTrackbar, 63, Word(&C::weight, 63), 1060},
        // The document's guard.
        {"Guard %", 1116, Kind::kTrackbar, 71, [](PatternFile& f) { f.guard_percent = 71; }, 1043},
    };
}

// What the form shows: every bound control and the trackbars' number boxes.
using FormState = std::map<int, std::string>;

std::string Shown(HWND dialog, int control, Kind kind) {
    switch (kind) {
        case Kind::kNumber:
            return ControlText(dialog, control);
        case Kind::kCheck:
            return IsChecked(dialog, control) ? "checked" : "clear";
        case Kind::kChoice:
            return "entry " + std::to_string(ComboSelection(dialog, control));
        case Kind::kTrackbar:
            return "at " + std::to_string(TrackbarPosition(dialog, control));
    }
    return {};
}

FormState ReadForm(HWND dialog, const std::vector<Bound>& controls) {
    FormState form;
    for (const Bound& b : controls) {
        form[b.control] = Shown(dialog, b.control, b.kind);
        if (b.number_box != 0)
            form[b.number_box] = ControlText(dialog, b.number_box);
    }
    return form;
}

std::string Describe(const FormState& form) {
    std::ostringstream out;
    for (const auto& [control, text] : form)
        out << control << "=" << text << " ";
    return out.str();
}

// The first byte at which two images differ, for the failure message.
std::string FirstDifference(const std::vector<std::uint8_t>& got,
                            const std::vector<std::uint8_t>& expected) {
    for (std::size_t i = 0; i < got.size() && i < expected.size(); ++i) {
        if (got[i] != expected[i]) {
            return "byte " + std::to_string(i) + " is " + std::to_string(got[i]) + ", expected " +
                   std::to_string(expected[i]);
        }
    }
    return "sizes differ";
}

void SetControl(HWND dialog, const Bound& b) {
    switch (b.kind) {
        case Kind::kNumber:
            TypeInto(dialog, b.control, std::to_string(b.value));
            break;
        case Kind::kCheck:
            SetCheck(dialog, b.control, true);
            break;
        case Kind::kChoice:
            ChooseComboEntry(dialog, b.control, b.value);
            break;
        case Kind::kTrackbar:
            DragTrackbar(dialog, b.control, b.value);
            break;
    }
}

void ShowAll(HWND dialog) {
    ShowCommandInForm(dialog);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
}

void StoreAll(HWND dialog) {
    StoreCommandFromForm(dialog);
    StoreConditionsFromForm(dialog);
    StoreGuardFromForm(dialog);
}

using BindingTableTest = EditorTest;

TEST_F(BindingTableTest, EachControlStoresIntoItsOwnFieldAlone) {
    const std::vector<Bound> controls = BoundControls();
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, kPattern);
                  ClickListRow(dialog, ids::kCommandList, kRow);
                  for (const Bound& b : controls) {
                      SCOPED_TRACE(std::string(b.caption) + " (" + std::to_string(b.control) + ")");
                      Clear(TheDocument());
                      ShowAll(dialog);
                      SetControl(dialog, b);
                      StoreAll(dialog);
                      const auto expected = std::make_unique<PatternFile>();
                      b.set(*expected);
                      const auto got = ImageOf(TheDocument());
                      const auto want = ImageOf(*expected);
                      EXPECT_TRUE(got == want) << FirstDifference(got, want);
                  }
              }),
              1);
}

TEST_F(BindingTableTest, EachFieldIsShownInItsOwnControlAlone) {
    const std::vector<Bound> controls = BoundControls();
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, kPattern);
                  ClickListRow(dialog, ids::kCommandList, kRow);
                  Clear(TheDocument());
                  ShowAll(dialog);
                  const FormState cleared = ReadForm(dialog, controls);
                  for (const Bound& b : controls) {
                      SCOPED_TRACE(std::string(b.caption) + " (" + std::to_string(b.control) + ")");
                      Clear(TheDocument());
                      b.set(TheDocument());
                      ShowAll(dialog);
                      FormState expected = cleared;
                      switch (b.kind) {
                          case Kind::kNumber:
                              expected[b.control] = std::to_string(b.value);
                              break;
                          case Kind::kCheck:
                              expected[b.control] = "checked";
                              break;
                          case Kind::kChoice:
                              expected[b.control] = "entry " + std::to_string(b.value);
                              break;
                          case Kind::kTrackbar:
                              expected[b.control] = "at " + std::to_string(b.value);
                              expected[b.number_box] = std::to_string(b.value);
                              break;
                      }
                      const FormState shown = ReadForm(dialog, controls);
                      EXPECT_TRUE(shown == expected) << "shown:    " << Describe(shown)
                                                     << "\nexpected: " << Describe(expected);
                  }
              }),
              1);
}

// Any row, block of conditions and guard, shown and stored again, comes
// back as the controls read it: codes without an entry as -1 (255 in a
// byte), unknown flag bits cleared, check words as 1 or 0, trackbar words
// inside 0..100, and every other byte as it was.
std::int32_t Mixed(std::mt19937& rng) {
    switch (rng() % 4) {
        case 0:
            return static_cast<std::int32_t>(rng());
        case 1:
            return static_cast<std::int32_t>(rng() % 130) - 10;  // around 0..100
        default:
            return static_cast<std::int32_t>(rng() % 12) - 2;  // around the small codes
    }
}

std::int32_t Listed(std::int32_t code, int count) {
    return code >= 0 && code < count ? code : -1;
}

std::int32_t OnTrackbar(std::int32_t word) {
    return std::clamp(word, 0, 100);
}

TEST_F(BindingTableTest, AnyRecordComesBackAsTheControlsReadIt) {
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, kPattern);
                  ClickListRow(dialog, ids::kCommandList, kRow);
                  for (unsigned seed = 1; seed <= 60; ++seed) {
                      SCOPED_TRACE(seed);
                      std::mt19937 rng(seed);
                      PatternFile& file = TheDocument();
                      Clear(file);
                      CommandRecord& row = Row(file);
                      FillRandom(row, seed);
                      row.type = static_cast<std::uint8_t>(Mixed(rng));
                      row.dpad = static_cast<std::uint8_t>(Mixed(rng));
                      OperatingConditions& c = Conditions(file);
                      for (int word = 0; word < kConditionWordCount; ++word)
                          SetConditionWord(c, word, Mixed(rng));
                      file.guard_percent = static_cast<std::uint32_t>(Mixed(rng));

                      const auto expected = std::make_unique<PatternFile>(file);
                      CommandRecord& want = Row(*expected);
                      want.type = static_cast<std::uint8_t>(Listed(row.type, 20));
                      want.dpad = static_cast<std::uint8_t>(Listed(row.dpad, 9));
                      want.flags &= 0x8000003Fu;
                      OperatingConditions& w = Conditions(*expected);
                      for (std::int32_t* check : {&w.y_axis_ref, &w.comflg_use, &w.attack_judgement,
                                                  &w.animation_type, &w.opponent_in_hitstun})
                          *check = *check != 0 ? 1 : 0;
                      w.my_status = Listed(w.my_status, 5);
                      w.opp_status_1 = Listed(w.opp_status_1, 5);
                      w.opp_status_2 = Listed(w.opp_status_2, 3);
                      w.my_health = Listed(w.my_health, 6);
                      w.action_type = Listed(w.action_type, 3);
                      w.gauge_status = Listed(w.gauge_status, 6);
                      w.frequency = OnTrackbar(w.frequency);
                      w.weight = OnTrackbar(w.weight);
                      expected->guard_percent = static_cast<std::uint32_t>(
                          OnTrackbar(static_cast<std::int32_t>(expected->guard_percent)));

                      ShowAll(dialog);
                      StoreAll(dialog);
                      const auto got = ImageOf(file);
                      const auto want_image = ImageOf(*expected);
                      ASSERT_TRUE(got == want_image) << FirstDifference(got, want_image);
                  }
              }),
              1);
}

// Each combo box lists its table's names in code order, and a fresh editor
// shows entry 0 in every one of them.
TEST_F(BindingTableTest, ComboBoxesListTheirChoicesInCodeOrder) {
    const std::vector<std::string> status = {"Any", "Grnd", "Air", "Standing", "Crouching"};
    const std::vector<std::string> gauge = {"Anything", "0", "1", "2", "3", "0/1/2"};
    const std::pair<int, std::vector<std::string>> combos[] = {
        {1052,
         {"Do Nothing", "Fwd",  "Bkwd",       "Crouch", "Jump Upward", "Jump Fwd",  "Jump Back",
          "A",          "B",    "C",          "D",      "2A",          "2B",        "2C",
          "2D",         "WAIT", "Special/EX", "Throw",  "A+B+C",       "Other Move"}},
        {1055, {"Neutral", "Fw", "Bkwd", "Jm", "Cr", "OfCr", "Def Cr", "JmFw", "JmBkwd"}},
        {1056, status},
        {1062, {"Any", "Only State", "Not only one"}},
        {1074, gauge},
        {1065, status},
        {1068, {"Anything", "< 1/2", "< 1/4", "< 1/8", "< 1/16", "Fill HP"}},
        {1070, {"None", "Move", "Atk."}},
    };
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  for (const auto& [combo, names] : combos) {
                      SCOPED_TRACE(combo);
                      std::vector<std::string> listed;
                      const auto count = SendDlgItemMessageA(dialog, combo, CB_GETCOUNT, 0, 0);
                      for (LRESULT i = 0; i < count; ++i) {
                          char text[64] = {};
                          SendDlgItemMessageA(dialog, combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                              reinterpret_cast<LPARAM>(text));
                          listed.emplace_back(text);
                      }
                      EXPECT_EQ(listed, names);
                      EXPECT_EQ(ComboSelection(dialog, combo), 0);
                      EXPECT_EQ(ControlText(dialog, combo), names[0]);
                  }
              }),
              1);
}

}  // namespace
}  // namespace velmark::test
