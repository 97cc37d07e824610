// Byte-level helpers for the editor's tests: records are compared and
// filled as the raw bytes the file holds, reserved ones included.
#pragma once

#include <cstddef>
#include <cstring>
#include <random>

#include "document/pattern_file.h"

namespace velmark::test {

template <typename T>
void FillRandom(T& object, unsigned seed) {
    std::mt19937 rng(seed);
    auto* bytes = reinterpret_cast<unsigned char*>(&object);
    for (std::size_t i = 0; i < sizeof object; ++i)
        bytes[i] = static_cast<unsigned char>(rng());
}

template <typename T>
bool SameBytes(const T& a, const void* b) {
    return std::memcmp(&a, b, sizeof a) == 0;
}

// A row every control can show, so showing and storing it changes nothing.
inline CommandRecord RepresentableRow(unsigned seed) {
    CommandRecord row;
    FillRandom(row, seed);
    row.type = static_cast<std::uint8_t>(row.type % 20);
    row.dpad = static_cast<std::uint8_t>(row.dpad % 9);
    row.flags &= kKnownFlags;
    return row;
}

}  // namespace velmark::test
