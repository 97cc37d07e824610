#include "tools/cpftool/sections.h"

namespace velmark::cpftool {
namespace {

std::size_t PatternOffset(int pattern) {
    return offsetof(PatternFile, patterns) + sizeof(Pattern) * static_cast<std::size_t>(pattern);
}

std::size_t RowOffset(int pattern, int row) {
    return PatternOffset(pattern) + sizeof(CommandRecord) * static_cast<std::size_t>(row);
}

std::size_t ConditionOffset(int pattern) {
    return PatternOffset(pattern) + offsetof(Pattern, conditions);
}

std::size_t NameOffset(int pattern) {
    return offsetof(PatternFile, names) + sizeof(PatternName) * static_cast<std::size_t>(pattern);
}

}  // namespace

std::span<const std::byte> FileBytes(const PatternFile& file) {
    return ImageBytes(file);
}

std::span<std::byte> FileBytes(PatternFile& file) {
    return {reinterpret_cast<std::byte*>(&file), kPatternFileSize};
}

std::span<const std::byte> RowBytes(const PatternFile& file, int pattern, int row) {
    return FileBytes(file).subspan(RowOffset(pattern, row), sizeof(CommandRecord));
}

std::span<std::byte> RowBytes(PatternFile& file, int pattern, int row) {
    return FileBytes(file).subspan(RowOffset(pattern, row), sizeof(CommandRecord));
}

std::span<const std::byte> ConditionBytes(const PatternFile& file, int pattern) {
    return FileBytes(file).subspan(ConditionOffset(pattern), sizeof(OperatingConditions));
}

std::span<std::byte> ConditionBytes(PatternFile& file, int pattern) {
    return FileBytes(file).subspan(ConditionOffset(pattern), sizeof(OperatingConditions));
}

const std::vector<Section>& AllSections() {
    static const std::vector<Section> sections = [] {
        std::vector<Section> all;
        all.push_back({"", -1, FileFields(), 0, kPatternFileSize});
        for (int p = 0; p < kPatternCount; ++p) {
            const std::string pattern = "pattern " + std::to_string(p);
            all.push_back({pattern + " name", p, {}, NameOffset(p), sizeof(PatternName)});
            for (int r = 0; r < kRowCount; ++r) {
                all.push_back({pattern + " row " + std::to_string(r), p, RowFields(),
                               RowOffset(p, r), sizeof(CommandRecord), r});
            }
            all.push_back({pattern + " conditions", p, ConditionFields(), ConditionOffset(p),
                           sizeof(OperatingConditions)});
        }
        return all;
    }();
    return sections;
}

std::span<const std::byte> SectionBytes(const PatternFile& file, const Section& section) {
    return FileBytes(file).subspan(section.offset, section.size);
}

std::string FieldAddress(const Section& section, const std::string& label) {
    return section.address.empty() ? label : section.address + " " + label;
}

std::string FieldLabel(const FieldDesc& field, int element) {
    if (field.reserved)
        return std::string("reserved.") + field.key;
    if (field.count > 1)
        return std::string(field.key) + "[" + std::to_string(element) + "]";
    return field.key;
}

}  // namespace velmark::cpftool
