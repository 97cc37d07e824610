// The memory of the history's large steps: stretches keep their bytes
// whatever is freed around them, the blocks go back to the system once
// empty, and the newest stretch's room is taken again at once.
#include "editor/step_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "platform/kernel/bulk_memory.h"

namespace velmark::test {
namespace {

constexpr std::size_t kImage = 193388;

struct Stretch {
    void* data;
    std::size_t size;
    unsigned char fill;
};

Stretch Take(StepMemory& memory, std::size_t size, unsigned char fill) {
    Stretch s{memory.Allocate(size), size, fill};
    std::memset(s.data, fill, size);
    return s;
}

bool Holds(const Stretch& s) {
    const auto* bytes = static_cast<const unsigned char*>(s.data);
    for (std::size_t i = 0; i < s.size; ++i) {
        if (bytes[i] != s.fill) {
            return false;
        }
    }
    return true;
}

TEST(StepMemoryTest, AHistoryOfLoadsKeepsEveryImageAndGivesEmptyBlocksBack) {
    StepMemory memory;
    // Loads as the history keeps them: the newest added, the oldest dropped
    // once 30 are kept, with undone steps dropped now and then by a change.
    std::deque<Stretch> kept;
    unsigned char fill = 0;
    for (int load = 0; load < 200; ++load) {
        kept.push_back(Take(memory, kImage - (load % 7) * 1000, ++fill));
        if (load % 9 == 8) {
            memory.Free(kept.back().data, kept.back().size);
            kept.pop_back();
        }
        if (kept.size() > 30) {
            memory.Free(kept.front().data, kept.front().size);
            kept.pop_front();
        }
        for (const Stretch& s : kept) {
            ASSERT_TRUE(Holds(s)) << "load " << load;
        }
    }
    // 30 images of about 190 KB fill three blocks; one more at each end
    // may be partly used.
    EXPECT_LE(memory.BlockCount(), 5u);
    while (!kept.empty()) {
        memory.Free(kept.front().data, kept.front().size);
        kept.pop_front();
    }
    EXPECT_EQ(memory.BlockCount(), 1u);  // the one being filled stays
    EXPECT_LE(memory.SpareCount(), StepMemory::kSpares);
}

// A history at its bound drops its oldest steps as it makes new ones: the
// block they emptied is the next one filled, not a new one from the system.
TEST(StepMemoryTest, AnEmptiedBlockIsFilledAgainBeforeANewOneIsTaken) {
    StepMemory memory;
    std::deque<Stretch> first_block;
    first_block.push_back(Take(memory, kImage, 1));
    while (memory.BlockCount() == 1) {
        first_block.push_back(Take(memory, kImage, 2));
    }
    // The last stretch taken opened the second block.
    const Stretch second = first_block.back();
    first_block.pop_back();
    const auto* base = static_cast<const std::byte*>(first_block.front().data);
    for (const Stretch& s : first_block) {
        memory.Free(s.data, s.size);
    }
    EXPECT_EQ(memory.BlockCount(), 1u);
    EXPECT_EQ(memory.SpareCount(), 1u);
    std::vector<Stretch> taken;
    while (memory.SpareCount() == 1) {
        taken.push_back(Take(memory, kImage, 3));
    }
    EXPECT_EQ(taken.back().data, base);
    EXPECT_EQ(memory.BlockCount(), 2u);
    EXPECT_TRUE(Holds(second));
    memory.Free(second.data, second.size);
    for (const Stretch& s : taken) {
        EXPECT_TRUE(Holds(s));
        memory.Free(s.data, s.size);
    }
}

TEST(StepMemoryTest, OnlyTheNewestStretchsRoomIsTakenAgain) {
    StepMemory memory;
    const Stretch oldest = Take(memory, kImage, 1);
    const Stretch middle = Take(memory, kImage, 2);
    const Stretch undone = Take(memory, kImage, 3);
    memory.Free(undone.data, undone.size);
    const Stretch again = Take(memory, kImage, 4);
    EXPECT_EQ(again.data, undone.data);
    // The oldest dropped: its room is not the next stretch's.
    memory.Free(oldest.data, oldest.size);
    const Stretch next = Take(memory, kImage, 5);
    EXPECT_TRUE(Holds(middle));
    EXPECT_TRUE(Holds(again));
    EXPECT_TRUE(Holds(next));
    for (const Stretch& s : {middle, again, next}) {
        memory.Free(s.data, s.size);
    }
}

TEST(StepMemoryTest, SmallAndOversizedStretchesComeFromTheHeap) {
    StepMemory memory;
    for (const std::size_t size : {std::size_t{1}, StepMemory::kSmallest - 1, kBulkBlockSize}) {
        const Stretch s = Take(memory, size, 7);
        EXPECT_EQ(memory.BlockCount(), 0u) << size;
        EXPECT_TRUE(Holds(s));
        memory.Free(s.data, s.size);
    }
}

}  // namespace
}  // namespace velmark::test
