/*
 * Tests the three-way merge of pattern images done by MergeImages. MergeCrafted builds a base from
 * an all-zero image, makes ours and theirs as copies of it with their own changes, merges them
 * under code page 1252, and returns the merged image with its conflict lines. The table test
 * compares that image with the expected one through DiffImages, where an empty diff means no field
 * differs, and compares the conflict lines exactly. The whole-image test uses a random base and
 * byte-shifted copies to reach every field at once.
 */
#include "tools/cpftool/merge.h"

#include <gtest/gtest.h>

#include <functional>

#include "cpftool_fixtures.h"
#include "tools/cpftool/diff.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

using Lines = std::vector<std::string>;
using Craft = std::function<void(PatternFile&)>;

// `size` zero bytes with a few set: {offset, value}.
std::vector<std::byte> Bytes(std::size_t size, std::initializer_list<std::pair<int, int>> set) {
    // Starts zero-filled and then sets the listed offsets; used to spell out name and reserved
    // bytes in expected conflict text.
    std::vector<std::byte> bytes(size);
    for (const auto& [offset, value] : set)
        bytes[static_cast<std::size_t>(offset)] = static_cast<std::byte>(value);
    return bytes;
}

// Conflict lines show bytes through HexBytes, so expectations are built with it too.
std::string Hex(const std::vector<std::byte>& bytes) {
    return HexBytes(bytes);
}

// `image` owns the merged result, and `conflicts` holds one line per conflict in the order
// MergeImages gives them.
struct Merged {
    std::unique_ptr<PatternFile> image;
    Lines conflicts;
};

// Base is `base_craft` over zeros; ours and theirs are base with their own
// crafts on top.
Merged MergeCrafted(const Craft& base_craft, const Craft& ours_craft, const Craft& theirs_craft) {
    auto base = ZeroImage();
    base_craft(*base);
    // Both sides copy the crafted base, so any field neither side touches stays equal on all
    // three.
    auto ours = std::make_unique<PatternFile>(*base);
    ours_craft(*ours);
    auto theirs = std::make_unique<PatternFile>(*base);
    theirs_craft(*theirs);
    // 1252 is the code page used to show names in conflict lines.
    MergeResult result = MergeImages(*base, *ours, *theirs, 1252);
    return {std::move(result.merged), std::move(result.conflicts)};
}

