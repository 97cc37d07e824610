/*
 * Compares two pattern files section by section and reports each differing value, either as text
 * lines or as one JSON document of path, old and new entries. WalkChanges does the comparing for
 * both outputs and hands each difference to a callback, so DiffImages and DiffImagesJson differ
 * only in how they format a change. Names are compared by their text in the given code page, and
 * their raw bytes are added whenever either name's text does not give its bytes back.
 */
#include "tools/cpftool/diff.h"

#include <algorithm>

#include "tools/cpftool/dump_and_build.h"
#include "tools/cpftool/field_paths.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

// With four iterators, std::equal returns false when the lengths differ, so spans of different
// sizes count as changed instead of being read past the shorter end.
bool SameBytes(std::span<const std::byte> a, std::span<const std::byte> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Calls on_name(section) for each name whose bytes differ, and
// on_field(section, field, element) for each value that differs (a reserved
// area as a whole, element 0), in file order.
template <typename OnName, typename OnField>
void WalkChanges(const PatternFile& before, const PatternFile& after, OnName on_name,
                 OnField on_field) {
    for (const Section& section : AllSections()) {
        const auto old_bytes = SectionBytes(before, section);
        const auto new_bytes = SectionBytes(after, section);
        // Comparing the whole section first lets every unchanged section skip the per-field reads.
        if (SameBytes(old_bytes, new_bytes))
            continue;
        if (section.fields.empty()) {
            on_name(section);
            continue;
        }
        for (const auto& field : section.fields) {
            // A reserved byte area cannot go through ReadValue, which yields one number. It is
            // compared whole and reported once, as element 0.
            if (field.kind == FieldKind::kBytes) {
                if (!SameBytes(FieldBytes(old_bytes, field), FieldBytes(new_bytes, field)))
                    on_field(section, field, 0);
                continue;
            }
            // Each element is compared on its own, so a change to params[2] alone gives exactly
            // one callback, with e == 2.
            for (int e = 0; e < field.count; ++e) {
                if (ReadValue(old_bytes, field, e) != ReadValue(new_bytes, field, e))
                    on_field(section, field, e);
            }
        }
    }
}

// True when the text of both names gives their bytes back: the bytes then
// need not be shown.
bool NamesTellAll(const PatternFile& before, const PatternFile& after, int pattern, int code_page) {
    return NameTextIsEnough(before.names[pattern], code_page) &&
           NameTextIsEnough(after.names[pattern], code_page);
}

std::string Change(const std::string& where, const std::string& before, const std::string& after) {
    return where + ": " + before + " -> " + after;
}

void DiffName(const Section& section, const PatternFile& before, const PatternFile& after,
              int code_page, std::vector<std::string>& lines) {
    const std::string old_text = NameText(before.names[section.pattern], code_page);
    const std::string new_text = NameText(after.names[section.pattern], code_page);
    // This runs only when the section's bytes differ, so the two texts may still be equal. Names
    // that differ only after the NUL produce just the bytes line below.
    if (old_text != new_text) {
        lines.push_back(Change(section.address, QuotedText(old_text), QuotedText(new_text)));
    }
    // Bytes the text does not show (after the NUL, or no NUL at all) differ too.
    if (!NamesTellAll(before, after, section.pattern, code_page)) {
        lines.push_back(Change(section.address + " bytes", HexBytes(SectionBytes(before, section)),
                               HexBytes(SectionBytes(after, section))));
    }
}

// A reserved area reads as its bytes, under its key in the JSON. Of a long
// area (the file's 184 bytes) only the changed stretch is shown, with its
// place in the area counted from 0.
std::string DiffBytes(const Section& section, const FieldDesc& field,
                      std::span<const std::byte> before, std::span<const std::byte> after) {
    const auto old_bytes = FieldBytes(before, field);
    const auto new_bytes = FieldBytes(after, field);
    std::string label = FieldAddress(section, FieldLabel(field, 0));
    // Both slices come from the same field description. The returned pair is used as a half-open
    // range: subspan takes to - from bytes starting at from.
    const auto [from, to] = StretchToShow(
        old_bytes.size(), [&](std::size_t i) { return old_bytes[i] != new_bytes[i]; }, label);
    return Change(label, HexBytes(old_bytes.subspan(from, to - from)),
                  HexBytes(new_bytes.subspan(from, to - from)));
}

// For a byte area, `e` is ignored and the changed stretch of the whole area is shown.
std::string DiffValue(const Section& section, const FieldDesc& field, int e,
                      std::span<const std::byte> before, std::span<const std::byte> after) {
    if (field.kind == FieldKind::kBytes)
        return DiffBytes(section, field, before, after);
    const std::int64_t old_value = ReadValue(before, field, e);
    const std::int64_t new_value = ReadValue(after, field, e);
    const std::string where = FieldAddress(section, FieldLabel(field, e));
    // Flags are shown as the bits set and cleared (for example "+End -Hold Button") rather than as
    // old -> new words.
    if (field.kind == FieldKind::kFlags) {
        return where + ": " +
               FlagChange(static_cast<std::uint32_t>(old_value),
                          static_cast<std::uint32_t>(new_value));
    }
    return Change(where, DescribeValue(field, old_value), DescribeValue(field, new_value));
}

Json JsonChange(std::string path, Json before, Json after) {
    return {{"path", std::move(path)}, {"old", std::move(before)}, {"new", std::move(after)}};
}

}  // namespace

std::vector<std::string> DiffImages(const PatternFile& before, const PatternFile& after,
                                    int code_page) {
    std::vector<std::string> lines;
    WalkChanges(
        before, after,
        [&](const Section& section) { DiffName(section, before, after, code_page, lines); },
        [&](const Section& section, const FieldDesc& field, int e) {
            // The section's bytes are looked up again for each changed value. Only the changed
            // values of sections that differ get this far.
            lines.push_back(DiffValue(section, field, e, SectionBytes(before, section),
                                      SectionBytes(after, section)));
        });
    return lines;
}

Json DiffImagesJson(const PatternFile& before, const PatternFile& after, int code_page) {
    // An explicit empty array means identical files give "changes": [] rather than null.
    Json changes = Json::array();
    WalkChanges(
        before, after,
        [&](const Section& section) {
            const int p = section.pattern;
            const std::string path = JsonContainerPath(FieldLevel::kName, p, -1);
            const std::string old_text = NameText(before.names[p], code_page);
            const std::string new_text = NameText(after.names[p], code_page);
            if (old_text != new_text)
                changes.push_back(JsonChange(path, old_text, new_text));
            if (!NamesTellAll(before, after, p, code_page)) {
                // The "_bytes" suffix appended to the name's path gives the
                // "patterns[N].name_bytes" path that diff.h lists.
                changes.push_back(JsonChange(path + "_bytes",
                                             HexBytes(SectionBytes(before, section)),
                                             HexBytes(SectionBytes(after, section))));
            }
        },
        [&](const Section& section, const FieldDesc& field, int e) {
            // The section's level selects the shape of the path that JsonFieldPath builds for its
            // fields.
            const FieldLevel level = SectionLevel(section);
            changes.push_back(
                JsonChange(JsonFieldPath(level, section.pattern, section.row, &field, e),
                           FieldValueToJson(SectionBytes(before, section), field, e),
                           FieldValueToJson(SectionBytes(after, section), field, e)));
        });
    return {{"changes", std::move(changes)}};
}

}  // namespace velmark::cpftool
