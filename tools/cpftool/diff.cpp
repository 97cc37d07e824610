#include "tools/cpftool/diff.h"

#include "tools/cpftool/fields.h"
#include "tools/cpftool/located_json.h"
#include "tools/cpftool/names.h"

namespace velmark::cpftool {
namespace {

std::string Change(const std::string& where, const std::string& before, const std::string& after) {
    return where + ": " + before + " -> " + after;
}

void DiffName(const Section& section, const PatternFile& before, const PatternFile& after,
              int code_page, std::vector<std::string>& lines) {
    const PatternName& old_name = before.names[section.pattern];
    const PatternName& new_name = after.names[section.pattern];
    const std::string old_text = NameText(old_name, code_page);
    const std::string new_text = NameText(new_name, code_page);
    if (old_text != new_text) {
        lines.push_back(Change(section.address, Json(old_text).dump(), Json(new_text).dump()));
    }
    // Bytes the text does not show (after the NUL, or no NUL at all) differ too.
    const auto old_bytes = SectionBytes(before, section);
    const auto new_bytes = SectionBytes(after, section);
    const bool same_bytes = std::equal(old_bytes.begin(), old_bytes.end(), new_bytes.begin());
    const bool text_tells_all =
        NameTextIsEnough(old_name, code_page) && NameTextIsEnough(new_name, code_page);
    if (!same_bytes && !text_tells_all) {
        lines.push_back(
            Change(section.address + " bytes", HexBytes(old_bytes), HexBytes(new_bytes)));
    }
}

void DiffBytes(const Section& section, const FieldDesc& field, std::span<const std::byte> before,
               std::span<const std::byte> after, std::vector<std::string>& lines) {
    for (std::size_t i = field.offset; i < field.offset + field.size; ++i) {
        if (before[i] == after[i])
            continue;
        lines.push_back(Change(FieldAddress(section, "reserved byte " + std::to_string(i)),
                               HexBytes(before.subspan(i, 1)), HexBytes(after.subspan(i, 1))));
    }
}

void DiffFields(const Section& section, std::span<const std::byte> before,
                std::span<const std::byte> after, std::vector<std::string>& lines) {
    for (const auto& field : section.fields) {
        if (field.kind == FieldKind::kBytes) {
            DiffBytes(section, field, before, after, lines);
            continue;
        }
        for (int e = 0; e < field.count; ++e) {
            const std::int64_t old_value = ReadValue(before, field, e);
            const std::int64_t new_value = ReadValue(after, field, e);
            if (old_value == new_value)
                continue;
            lines.push_back(Change(FieldAddress(section, FieldLabel(field, e)),
                                   DescribeValue(field, old_value),
                                   DescribeValue(field, new_value)));
        }
    }
}

}  // namespace

std::vector<std::string> DiffImages(const PatternFile& before, const PatternFile& after,
                                    int code_page) {
    std::vector<std::string> lines;
    for (const Section& section : AllSections()) {
        if (section.fields.empty()) {
            DiffName(section, before, after, code_page, lines);
        } else {
            DiffFields(section, SectionBytes(before, section), SectionBytes(after, section), lines);
        }
    }
    return lines;
}

}  // namespace velmark::cpftool
