#include "tools/cpftool/diff.h"

#include <algorithm>

#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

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
        lines.push_back(Change(section.address, QuotedText(old_text), QuotedText(new_text)));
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

// A reserved area reads as its bytes, under its key in the JSON. Of a long
// area (the file's 184 bytes) only the changed stretch is shown, with its
// place in the area counted from 0.
void DiffBytes(const Section& section, const FieldDesc& field, std::span<const std::byte> before,
               std::span<const std::byte> after, std::vector<std::string>& lines) {
    const auto old_bytes = FieldBytes(before, field);
    const auto new_bytes = FieldBytes(after, field);
    if (std::equal(old_bytes.begin(), old_bytes.end(), new_bytes.begin()))
        return;
    std::string label = FieldAddress(section, FieldLabel(field, 0));
    const auto [from, to] = StretchToShow(
        old_bytes.size(), [&](std::size_t i) { return old_bytes[i] != new_bytes[i]; }, label);
    lines.push_back(Change(label, HexBytes(old_bytes.subspan(from, to - from)),
                           HexBytes(new_bytes.subspan(from, to - from))));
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
            if (field.kind == FieldKind::kFlags) {
                lines.push_back(FieldAddress(section, FieldLabel(field, e)) + ": " +
                                FlagChange(static_cast<std::uint32_t>(old_value),
                                           static_cast<std::uint32_t>(new_value)));
                continue;
            }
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
