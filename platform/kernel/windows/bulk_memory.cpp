#include "platform/kernel/bulk_memory.h"

#include "platform/win32.h"

namespace velmark {

// Large pages need a privilege users do not hold; the block is committed as
// it is, its pages coming as they are first written.
void* AllocateBulkBlock() {
    return VirtualAlloc(nullptr, kBulkBlockSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void FreeBulkBlock(void* block) {
    if (block != nullptr) {
        VirtualFree(block, 0, MEM_RELEASE);
    }
}

}  // namespace velmark
