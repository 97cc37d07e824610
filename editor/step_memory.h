// Where the history keeps the bytes of its large steps (a load's whole
// image, a pattern moved): blocks from the system filled in the order the
// steps are made, each given back once every step in it is gone. Until the
// history reaches its bound, every load's step is memory the program never
// had; taken a large block at a time it comes in with a fault a block
// instead of one a page. Steps go oldest first, or newest first when a new
// change drops the undone ones, so the blocks in use stay few and full.
// Used from the thread that runs the editor.
#pragma once

#include <cstddef>
#include <vector>

namespace velmark {

class StepMemory {
  public:
    // Smaller stretches (a row, a name) come from the heap.
    static constexpr std::size_t kSmallest = std::size_t{16} << 10;

    StepMemory() = default;
    StepMemory(const StepMemory&) = delete;
    StepMemory& operator=(const StepMemory&) = delete;
    ~StepMemory();

    void* Allocate(std::size_t size);
    void Free(void* data, std::size_t size) noexcept;

    // The blocks holding stretches or being filled, and the emptied ones
    // kept to be filled again.
    std::size_t BlockCount() const { return blocks_.size(); }
    std::size_t SpareCount() const { return spares_.size(); }

    // Emptied blocks kept rather than given back: a history at its bound
    // empties its oldest block as it fills a new one, and a block filled
    // again costs nothing, where a new one comes zeroed from the system.
    static constexpr std::size_t kSpares = 2;

  private:
    struct Block {
        std::byte* base;
        std::size_t used;  // filled from the start, in the order asked for
        std::size_t live;  // stretches not yet freed
    };
    Block* Find(const void* data) noexcept;

    std::vector<Block> blocks_;  // the last is the one being filled
    std::vector<std::byte*> spares_;
};

StepMemory& TheStepMemory();

// The allocator of a step's bytes.
template <class T>
struct StepAllocator {
    using value_type = T;
    StepAllocator() = default;
    template <class U>
    StepAllocator(const StepAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        return static_cast<T*>(TheStepMemory().Allocate(n * sizeof(T)));
    }
    void deallocate(T* data, std::size_t n) noexcept { TheStepMemory().Free(data, n * sizeof(T)); }
    template <class U>
    bool operator==(const StepAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace velmark
