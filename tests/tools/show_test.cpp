#include "tools/cpftool/show.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "cpftool_fixtures.h"

namespace velmark::cpftool {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Each line of one place in the file, with what it must say.
TEST(Show, EachLineCarriesItsAddressAndTheFieldsThatAreSet) {
    auto file = ZeroImage();
    file->guard_percent = 50;
    SetName(*file, 3, "Rush", 4);
    SetName(*file, 4, "Ab\0cd", 5);  // bytes after the NUL: shown as bytes too
    CommandRecord& row = file->patterns[3].rows[5];
    row.type = 17;  // Throw
    row.dpad = 1;   // Fw
    row.params[2] = -5;
    row.flags = FLAG_END | 0x200;
    file->patterns[3].rows[6].type = 0;  // Do Nothing: zero, left out
    file->patterns[3].rows[7].type = 200;
    file->patterns[3].rows[7].reserved_22[1] = 0xAB;
    file->patterns[3].conditions.range_max = 120;
    file->patterns[3].conditions.y_axis_ref = 1;
    file->patterns[3].conditions.my_health = 1;  // "< 1/2": quoted
    file->patterns[3].conditions.reserved_15 = -2;
    const auto lines = Lines(ShowText(*file, 1252));

    ASSERT_EQ(lines.size(), 1u + 100u * (1 + 40 + 1));
    const struct {
        std::size_t index;
        const char* line;
    } cases[] = {
        {0, "file guard_percent=50"},
        {1, "p000 name \"\""},
        {2, "p000 r00"},
        {42, "p000 cond"},
        {1 + 3 * 42, "p003 name \"Rush\""},
        {1 + 3 * 42 + 1 + 5, "p003 r05 type=Throw dpad=Fw params=0,0,-5 flags=FLAG_END,\"bit 9\""},
        {1 + 3 * 42 + 1 + 6, "p003 r06"},
        {1 + 3 * 42 + 1 + 7, "p003 r07 type=200 reserved.22=00ab"},
        {1 + 3 * 42 + 41,
         "p003 cond range_max=120 y_axis_ref=true reserved.15=-2 my_health=\"< 1/2\""},
        {1 + 4 * 42,
         "p004 name \"Ab\" bytes=416200636400000000000000000000000000000000000000000000000000000000"
         "00000000000000"},
        {lines.size() - 1, "p099 cond"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(lines[c.index], c.line);
    }
}

// Any change of any stored byte changes the lines, and only the line of the
// place it is in: git shows it, and where.
TEST(Show, EveryByteChangesOnlyTheLineOfItsPlace) {
    const auto base = RandomImage(7);
    const auto before = Lines(ShowText(*base, 1252));
    std::mt19937 rng(11);
    for (int trial = 0; trial < 300; ++trial) {
        auto changed = std::make_unique<PatternFile>(*base);
        const std::size_t offset = rng() % kPatternFileSize;
        reinterpret_cast<unsigned char*>(changed.get())[offset] ^= 1 + rng() % 255;
        const auto after = Lines(ShowText(*changed, 1252));
        ASSERT_EQ(after.size(), before.size());
        int differing = 0;
        for (std::size_t i = 0; i < after.size(); ++i)
            differing += after[i] != before[i];
        EXPECT_EQ(differing, 1) << "byte " << offset;
    }
}

// A file as modders' files are (a few patterns in use, each with some rows
// of values the editor writes; the rest empty) shows in a tenth of its JSON
// dump. A file of random bytes cannot: its bytes alone, in hex, are more
// than a tenth of its dump.
TEST(Show, IsATenthOfTheDumpOrLess) {
    auto file = ZeroImage();
    std::mt19937 rng(35);
    for (int used = 0; used < 5; ++used) {
        const int p = static_cast<int>(rng() % kPatternCount);
        SetName(*file, p, "Pattern", 7);
        const int rows_used = 1 + static_cast<int>(rng() % kRowCount);
        for (int r = 0; r < rows_used; ++r) {
            CommandRecord& row = file->patterns[p].rows[r];
            row.type = static_cast<std::uint8_t>(rng() % 20);
            row.dpad = static_cast<std::uint8_t>(rng() % 9);
            for (int k = 0; k < 5; ++k)
                row.params[k] = static_cast<std::int16_t>(rng() % 200);
            row.flags = rng() & kKnownFlags;
            row.extra_value = static_cast<std::uint8_t>(rng());
        }
        OperatingConditions& conditions = file->patterns[p].conditions;
        conditions.range_min = static_cast<std::int32_t>(rng() % 100);
        conditions.range_max = static_cast<std::int32_t>(100 + rng() % 300);
        conditions.frequency = static_cast<std::int32_t>(rng() % 101);
        conditions.weight = static_cast<std::int32_t>(rng() % 101);
        conditions.my_status = static_cast<std::int32_t>(rng() % 5);
    }
    const std::size_t shown = ShowText(*file, 1252).size();
    const std::size_t dumped = DumpText(*file).size();
    EXPECT_LE(10 * shown, dumped) << shown << " bytes shown, " << dumped << " dumped";
}

}  // namespace
}  // namespace velmark::cpftool
