#include "document/pattern_file.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace velmark {

static_assert(std::is_trivially_copyable_v<PatternFile>);
static_assert(std::is_standard_layout_v<PatternFile>);

std::int32_t GetConditionWord(const OperatingConditions& conditions, int word) {
    assert(word >= 0 && word < kConditionWordCount);
    std::int32_t value;
    std::memcpy(&value, reinterpret_cast<const char*>(&conditions) + 4 * word, sizeof value);
    return value;
}

void SetConditionWord(OperatingConditions& conditions, int word, std::int32_t value) {
    assert(word >= 0 && word < kConditionWordCount);
    std::memcpy(reinterpret_cast<char*>(&conditions) + 4 * word, &value, sizeof value);
}

void Clear(PatternFile& file) {
    std::memset(&file, 0, sizeof file);
}

std::size_t ReplaceFromBytes(PatternFile& file, const void* data, std::size_t size) {
    const std::size_t placed = std::min(size, kPatternFileSize);
    if (placed > 0) {
        std::memcpy(&file, data, placed);
    }
    return placed;
}

std::span<const std::byte, kPatternFileSize> ImageBytes(const PatternFile& file) {
    return std::span<const std::byte, kPatternFileSize>(reinterpret_cast<const std::byte*>(&file),
                                                        kPatternFileSize);
}

bool ImageEquals(const PatternFile& file, std::span<const std::byte> bytes) {
    return bytes.size() == kPatternFileSize &&
           std::memcmp(&file, bytes.data(), kPatternFileSize) == 0;
}

std::size_t NameLength(const PatternName& name) {
    return strnlen(name.text, kNameSize);
}

bool NameIsTerminated(const PatternName& name) {
    return NameLength(name) < kNameSize;
}

}  // namespace velmark
