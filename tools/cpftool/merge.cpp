#include "tools/cpftool/merge.h"

#include <algorithm>
#include <cstring>

#include "tools/cpftool/located_json.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

// The three images and the one being made, seen through one section.
struct Sides {
    std::span<const std::byte> base;
    std::span<const std::byte> ours;
    std::span<const std::byte> theirs;
    std::span<std::byte> merged;  // starts as ours
};

bool Same(std::span<const std::byte> a, std::span<const std::byte> b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Merges bytes [offset, offset + size) as one field. Returns false when both
// sides changed them differently; the merged bytes then stay ours.
bool MergePiece(const Sides& sides, std::size_t offset, std::size_t size) {
    const auto base = sides.base.subspan(offset, size);
    const auto ours = sides.ours.subspan(offset, size);
    const auto theirs = sides.theirs.subspan(offset, size);
    if (Same(ours, theirs) || Same(theirs, base))
        return true;
    if (Same(ours, base)) {
        std::copy(theirs.begin(), theirs.end(), sides.merged.begin() + offset);
        return true;
    }
    return false;
}

// Each bit on its own: a bit either side flipped is flipped.
void MergeFlagBits(const Sides& sides, const FieldDesc& field) {
    const auto base = static_cast<std::uint32_t>(ReadValue(sides.base, field, 0));
    const auto ours = static_cast<std::uint32_t>(ReadValue(sides.ours, field, 0));
    const auto theirs = static_cast<std::uint32_t>(ReadValue(sides.theirs, field, 0));
    const std::uint32_t merged = base ^ ((ours ^ base) | (theirs ^ base));
    WriteValue(sides.merged, field, 0, merged);
}

std::string Conflict(const std::string& where, const std::string& base, const std::string& ours,
                     const std::string& theirs) {
    return where + ": base " + base + ", ours " + ours + ", theirs " + theirs;
}

// A reserved area in conflict, as diff shows a changed one: of a long area
// only the stretch where the three sides differ, with its place in the area
// counted from 0.
std::string BytesConflict(const Section& section, const FieldDesc& field, const Sides& sides) {
    const auto size = static_cast<std::size_t>(field.size);
    const auto base = sides.base.subspan(field.offset, size);
    const auto ours = sides.ours.subspan(field.offset, size);
    const auto theirs = sides.theirs.subspan(field.offset, size);
    std::string label = FieldAddress(section, FieldLabel(field, 0));
    const auto [from, to] = StretchToShow(
        size, [&](std::size_t i) { return base[i] != ours[i] || base[i] != theirs[i]; }, label);
    return Conflict(label, HexBytes(base.subspan(from, to - from)),
                    HexBytes(ours.subspan(from, to - from)),
                    HexBytes(theirs.subspan(from, to - from)));
}

void MergeFields(const Section& section, const Sides& sides, std::vector<std::string>& conflicts) {
    for (const auto& field : section.fields) {
        if (field.kind == FieldKind::kFlags) {
            MergeFlagBits(sides, field);
            continue;
        }
        if (field.kind == FieldKind::kBytes) {
            const auto size = static_cast<std::size_t>(field.size);
            if (!MergePiece(sides, field.offset, size))
                conflicts.push_back(BytesConflict(section, field, sides));
            continue;
        }
        for (int e = 0; e < field.count; ++e) {
            const std::size_t offset = field.offset + static_cast<std::size_t>(e) * field.size;
            if (MergePiece(sides, offset, static_cast<std::size_t>(field.size)))
                continue;
            const auto value = [&](std::span<const std::byte> side) {
                return DescribeValue(field, ReadValue(side, field, e));
            };
            conflicts.push_back(Conflict(FieldAddress(section, FieldLabel(field, e)),
                                         value(sides.base), value(sides.ours),
                                         value(sides.theirs)));
        }
    }
}

// A name as a modder reads it: its text, or its bytes when the text does
// not tell them apart.
std::string DescribeName(std::span<const std::byte> bytes, int code_page) {
    PatternName name;
    std::memcpy(&name, bytes.data(), sizeof name);
    if (NameTextIsEnough(name, code_page))
        return Json(NameText(name, code_page)).dump();
    return HexBytes(bytes);
}

void MergeName(const Section& section, const Sides& sides, int code_page,
               std::vector<std::string>& conflicts) {
    if (MergePiece(sides, 0, section.size))
        return;
    conflicts.push_back(Conflict(section.address, DescribeName(sides.base, code_page),
                                 DescribeName(sides.ours, code_page),
                                 DescribeName(sides.theirs, code_page)));
}

}  // namespace

MergeResult MergeImages(const PatternFile& base, const PatternFile& ours, const PatternFile& theirs,
                        int code_page) {
    MergeResult result{std::make_unique<PatternFile>(ours), {}};
    for (const Section& section : AllSections()) {
        const Sides sides{SectionBytes(base, section), SectionBytes(ours, section),
                          SectionBytes(theirs, section),
                          FileBytes(*result.merged).subspan(section.offset, section.size)};
        if (section.fields.empty()) {
            MergeName(section, sides, code_page, result.conflicts);
        } else {
            MergeFields(section, sides, result.conflicts);
        }
    }
    return result;
}

}  // namespace velmark::cpftool
