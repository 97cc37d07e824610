#include "tools/cpftool/show.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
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
    file->patterns[3].rows[6].type = 0;  // Do Nothing: all zero, no line
    file->patterns[3].rows[7].type = 200;
    file->patterns[3].rows[7].reserved_22[1] = 0xAB;
    file->patterns[3].conditions.range_max = 120;
    file->patterns[3].conditions.y_axis_ref = 1;
    file->patterns[3].conditions.my_health = 1;  // "< 1/2": quoted
    file->patterns[3].conditions.reserved_15 = -2;
    const auto lines = Lines(ShowText(*file, 1252));

    // Only the places that are not all zero have a line, in the file's order.
    const std::vector<std::string> expected = {
        "file guard_percent=50",
        "p003 name \"Rush\"",
        "p003 r05 type=Throw dpad=Fw params=0,0,-5 flags=FLAG_END,\"bit 9\"",
        "p003 r07 type=200 reserved.22=00ab",
        "p003 cond range_max=120 y_axis_ref=true reserved.15=-2 my_health=\"< 1/2\"",
        "p004 name \"Ab\" bytes=416200636400000000000000000000000000000000000000000000000000000000"
        "00000000000000",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Lines(ShowText(*ZeroImage(), 1252)), std::vector<std::string>{"file"});
}

// Any change of any stored byte changes the line of the place it is in,
// and no other: git shows it, and where. A place that was or becomes all
// zeros has its line added or removed.
TEST(Show, EveryByteChangesOnlyTheLineOfItsPlace) {
    // Lines by their address ("p003 r05", "p003 cond", "p003 name", "file").
    const auto by_address = [](const std::string& text) {
        std::map<std::string, std::string> places;
        for (const std::string& line : Lines(text)) {
            const std::size_t end = line.compare(0, 4, "file") == 0 ? 4 : 8;
            EXPECT_TRUE(places.emplace(line.substr(0, end), line).second) << line;
        }
        return places;
    };
    // Random bytes, with some places zero, so that lines come and go too.
    auto base = RandomImage(7);
    std::memset(&base->patterns[2], 0, sizeof base->patterns[2]);
    std::memset(&base->names[2], 0, sizeof base->names[2]);
    std::memset(&base->patterns[5].rows[3], 0, sizeof base->patterns[5].rows[3]);
    const auto before = by_address(ShowText(*base, 1252));
    std::mt19937 rng(11);
    const auto* const start = reinterpret_cast<const unsigned char*>(base.get());
    const std::size_t zeroed = reinterpret_cast<const unsigned char*>(&base->patterns[2]) - start;
    for (int trial = 0; trial < 300; ++trial) {
        auto changed = std::make_unique<PatternFile>(*base);
        // Every fourth change falls into the zeroed pattern.
        const std::size_t offset = trial % 4 == 0 ? zeroed + rng() % sizeof base->patterns[2]
                                                  : rng() % kPatternFileSize;
        reinterpret_cast<unsigned char*>(changed.get())[offset] ^= 1 + rng() % 255;
        const auto after = by_address(ShowText(*changed, 1252));
        std::set<std::string> differing;
        for (const auto& [address, line] : before)
            if (!after.contains(address) || after.at(address) != line)
                differing.insert(address);
        for (const auto& [address, line] : after)
            if (!before.contains(address))
                differing.insert(address);
        EXPECT_EQ(differing.size(), 1u) << "byte " << offset;
    }
}

// A file as modders' files are (a third of the patterns in use, each with
// some rows of values the editor writes; the rest empty) shows in a tenth of
// its JSON dump. A file of random bytes cannot: its bytes alone, in hex, are more
// than a tenth of its dump.
TEST(Show, IsATenthOfTheDumpOrLess) {
    auto file = ZeroImage();
    std::mt19937 rng(35);
    for (int p = 0; p < kPatternCount; p += 3) {  // a third of them in use
        SetName(*file, p, "Pattern", 7);
        const int rows_used = 1 + static_cast<int>(rng() % kRowCount);
        for (int r = 0; r < rows_used; ++r) {
            CommandRecord& row = file->patterns[p].rows[r];
            row.type = static_cast<std::uint8_t>(rng() % 20);
            row.dpad = static_cast<std::uint8_t>(rng() % 9);
            for (int k = 0; k < 5; ++k)
                row.params[k] = static_cast<std::int16_t>(rng() % 200);
            row.flags = rng() % 4 == 0 ? FLAG_END : 0;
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
