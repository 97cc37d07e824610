// Ownership of blocks from the runtime's heap (malloc, calloc, realloc),
// which the layer hands to its callers to be released with free.
#pragma once

#include <cstdlib>
#include <memory>

namespace velmark {

struct HeapFree {
    void operator()(void* block) const noexcept { std::free(block); }
};

template <class T>
using HeapPtr = std::unique_ptr<T, HeapFree>;

}  // namespace velmark
