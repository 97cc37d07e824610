#include "platform/kernel/bulk_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmark {

void* AllocateBulkBlock() {
    // Twice the size, then what lies outside the aligned block given back:
    // a large page must start at a multiple of its size.
    void* mapped = ::mmap(nullptr, 2 * kBulkBlockSize, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kBulkBlockSize - 1) & ~(kBulkBlockSize - 1);
    if (aligned > start) {
        ::munmap(mapped, aligned - start);
    }
    const std::uintptr_t end = start + 2 * kBulkBlockSize;
    if (end > aligned + kBulkBlockSize) {
        ::munmap(reinterpret_cast<void*>(aligned + kBulkBlockSize),
                 end - aligned - kBulkBlockSize);
    }
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    // Refused where the kernel has no large pages for us; the block then
    // comes a page at a time, as heap memory would.
    ::madvise(block, kBulkBlockSize, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeBulkBlock(void* block) {
    if (block != nullptr) {
        ::munmap(block, kBulkBlockSize);
    }
}

}  // namespace velmark
