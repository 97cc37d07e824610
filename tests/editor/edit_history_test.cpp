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
    // Room for two whole-image steps, not three.
    EditHistory history(5 * kPatternFileSize);
    history.Reset(*file_);
    for (unsigned seed = 10; seed < 14; ++seed) {
        FillRandom(*file_, seed);
        history.Record(*file_, {0, 0});
        EXPECT_LE(history.ByteCount(), 5 * kPatternFileSize);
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

}  // namespace
}  // namespace velmark::test
