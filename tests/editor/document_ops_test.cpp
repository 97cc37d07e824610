#include "editor/document_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bytes.h"

namespace velmark::test {
namespace {

// Every byte random, reserved ones included, so a field-wise copy would show.
struct Fixture {
    PatternFile file;
    PatternFile before;
    EditorState state;
};

// One static instance: two images are too large for the stack.
Fixture& FreshFixture(unsigned seed) {
    static Fixture f;
    FillRandom(f.file, seed);
    f.state = EditorState{};
    FillRandom(f.state.CommandClipboard, seed + 1);
    FillRandom(f.state.PatternClipboard, seed + 2);
    f.before = f.file;
    return f;
}

TEST(DocumentOps, InsertRowShiftsWholeRecordsDownAndLosesRow39) {
    for (int r : {0, 1, 17, 38, 39}) {
        SCOPED_TRACE(r);
        Fixture& f = FreshFixture(10 + r);
        f.state.current_pattern = 42;
        f.state.current_row = r;
        InsertClipboardRow(f.file, f.state);
        const auto& rows = f.file.patterns[42].rows;
        const auto& old = f.before.patterns[42].rows;
        for (int k = 0; k < r; ++k)
            EXPECT_TRUE(SameBytes(rows[k], &old[k])) << k;
        EXPECT_TRUE(SameBytes(rows[r], &f.state.CommandClipboard));
        for (int k = r + 1; k < kRowCount; ++k)
            EXPECT_TRUE(SameBytes(rows[k], &old[k - 1])) << k;
        EXPECT_TRUE(SameBytes(f.file.patterns[42].conditions, &f.before.patterns[42].conditions));
        EXPECT_TRUE(SameBytes(f.file.patterns[41], &f.before.patterns[41]));
        EXPECT_TRUE(SameBytes(f.file.patterns[43], &f.before.patterns[43]));
    }
}

TEST(DocumentOps, DeleteRowShiftsUpAndZeroesRow39) {
    for (int r : {0, 17, 38, 39}) {
        SCOPED_TRACE(r);
        Fixture& f = FreshFixture(20 + r);
        f.state.current_pattern = 0;
        f.state.current_row = r;
        DeleteCurrentRow(f.file, f.state);
        const auto& rows = f.file.patterns[0].rows;
        const auto& old = f.before.patterns[0].rows;
        for (int k = 0; k < r; ++k)
            EXPECT_TRUE(SameBytes(rows[k], &old[k])) << k;
        for (int k = r; k < kRowCount - 1; ++k)
            EXPECT_TRUE(SameBytes(rows[k], &old[k + 1])) << k;
        EXPECT_TRUE(SameBytes(CommandRecord{}, &rows[kRowCount - 1]));
        EXPECT_TRUE(SameBytes(f.file.patterns[1], &f.before.patterns[1]));
    }
}

// The bytes slot k should hold after its name was replaced by `from` copied
// as a string: from's text and NUL, then what slot k held behind them.
PatternName NameAfterStringCopy(const PatternName& slot, const PatternName& from) {
    PatternName expected = slot;
    const std::size_t length = strnlen(from.text, kNameSize);
    for (std::size_t i = 0; i < length; ++i)
        expected.text[i] = from.text[i];
    if (length < kNameSize)
        expected.text[length] = '\0';
    return expected;
}

TEST(DocumentOps, InsertPatternMovesPatternsAndNamesWithTheirTails) {
    for (int p : {0, 1, 50, 98, 99}) {
        SCOPED_TRACE(p);
        Fixture& f = FreshFixture(30 + p);
        // Names of every length, with random tails, and one without a NUL.
        std::mt19937 rng(p);
        for (int k = 0; k < kPatternCount; ++k) {
            f.file.names[k].text[rng() % kNameSize] = '\0';
        }
        std::memset(f.file.names[p].text, 'U', kNameSize);
        f.before = f.file;
        f.state.current_pattern = p;

        InsertClipboardPattern(f.file, f.state);

        for (int k = 0; k < p; ++k) {
            EXPECT_TRUE(SameBytes(f.file.patterns[k], &f.before.patterns[k])) << k;
            EXPECT_TRUE(SameBytes(f.file.names[k], &f.before.names[k])) << k;
        }
        EXPECT_TRUE(SameBytes(f.file.patterns[p], &f.state.PatternClipboard));
        EXPECT_EQ(f.file.names[p].text[0], '\0');
        EXPECT_EQ(std::memcmp(f.file.names[p].text + 1, f.before.names[p].text + 1, kNameSize - 1),
                  0);
        for (int k = p + 1; k < kPatternCount; ++k) {
            EXPECT_TRUE(SameBytes(f.file.patterns[k], &f.before.patterns[k - 1])) << k;
            const PatternName expected =
                NameAfterStringCopy(f.before.names[k], f.before.names[k - 1]);
            EXPECT_TRUE(SameBytes(f.file.names[k], &expected)) << k;
        }
        EXPECT_TRUE(SameBytes(f.file.reserved_4, &f.before.reserved_4));
        EXPECT_EQ(f.file.guard_percent, f.before.guard_percent);
    }
}

TEST(DocumentOps, InsertPatternNameTailExample) {
    static PatternFile file{};
    EditorState state{};
    std::strcpy(file.names[5].text, "Rushdown");
    std::strcpy(file.names[6].text, "Zoning and more");
    state.current_pattern = 5;
    InsertClipboardPattern(file, state);
    EXPECT_STREQ(file.names[5].text, "");
    EXPECT_STREQ(file.names[5].text + 1, "ushdown");  // the tail of the name that moved on
    EXPECT_STREQ(file.names[6].text, "Rushdown");
    EXPECT_STREQ(file.names[6].text + 9, "d more");  // slot 6's own bytes behind the NUL
    EXPECT_STREQ(file.names[7].text, "Zoning and more");
}

TEST(DocumentOps, CopyAndPasteCarryWholeBlocksAndNoName) {
    Fixture& f = FreshFixture(40);
    f.state.current_pattern = 3;
    f.state.current_row = 11;
    CopyPatternToClipboard(f.file, f.state);
    CopyRowToClipboard(f.file, f.state);
    EXPECT_TRUE(SameBytes(f.state.PatternClipboard, &f.before.patterns[3]));
    EXPECT_TRUE(SameBytes(f.state.CommandClipboard, &f.before.patterns[3].rows[11]));

    f.state.current_pattern = 7;
    PasteClipboardPattern(f.file, f.state);
    EXPECT_TRUE(SameBytes(f.file.patterns[7], &f.before.patterns[3]));
    f.state.current_row = 39;
    PasteClipboardRow(f.file, f.state);
    EXPECT_TRUE(SameBytes(f.file.patterns[7].rows[39], &f.before.patterns[3].rows[11]));
    EXPECT_TRUE(SameBytes(f.file.names, &f.before.names));
    EXPECT_EQ(f.state.current_pattern, 7);
    EXPECT_EQ(f.state.current_row, 39);
}

}  // namespace
}  // namespace velmark::test