TEST(Merge, EachFieldComesFromTheSideThatChangedIt) {
    struct Case {
        const char* what;
        Craft base;
        Craft ours;
        Craft theirs;
        Craft expected;  // over base
        Lines conflicts;
    };
    // A craft that changes nothing, for sides left as base.
    const auto nothing = [](PatternFile&) {};
    const Case cases[] = {
        {"nothing changed", nothing, nothing, nothing, nothing, {}},
        {"ours only",
         nothing,
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 7; },
         nothing,
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 7; },
         {}},
        {"theirs only",
         nothing,
         nothing,
         [](PatternFile& f) { f.guard_percent = 60; },
         [](PatternFile& f) { f.guard_percent = 60; },
         {}},
        {"the same change on both sides is one change",
         nothing,
         [](PatternFile& f) { f.patterns[5].conditions.weight = 30; },
         [](PatternFile& f) { f.patterns[5].conditions.weight = 30; },
         [](PatternFile& f) { f.patterns[5].conditions.weight = 30; },
         {}},
        {"two values of one row, one from each side",
         nothing,
         [](PatternFile& f) { f.patterns[1].rows[0].params[0] = -5; },
         [](PatternFile& f) {
             // Theirs changes two other values of the same row as ours, so merging goes field by
             // field, not row by row.
             f.patterns[1].rows[0].params[1] = 9;
             f.patterns[1].rows[0].type = kTypeSpecial;
         },
         [](PatternFile& f) {
             // The expected row gathers all three changes.
             f.patterns[1].rows[0].params[0] = -5;
             f.patterns[1].rows[0].params[1] = 9;
             f.patterns[1].rows[0].type = kTypeSpecial;
         },
         {}},
        {"a value changed differently conflicts and keeps ours",
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 5; },
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 7; },
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 9; },
         [](PatternFile& f) { f.patterns[12].rows[3].params[2] = 7; },
         {"pattern 12 row 3 params[2]: base 5, ours 7, theirs 9"}},
        {"a choice conflict names the entries",
         nothing,
         [](PatternFile& f) { f.patterns[0].rows[0].type = kTypeSpecial; },
         [](PatternFile& f) { f.patterns[0].rows[0].type = 25; },
         [](PatternFile& f) { f.patterns[0].rows[0].type = kTypeSpecial; },
         {"pattern 0 row 0 type: base 0 \"Do Nothing\", ours 16 \"Special/EX\", theirs 25"}},
        {"flag bits from both sides, never a conflict",
         [](PatternFile& f) { f.patterns[1].rows[2].flags = 0x40 | FLAG_END; },
         [](PatternFile& f) { f.patterns[1].rows[2].flags = 0x40 | FLAG_END | FLAG_HOLD_BUTTON; },
         [](PatternFile& f) { f.patterns[1].rows[2].flags = FLAG_END | FLAG_EXTRA_COMMAND; },
         [](PatternFile& f) {
             // The merge works bit by bit. Ours sets FLAG_HOLD_BUTTON, and theirs sets
             // FLAG_EXTRA_COMMAND and clears 0x40, so all three changes land and FLAG_END, set on
             // every side, stays.
             f.patterns[1].rows[2].flags = FLAG_END | FLAG_HOLD_BUTTON | FLAG_EXTRA_COMMAND;
         },
         {}},
        {"names: one renamed is taken, two renamed differently conflict",
         [](PatternFile& f) {
             // Ours leaves pattern 5's name alone, so theirs' "Jab" is taken. Pattern 4 changes on
             // both sides, so ours stays and a conflict is logged.
             SetName(f, 4, "Rush", 4);
             SetName(f, 5, "Poke", 4);
         },
         [](PatternFile& f) {
             SetName(f, 4, "Rush2", 5);
             SetName(f, 5, "Poke", 4);
         },
         [](PatternFile& f) {
             SetName(f, 4, "Dash", 4);
             SetName(f, 5, "Jab", 3);
         },
         [](PatternFile& f) {
             SetName(f, 4, "Rush2", 5);
             SetName(f, 5, "Jab", 3);
         },
         {"pattern 4 name: base \"Rush\", ours \"Rush2\", theirs \"Dash\""}},
        {"a name whose text hides bytes conflicts in bytes",
         nothing,
         [](PatternFile& f) { SetName(f, 6, "A\0x", 3); },
         [](PatternFile& f) { SetName(f, 6, "A\0y", 3); },
         [](PatternFile& f) { SetName(f, 6, "A\0x", 3); },
         {"pattern 6 name: base \"\", ours " + Hex(Bytes(40, {{0, 'A'}, {2, 'x'}})) + ", theirs " +
          Hex(Bytes(40, {{0, 'A'}, {2, 'y'}}))}},
        {"a reserved area is one piece, as the dump groups it",
         nothing,
         [](PatternFile& f) { f.patterns[1].rows[0].reserved_22[0] = 1; },
         [](PatternFile& f) { f.patterns[1].rows[0].reserved_22[1] = 2; },
         [](PatternFile& f) { f.patterns[1].rows[0].reserved_22[0] = 1; },
         {"pattern 1 row 0 reserved.22: base 00 00, ours 01 00, theirs 00 02"}},
        {"separate reserved areas merge",
         nothing,
         [](PatternFile& f) { f.patterns[1].rows[0].reserved_1 = 3; },
         [](PatternFile& f) { f.patterns[1].rows[0].reserved_28[3] = 4; },
         [](PatternFile& f) {
             // reserved_1 and reserved_28 are separate pieces, so each side's change is taken
             // without conflict, unlike two bytes inside reserved_22.
             f.patterns[1].rows[0].reserved_1 = 3;
             f.patterns[1].rows[0].reserved_28[3] = 4;
         },
         {}},
        {"a reserved word of the conditions on its own",
         nothing,
         [](PatternFile& f) { f.patterns[2].conditions.reserved_15 = -7; },
         [](PatternFile& f) { f.patterns[2].conditions.reserved_15 = 3; },
         [](PatternFile& f) { f.patterns[2].conditions.reserved_15 = -7; },
         {"pattern 2 conditions reserved.15: base 0, ours -7, theirs 3"}},
        {"the file's reserved bytes: the stretch where the sides differ",
         nothing,
         [](PatternFile& f) { f.reserved_4[40] = 1; },
         [](PatternFile& f) { f.reserved_4[43] = 2; },
         [](PatternFile& f) { f.reserved_4[40] = 1; },
         {"reserved.4 bytes 40 to 43: base 00 00 00 00, ours 01 00 00 00, theirs 00 00 00 02"}},
        {"the file's reserved bytes, from the first byte to the last",
         nothing,
         [](PatternFile& f) { f.reserved_4[0] = 1; },
         [](PatternFile& f) { f.reserved_4[183] = 2; },
         [](PatternFile& f) { f.reserved_4[0] = 1; },
         {"reserved.4 bytes 0 to 183: base " + Hex(Bytes(184, {})) + ", ours " +
          Hex(Bytes(184, {{0, 1}})) + ", theirs " + Hex(Bytes(184, {{183, 2}}))}},
        {"the same change on both sides does not widen the stretch",
         [](PatternFile& f) { f.reserved_4[100] = 9; },
         [](PatternFile& f) {
             f.reserved_4[100] = 9;
             f.reserved_4[5] = 7;
             f.reserved_4[6] = 1;
         },
         [](PatternFile& f) {
             f.reserved_4[100] = 9;
             f.reserved_4[5] = 7;
             f.reserved_4[6] = 2;
         },
         [](PatternFile& f) {
             // The merged bytes are ours, 7 and 1 at bytes 5 and 6. Byte 100 was set in the base
             // and left alone by both sides, so it stays 9 and lies outside the reported stretch.
             f.reserved_4[5] = 7;
             f.reserved_4[6] = 1;
         },
         {"reserved.4 bytes 5 to 6: base 00 00, ours 07 01, theirs 07 02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Merged merged = MergeCrafted(c.base, c.ours, c.theirs);
        // Built the same way as base and then given the expected craft, so it is the base with the
        // wanted changes.
        auto expected = ZeroImage();
        c.base(*expected);
        c.expected(*expected);
        // DiffImages lists the fields that differ, so an empty list means the merged image matches
        // field by field.
        EXPECT_EQ(DiffImages(*expected, *merged.image, 1252), Lines{});
        EXPECT_EQ(merged.conflicts, c.conflicts);
    }
}

