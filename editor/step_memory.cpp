#include "editor/step_memory.h"

#include <new>

#include "platform/kernel/bulk_memory.h"

namespace velmark {
namespace {

// What a stretch takes of a block: a whole number of cache lines, so that
// every stretch starts on one.
constexpr std::size_t kGrain = 64;

constexpr std::size_t Rounded(std::size_t size) {
    return (size + kGrain - 1) & ~(kGrain - 1);
}

// Larger stretches than this would leave too much of a block unused; none
// of the history's is (a whole image is a tenth of a block).
constexpr std::size_t kLargest = kBulkBlockSize / 4;

}  // namespace

StepMemory::~StepMemory() {
    for (const Block& block : blocks_) {
        FreeBulkBlock(block.base);
    }
    for (std::byte* spare : spares_) {
        FreeBulkBlock(spare);
    }
}

void* StepMemory::Allocate(std::size_t size) {
    if (size < kSmallest || size > kLargest) {
        return ::operator new(size);
    }
    const std::size_t taken = Rounded(size);
    if (blocks_.empty() || blocks_.back().used + taken > kBulkBlockSize) {
        std::byte* base = nullptr;
        if (!spares_.empty()) {
            base = spares_.back();
            spares_.pop_back();
        } else {
            base = static_cast<std::byte*>(AllocateBulkBlock());
        }
        if (base == nullptr) {
            return ::operator new(size);
        }
        blocks_.push_back(Block{base, 0, 0});
    }
    Block& block = blocks_.back();
    std::byte* data = block.base + block.used;
    block.used += taken;
    ++block.live;
    return data;
}

void StepMemory::Free(void* data, std::size_t size) noexcept {
    Block* block = data == nullptr ? nullptr : Find(data);
    if (block == nullptr) {
        ::operator delete(data);
        return;
    }
    --block->live;
    const bool last_block = block == &blocks_.back();
    if (block->live == 0) {
        if (last_block) {
            block->used = 0;  // filled again from its start
        } else {
            if (spares_.size() < kSpares) {
                spares_.push_back(block->base);
            } else {
                FreeBulkBlock(block->base);
            }
            blocks_.erase(blocks_.begin() + (block - blocks_.data()));
        }
    } else if (last_block && static_cast<std::byte*>(data) + Rounded(size) ==
                                 block->base + block->used) {
        // The newest stretch (a step dropped for a new change): its room is
        // the next one's.
        block->used -= Rounded(size);
    }
}

StepMemory::Block* StepMemory::Find(const void* data) noexcept {
    const auto* byte = static_cast<const std::byte*>(data);
    // Few blocks are in use; the newest is where steps come and go most.
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        if (byte >= it->base && byte < it->base + kBulkBlockSize) {
            return &*it;
        }
    }
    return nullptr;
}

StepMemory& TheStepMemory() {
    // Never destroyed: the history, a static too, frees its steps into it
    // at exit.
    static StepMemory* const memory = new StepMemory;
    return *memory;
}

}  // namespace velmark
