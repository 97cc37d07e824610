#include "document/field_table.h"

#include <algorithm>
#include <cstring>

namespace velmark {
namespace {

std::size_t ValueOffset(const FieldDesc& field, int element) {
    return field.offset + static_cast<std::size_t>(element) * static_cast<std::size_t>(field.size);
}

}  // namespace

std::span<const FieldDesc> FileFields() {
    return kFileFields;
}
std::span<const FieldDesc> RowFields() {
    return kRowFields;
}
std::span<const FieldDesc> ConditionFields() {
    return kConditionFields;
}
std::span<const FlagDesc> FlagFields() {
    return kFlagFields;
}

std::int64_t MinValue(const FieldDesc& field) {
    return field.is_signed ? -(std::int64_t{1} << (8 * field.size - 1)) : 0;
}

std::int64_t MaxValue(const FieldDesc& field) {
    const int bits = 8 * field.size - (field.is_signed ? 1 : 0);
    return (std::int64_t{1} << bits) - 1;
}

std::int64_t ReadValue(std::span<const std::byte> container, const FieldDesc& field, int element) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, container.data() + ValueOffset(field, element), field.size);
    const int unused_bits = 64 - 8 * field.size;
    if (field.is_signed && unused_bits > 0) {
        // Shift the sign bit to the top and back to extend it.
        return static_cast<std::int64_t>(raw << unused_bits) >> unused_bits;
    }
    return static_cast<std::int64_t>(raw);
}

void WriteValue(std::span<std::byte> container, const FieldDesc& field, int element,
                std::int64_t value) {
    const auto raw = static_cast<std::uint64_t>(value);
    std::memcpy(container.data() + ValueOffset(field, element), &raw, field.size);
}

std::span<const std::byte> FieldBytes(std::span<const std::byte> container,
                                      const FieldDesc& field) {
    return container.subspan(field.offset, static_cast<std::size_t>(field.size) * field.count);
}

bool FieldIsZero(std::span<const std::byte> container, const FieldDesc& field) {
    const auto bytes = FieldBytes(container, field);
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

std::span<const std::byte> BytesOf(const CommandRecord& row) {
    return std::as_bytes(std::span(&row, 1));
}
std::span<std::byte> BytesOf(CommandRecord& row) {
    return std::as_writable_bytes(std::span(&row, 1));
}
std::span<const std::byte> BytesOf(const OperatingConditions& conditions) {
    return std::as_bytes(std::span(&conditions, 1));
}
std::span<std::byte> BytesOf(OperatingConditions& conditions) {
    return std::as_writable_bytes(std::span(&conditions, 1));
}

}  // namespace velmark