// `file` with `step` added to every byte: it differs from `file` in every
// byte, and two different steps differ from each other everywhere too.
std::unique_ptr<PatternFile> Shifted(const PatternFile& file, int step) {
    // The byte sum wraps modulo 256, so a step of 1 or 2 changes every byte and the two steps
    // never give the same byte.
    auto shifted = std::make_unique<PatternFile>(file);
    // Walks the image as its kPatternFileSize raw bytes.
    auto* bytes = reinterpret_cast<unsigned char*>(shifted.get());
    for (std::size_t i = 0; i < kPatternFileSize; ++i)
        bytes[i] = static_cast<unsigned char>(bytes[i] + step);
    return shifted;
}

// True when the images hold the same bytes; the differences are reported.
::testing::AssertionResult SameImage(const PatternFile& actual, const PatternFile& expected) {
    // Equal serialised text counts as the same bytes; otherwise the failure lists DiffImages'
    // lines.
    if (ImageText(actual) == ImageText(expected))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const auto& line : DiffImages(expected, actual, 1252))
        failure << line << "\n";
    return failure;
}

// Whole images: a side that changed nothing gives way to the other
// entirely; when every field differs on all three, the result is ours but
// for the flag words, whose bits merge one by one.
TEST(Merge, WholeImages) {
    const auto base = RandomImage(1);
    const auto ours = Shifted(*base, 1);
    const auto theirs = Shifted(*base, 2);
    // A side equal to base gives way entirely, and two equal sides give that side.
    EXPECT_TRUE(SameImage(*MergeImages(*base, *ours, *base, 1252).merged, *ours));
    EXPECT_TRUE(SameImage(*MergeImages(*base, *base, *theirs, 1252).merged, *theirs));
    EXPECT_TRUE(SameImage(*MergeImages(*base, *ours, *ours, 1252).merged, *ours));

    // Every byte differs among base, ours and theirs, so every field conflicts and keeps ours,
    // except the flag words.
    const MergeResult all = MergeImages(*base, *ours, *theirs, 1252);
    auto expected = std::make_unique<PatternFile>(*ours);
    for (int p = 0; p < kPatternCount; ++p) {
        for (int r = 0; r < kRowCount; ++r) {
            const std::uint32_t b = base->patterns[p].rows[r].flags;
            const std::uint32_t o = ours->patterns[p].rows[r].flags;
            const std::uint32_t t = theirs->patterns[p].rows[r].flags;
            // Bits changed on either side flip away from base. With base 0x41, ours 0x43 and
            // theirs 0x40, the changed bits are 0x02 | 0x01 = 0x03, and 0x41 ^ 0x03 gives 0x42.
            expected->patterns[p].rows[r].flags = b ^ ((o ^ b) | (t ^ b));
        }
    }
    EXPECT_TRUE(SameImage(*all.merged, *expected));
    ASSERT_FALSE(all.conflicts.empty());
    // The conflict list is pinned at both ends: guard_percent opens it and pattern 99's conditions
    // reserved.32 closes it.
    EXPECT_EQ(all.conflicts.front().rfind("guard_percent: base ", 0), 0u) << all.conflicts.front();
    EXPECT_EQ(all.conflicts.back().rfind("pattern 99 conditions reserved.32: base ", 0), 0u)
        << all.conflicts.back();
}

}  // namespace
}  // namespace velmark::cpftool
