// The history on its own: steps found by comparing images, undone and
// redone byte for byte, redo dropped by a new change, series joined, and
// the bound kept by dropping the oldest steps.
#include "editor/edit_history.h"

#include <gtest/gtest.h>

#include <memory>

#include "bytes.h"

namespace velmark::test {
namespace {

std::vector<std::byte> Image(const PatternFile& file) {
    const auto image = ImageBytes(file);
    return std::vector<std::byte>(image.begin(), image.end());
}

class EditHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = std::make_unique<PatternFile>();
        FillRandom(*file_, 1);
    }
    std::unique_ptr<PatternFile> file_;
};

TEST_F(EditHistoryTest, StepsGoBackAndForthByteForByteAndSayWhereTheyWereMade) {
    EditHistory history;
    history.Reset(*file_);
    EXPECT_FALSE(history.Record(*file_, {0, 0}));  // nothing changed
    std::vector<std::vector<std::byte>> images{Image(*file_)};
    const EditPlace places[] = {{3, 5}, {99, 39}, {0, 0}};
    // A row, the last name, then the whole image (a load).
    file_->patterns[3].rows[5].params[2] += 1;
    ASSERT_TRUE(history.Record(*file_, places[0]));
    images.push_back(Image(*file_));
    file_->names[99].text[39] ^= 0x5A;
    ASSERT_TRUE(history.Record(*file_, places[1]));
    images.push_back(Image(*file_));
    FillRandom(*file_, 2);
    ASSERT_TRUE(history.Record(*file_, places[2]));
    images.push_back(Image(*file_));

    for (int step = 2; step >= 0; --step) {
        SCOPED_TRACE(step);
        const auto place = history.Undo(*file_);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->pattern, places[step].pattern);
        EXPECT_EQ(place->row, places[step].row);
        EXPECT_EQ(Image(*file_), images[static_cast<std::size_t>(step)]);
    }
    EXPECT_FALSE(history.Undo(*file_).has_value());
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(history.Redo(*file_).has_value());
        EXPECT_EQ(Image(*file_), images[static_cast<std::size_t>(step) + 1]);
    }
    EXPECT_FALSE(history.Redo(*file_).has_value());
}

TEST_F(EditHistoryTest, ANewChangeAfterAnUndoDropsTheStepsThatCouldBeRedone) {
    EditHistory history;
    history.Reset(*file_);
    for (int i = 0; i < 3; ++i) {
        file_->guard_percent = static_cast<std::uint32_t>(i);
        history.Record(*file_, {0, i});
    }
    history.Undo(*file_);
    history.Undo(*file_);
    file_->patterns[1].conditions.weight = 7;
    history.Record(*file_, {1, 0});
    EXPECT_EQ(history.UndoCount(), 2u);
    EXPECT_EQ(history.RedoCount(), 0u);
    EXPECT_FALSE(history.Redo(*file_).has_value());
    EXPECT_EQ(file_->patterns[1].conditions.weight, 7);
    EXPECT_EQ(file_->guard_percent, 0u);
}

// The movements of one trackbar make one step; another series, another
// place or an undo in between (even one redone since) start a new one;
// moving back to the start leaves no step at all.
TEST_F(EditHistoryTest, ASeriesOfChangesAtOnePlaceIsOneStep) {
    EditHistory history;
    history.Reset(*file_);
    const auto start = Image(*file_);
    for (std::uint32_t position = 1; position <= 5; ++position) {
        file_->guard_percent = position;
        history.Record(*file_, {2, 3}, 1116);
    }
    EXPECT_EQ(history.UndoCount(), 1u);
    file_->patterns[2].conditions.weight = 9;
    history.Record(*file_, {2, 3}, 1111);
    file_->guard_percent = 6;
    history.Record(*file_, {2, 3}, 1116);
    EXPECT_EQ(history.UndoCount(), 3u);
    history.Undo(*file_);
    history.Undo(*file_);
    history.Undo(*file_);
    EXPECT_EQ(Image(*file_), start);

    // An ended series takes no more changes.
    file_->guard_percent = 7;
    history.Record(*file_, {2, 3}, 1116);
    history.EndSeries();
    file_->guard_percent = 8;
    history.Record(*file_, {2, 3}, 1116);
    EXPECT_EQ(history.UndoCount(), 2u);

    // A step undone and redone takes no more changes either.
    history.Undo(*file_);
    history.Redo(*file_);
    file_->guard_percent = 9;
    history.Record(*file_, {2, 3}, 1116);
    EXPECT_EQ(history.UndoCount(), 3u);

    EditHistory back_and_forth;
    back_and_forth.Reset(*file_);
    const std::uint32_t guard = file_->guard_percent;
    file_->guard_percent = guard + 10;
    back_and_forth.Record(*file_, {0, 0}, 1116);
    file_->guard_percent = guard;
    EXPECT_FALSE(back_and_forth.Record(*file_, {0, 0}, 1116));
    EXPECT_EQ(back_and_forth.UndoCount(), 0u);
}

