// Memory in large blocks straight from the system, for what a program keeps
// in bulk and lets go of in the order it came (the undo history's large
// steps). A page the heap takes new from the system costs a fault the
// first time it is written, and on a virtual machine that fault can cost
// far more than writing the page; a block is asked for as one large page
// where the system has them, so that it comes in with one fault.
#pragma once

#include <cstddef>

namespace velmark {

inline constexpr std::size_t kBulkBlockSize = std::size_t{2} << 20;

// A block of kBulkBlockSize bytes aligned to its size, ready for reading
// and writing; nullptr when the system has no memory for it.
void* AllocateBulkBlock();
void FreeBulkBlock(void* block);

}  // namespace velmark
