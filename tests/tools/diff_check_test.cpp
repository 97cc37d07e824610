/*
 * Tests for the diff and check parts of cpftool. DiffImages turns two pattern images into lines
 * naming each changed field by pattern, row and field, and CheckImage lists each value the editor
 * cannot show. The table-driven tests start every case from ZeroImage and shape it with lambdas,
 * so each expected line comes only from what a case sets. The JSON tests also tie diff to set:
 * each change's path and new value is fed through ParseAssignment and ApplyAssignments, and
 * afterwards no difference may remain, so the paths diff writes must be paths set accepts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "cpftool_fixtures.h"
#include "tools/cpftool/check.h"
#include "tools/cpftool/diff.h"
#include "tools/cpftool/edits.h"

namespace velmark::cpftool {
namespace {

using Lines = std::vector<std::string>;
using Craft = std::function<void(PatternFile&)>;

// " 00" n times: the zero tail of a name in hex.
std::string Zeros(int n) {
    // Three characters per byte; for example, Zeros(36) pads four shown name bytes out to the full
    // 40-byte name.
    std::string zeros;
    for (int i = 0; i < n; ++i)
        zeros += " 00";
    return zeros;
}

TEST(Diff, IdenticalFilesHaveNoDifferences) {
    // The same seed gives the same mt19937 stream, so two separately built images hold equal bytes
    // and the diff must compare content alone.
    const auto file = RandomImage(7);
    const auto copy = RandomImage(7);
    EXPECT_TRUE(DiffImages(*file, *copy, 1252).empty());
}

TEST(Diff, AddressesEachChangeByPatternRowAndField) {
    struct Case {
        const char* what;
        Craft before;
        Craft after;
        Lines expected;
    };
    // Leaves the zero image as it is, for cases where only the "after" side changes.
    const auto nothing = [](PatternFile&) {};
    const Case cases[] = {
        {"guard",
         nothing,
         [](PatternFile& f) { f.guard_percent = 60; },
         {"guard_percent: 0 -> 60"}},
        {"param",
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 5; },
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 7; },
         {"pattern 12 row 3 params[2]: 5 -> 7"}},
        {"rename",
         [](PatternFile& f) { SetName(f, 4, "Rush", 4); },
         [](PatternFile& f) { SetName(f, 4, "Rush2", 5); },
         {"pattern 4 name: \"Rush\" -> \"Rush2\""}},
        {"type",
         nothing,
         [](PatternFile& f) { f.patterns[0].rows[0].type = kTypeSpecial; },
         {"pattern 0 row 0 type: 0 \"Do Nothing\" -> 16 \"Special/EX\""}},
        {"code outside the table",
         nothing,
         [](PatternFile& f) { f.patterns[0].rows[1].dpad = 9; },
         {"pattern 0 row 1 dpad: 0 \"Neutral\" -> 9"}},
        {"flags, by check-box label and bit, lowest first",
         [](PatternFile& f) { f.patterns[1].rows[0].flags = FLAG_HOLD_BUTTON | 0x200; },
         [](PatternFile& f) { f.patterns[1].rows[0].flags = FLAG_END | FLAG_EXTRA_COMMAND | 0x40; },
         {"pattern 1 row 0 flags: +End -Hold Button +bit 6 -bit 9 +Extra Command Flags"}},
        {"choice condition",
         nothing,
         [](PatternFile& f) { f.patterns[2].conditions.my_status = 2; },
         {"pattern 2 conditions my_status: 0 \"Any\" -> 2 \"Air\""}},
        {"check box",
         nothing,
         [](PatternFile& f) { f.patterns[5].conditions.y_axis_ref = 1; },
         {"pattern 5 conditions y_axis_ref: 0 -> 1"}},
        {"reserved word",
         nothing,
         [](PatternFile& f) { f.patterns[2].conditions.reserved_15 = -7; },
         {"pattern 2 conditions reserved.15: 0 -> -7"}},
        {"reserved row area, by its key in the JSON",
         nothing,
         [](PatternFile& f) { f.patterns[1].rows[0].reserved_34[2] = 1; },
         {"pattern 1 row 0 reserved.34: 00 00 00" + Zeros(7) + " -> 00 00 01" + Zeros(7)}},
        {"reserved file area: the changed stretch of it",
         nothing,
         [](PatternFile& f) {
             // Bytes 3 and 4 stay zero, yet the line covers bytes 2 to 5: the reported stretch
             // runs from the first changed byte to the last.
             f.reserved_4[2] = 0xFF;
             f.reserved_4[5] = 0x01;
         },
         {"reserved.4 bytes 2 to 5: 00 00 00 00 -> ff 00 00 01"}},
        {"control characters in names are escaped",
         nothing,
         [](PatternFile& f) { SetName(f, 6, "a\x9D\x1B[2J\"", 7); },
         {"pattern 6 name: \"\" -> \"a\\u009d\\u001b[2J\\\"\""}},
        {"name tail only",
         [](PatternFile& f) { SetName(f, 4, "Ab\0x", 4); },
         [](PatternFile& f) { SetName(f, 4, "Ab\0y", 4); },
         {"pattern 4 name bytes: 41 62 00 78" + Zeros(36) + " -> 41 62 00 79" + Zeros(36)}},
        {"two changes in file order",
         nothing,
         [](PatternFile& f) {
             // Pattern 9 is set before pattern 3, but the expected lines list pattern 3 first, so
             // diff output follows file layout, not the order of edits.
             f.patterns[9].conditions.weight = 3;
             f.patterns[3].rows[39].extra_value = 200;
         },
         {"pattern 3 row 39 extra_value: 0 -> 200", "pattern 9 conditions weight: 0 -> 3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto before = ZeroImage();
        auto after = ZeroImage();
        // The "before" edit goes into both images, so the only difference left is what c.after
        // adds on top.
        c.before(*before);
        c.before(*after);
        c.after(*after);
        EXPECT_EQ(DiffImages(*before, *after, 1252), c.expected);
    }
}

TEST(Check, ReportsEveryValueTheEditorCannotShow) {
    struct Case {
        const char* what;
        Craft craft;
        Lines expected;
    };
    const Case cases[] = {
        {"values at the edges of their ranges",
         [](PatternFile& f) {
             // Every value here sits at an edge of its accepted range: type 19 and dpad 8 are the
             // last table entries, and 100 is the top of the sliders. None may be reported.
             f.guard_percent = 100;
             f.patterns[0].rows[0].type = 19;
             f.patterns[0].rows[0].dpad = 8;
             f.patterns[0].rows[0].flags = kKnownFlags;
             f.patterns[0].conditions.my_health = 5;
             f.patterns[0].conditions.y_axis_ref = 1;
             f.patterns[0].conditions.weight = 100;
             // Only 39 of the 40 bytes are filled, so the last byte stays zero from ZeroImage and
             // the name still ends in a NUL.
             std::memset(f.names[0].text, 'n', kNameSize - 1);
         },
         {}},
        {"type",
         [](PatternFile& f) { f.patterns[3].rows[5].type = 20; },
         {"pattern 3 row 5 type: 20 is not in the Type table (0 to 19)"}},
        {"dpad",
         [](PatternFile& f) { f.patterns[3].rows[5].dpad = 254; },
         {"pattern 3 row 5 dpad: 254 is not in the D-pad table (0 to 8)"}},
        {"the editor's own values for no selection",
         [](PatternFile& f) {
             // 255 for the tables and -1 for the choice words lie outside their ranges, yet they
             // must pass, since the editor uses them for no selection.
             f.patterns[3].rows[5].type = 255;
             f.patterns[3].rows[5].dpad = 255;
             f.patterns[3].conditions.my_status = -1;
             f.patterns[3].conditions.gauge_status = -1;
         },
         {}},
        {"flag bits",
         [](PatternFile& f) { f.patterns[1].rows[0].flags = FLAG_END | 0x40; },
         {"pattern 1 row 0 flags: 0x00000041 sets bits 0x00000040 outside the seven known flags"}},
        {"choice words",
         [](PatternFile& f) {
             f.patterns[2].conditions.opp_status_2 = 3;
             f.patterns[2].conditions.gauge_status = -2;
         },
         {"pattern 2 conditions opp_status_2: 3 is not in the Opponent status 2 table (0 to 2)",
          "pattern 2 conditions gauge_status: -2 is not in the Gauge table (0 to 5)"}},
        {"sliders",
         [](PatternFile& f) {
             // The file-wide guard_percent finding comes before the pattern findings, and pattern
             // 4's findings keep frequency before weight.
             f.guard_percent = 101;
             f.patterns[4].conditions.frequency = -1;
             f.patterns[4].conditions.weight = 150;
         },
         {"guard_percent: 101 is outside 0 to 100",
          "pattern 4 conditions frequency: -1 is outside 0 to 100",
          "pattern 4 conditions weight: 150 is outside 0 to 100"}},
        {"check boxes",
         [](PatternFile& f) {
             f.patterns[5].conditions.comflg_use = 2;
             f.patterns[5].conditions.opponent_in_hitstun = -1;
         },
         {"pattern 5 conditions comflg_use: 2 is neither 0 nor 1",
          "pattern 5 conditions opponent_in_hitstun: -1 is neither 0 nor 1"}},
        {"name without a NUL",
         [](PatternFile& f) { std::memset(f.names[99].text, 'x', kNameSize); },
         {"pattern 99 name: no NUL in its 40 bytes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh zero image per case keeps one case's findings out of the next.
        auto file = ZeroImage();
        c.craft(*file);
        EXPECT_EQ(CheckImage(*file), c.expected);
    }
}

// The text set takes for a value as the JSON writes it.
std::string AsSetValue(const Json& value) {
    // Strings such as the type name "Throw" or the hex "00 01" pass as they are. Numbers pass
    // through dump, so 50 becomes "50". Flag arrays are joined with commas, and an empty array
    // gives "".
    if (value.is_string())
        return value.get<std::string>();
    if (!value.is_array())
        return value.dump();
    std::string names;
    for (const Json& name : value)
        names += (names.empty() ? "" : ",") + name.get<std::string>();
    return names;
}

// Each change of the JSON form is addressed by the path set takes: setting
// every path to its new value turns the old file into the new one.
TEST(DiffJson, EachChangeIsAPathSetTakesWithOldAndNew) {
    // "before" stays all zero; "after" gets one change of each kind: a plain number, a name, a
    // condition, a table value, a param, flags and reserved bytes.
    auto before = ZeroImage();
    auto after = ZeroImage();
    after->guard_percent = 5;
    after->patterns[12].rows[3].type = 17;
    after->patterns[12].rows[3].params[2] = 7;
    after->patterns[12].rows[3].flags = FLAG_END;
    after->patterns[12].rows[3].reserved_22[1] = 1;
    after->patterns[4].conditions.weight = 50;
    SetName(*after, 4, "Rush", 4);
    // Changes come in file order: guard_percent first, then pattern 4 before pattern 12, and
    // within a pattern the name, then conditions, then rows. Type 17 is shown by its table name,
    // and reserved_22 as two hex bytes.
    const Json expected = {
        {"changes",
         {{{"path", "guard_percent"}, {"old", 0}, {"new", 5}},
          {{"path", "patterns[4].name"}, {"old", ""}, {"new", "Rush"}},
          {{"path", "patterns[4].conditions.weight"}, {"old", 0}, {"new", 50}},
          {{"path", "patterns[12].rows[3].type"}, {"old", "Do Nothing"}, {"new", "Throw"}},
          {{"path", "patterns[12].rows[3].params[2]"}, {"old", 0}, {"new", 7}},
          {{"path", "patterns[12].rows[3].flags"}, {"old", Json::array()}, {"new", {"FLAG_END"}}},
          {{"path", "patterns[12].rows[3].reserved.22"}, {"old", "00 00"}, {"new", "00 01"}}}}};
    const Json changes = DiffImagesJson(*before, *after, 1252);
    EXPECT_EQ(changes, expected) << changes.dump(1);

    // Each change is applied to "before" on its own, and every single assignment is expected to
    // report a count of 1.
    for (const Json& change : changes["changes"]) {
        const std::string text =
            change["path"].get<std::string>() + "=" + AsSetValue(change["new"]);
        SCOPED_TRACE(text);
        const auto assignment = ParseAssignment(text, 1252);
        ASSERT_TRUE(assignment.ok()) << assignment.error();
        EXPECT_EQ(ApplyAssignments(*before, {*assignment}, {}), 1);
    }
    // Once every path is set, "before" must match "after" in every field the diff compares.
    EXPECT_TRUE(DiffImages(*before, *after, 1252).empty());
}

TEST(CheckJson, EachFindingByItsPathValueAndProblem) {
    auto file = ZeroImage();
    // 200 is neither in the Type table nor the 255 no-selection value, so it is reported.
    file->patterns[3].rows[5].type = 200;
    file->patterns[1].conditions.weight = 150;
    // All 40 bytes are 'x', so the finding's value is the whole 40-character string.
    std::memset(file->names[7].text, 'x', kNameSize);
    const Json expected = {
        {{"path", "patterns[1].conditions.weight"},
         {"value", 150},
         {"problem", "150 is outside 0 to 100"}},
        {{"path", "patterns[3].rows[5].type"},
         {"value", 200},
         {"problem", "200 is not in the Type table (0 to 19)"}},
        {{"path", "patterns[7].name"},
         {"value", std::string(kNameSize, 'x')},
         {"problem", "no NUL in its 40 bytes"}},
    };
    // The findings come sorted by pattern 1, 3, 7, although they were set in the order 3, 1, 7.
    EXPECT_EQ(CheckImageJson(*file, 1252), expected);
    // The text form must report exactly as many findings as the JSON form.
    EXPECT_EQ(CheckImage(*file).size(), expected.size());
}

}  // namespace
}  // namespace velmark::cpftool