TEST_F(EditHistoryTest, TheOldestStepsGoWhenTheBoundIsReachedAndTheNewestStays) {
    // Room for two whole-image steps, not three (a step holds its stretch once).
    const std::size_t bound = 5 * kPatternFileSize / 2;
    EditHistory history(bound);
    history.Reset(*file_);
    for (unsigned seed = 10; seed < 14; ++seed) {
        FillRandom(*file_, seed);
        history.Record(*file_, {0, 0});
        EXPECT_LE(history.ByteCount(), bound);
    }
    EXPECT_EQ(history.UndoCount(), 2u);
    history.Undo(*file_);
    history.Undo(*file_);
    PatternFile expected;
    FillRandom(expected, 11);
    EXPECT_TRUE(SameBytes(*file_, &expected));

    EditHistory tiny(16);
    tiny.Reset(*file_);
    FillRandom(*file_, 20);
    tiny.Record(*file_, {0, 0});
    EXPECT_EQ(tiny.UndoCount(), 1u);  // a step larger than the bound still stays
}

// The images are compared a block at a time, the blocks counted from the
// start for the first difference and from the end for the last: a change
// to one byte at or beside any block edge, either way, is one step that
// undoes and redoes to the byte.
TEST_F(EditHistoryTest, AOneByteChangeBesideAnyBlockEdgeIsFoundAndUndone) {
    const std::size_t size = kPatternFileSize;
    std::vector<std::size_t> offsets{0, 1, size - 2, size - 1};
    // Every edge of a block of up to 4 KiB, in the first and last 8 KiB.
    for (std::size_t edge = 64; edge <= 8192; edge += 64) {
        for (const std::size_t at : {edge - 1, edge, size - edge - 1, size - edge}) {
            offsets.push_back(at);
        }
    }
    auto* bytes = reinterpret_cast<unsigned char*>(file_.get());
    for (const std::size_t offset : offsets) {
        SCOPED_TRACE(::testing::Message() << "byte " << offset);
        EditHistory history;
        history.Reset(*file_);
        const auto before = Image(*file_);
        bytes[offset] ^= 0xA5;
        const auto after = Image(*file_);
        ASSERT_TRUE(history.Record(*file_, {0, 0}));
        ASSERT_TRUE(history.Undo(*file_).has_value());
        EXPECT_EQ(Image(*file_), before);
        ASSERT_TRUE(history.Redo(*file_).has_value());
        EXPECT_EQ(Image(*file_), after);
        bytes[offset] ^= 0xA5;
    }
}

// A trackbar dragged far is one step that the bound counts once, as the
// same change made at once: an earlier step that fits beside it stays. The
// series stops at another row or pattern, as the form then shows another.
TEST_F(EditHistoryTest, AJoinedSeriesCountsOnceAgainstTheBoundAndStaysAtItsPlace) {
    file_->guard_percent = 0;
    const auto start = std::make_unique<PatternFile>(*file_);
    EditHistory at_once;
    at_once.Reset(*start);
    file_->patterns[1].conditions.weight += 1;
    ASSERT_TRUE(at_once.Record(*file_, {1, 0}));
    const std::size_t earlier = at_once.ByteCount();
    file_->guard_percent = 100;
    ASSERT_TRUE(at_once.Record(*file_, {2, 3}, 1116));
    const std::size_t both = at_once.ByteCount();

    EditHistory dragged(both);
    dragged.Reset(*start);
    file_->guard_percent = 0;
    ASSERT_TRUE(dragged.Record(*file_, {1, 0}));
    ASSERT_EQ(dragged.ByteCount(), earlier);
    for (std::uint32_t position = 1; position <= 100; ++position) {
        file_->guard_percent = position;
        dragged.Record(*file_, {2, 3}, 1116);
    }
    EXPECT_EQ(dragged.ByteCount(), both);
    EXPECT_EQ(dragged.UndoCount(), 2u);

    // The same series at another row, then another pattern: a step each.
    EditHistory moved;
    moved.Reset(*file_);
    const EditPlace places[] = {{2, 3}, {2, 4}, {5, 4}};
    for (std::size_t i = 0; i < std::size(places); ++i) {
        file_->patterns[2].conditions.weight = static_cast<std::int32_t>(i + 1);
        moved.Record(*file_, places[i], 1111);
    }
    EXPECT_EQ(moved.UndoCount(), std::size(places));
    const auto place = moved.Undo(*file_);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->pattern, 5);
    EXPECT_EQ(file_->patterns[2].conditions.weight, 2);
}

}  // namespace
}  // namespace velmark::test
