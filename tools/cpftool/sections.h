// The parts of a pattern image that dump, diff, check and merge walk: the
// file's own fields, each pattern's name, rows and conditions, with the
// field table of each (document/field_table.h) and the address by which
// output names a field in it.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "document/field_table.h"
#include "document/pattern_file.h"

namespace velmark::cpftool {

//-----------------------------------------------------------------------------
// [SECTION] Containers and sections
//-----------------------------------------------------------------------------

// The containers inside an image.
std::span<const std::byte> FileBytes(const PatternFile& file);
std::span<std::byte> FileBytes(PatternFile& file);
std::span<const std::byte> RowBytes(const PatternFile& file, int pattern, int row);
std::span<std::byte> RowBytes(PatternFile& file, int pattern, int row);
std::span<const std::byte> ConditionBytes(const PatternFile& file, int pattern);
std::span<std::byte> ConditionBytes(PatternFile& file, int pattern);

// A part of the image that diff and check walk: the file's own fields, a
// pattern's name, a command row, a pattern's conditions.
struct Section {
    std::string address;                // "pattern 12 row 3"; "" for the file's own fields
    int pattern;                        // -1 for the file's own fields
    std::span<const FieldDesc> fields;  // empty for a name
    std::size_t offset;                 // of the container in the image
    std::size_t size;
    int row = -1;  // of a command row; -1 for any other part
};

// Every part of the image, in the order of the dump: the file's fields,
// then for each pattern its name, its rows and its conditions.
const std::vector<Section>& AllSections();

// The bytes of `section` in `file`.
std::span<const std::byte> SectionBytes(const PatternFile& file, const Section& section);

//-----------------------------------------------------------------------------
// [SECTION] Field addresses
//-----------------------------------------------------------------------------

// The label of a field in `section`: "pattern 12 row 3 params[2]".
std::string FieldAddress(const Section& section, const std::string& label);

// "params[2]" for an element of a multi-value field, "reserved.15" for a
// reserved field (its path in the JSON, the same in every output), the bare
// key otherwise.
std::string FieldLabel(const FieldDesc& field, int element);

// The stretch [from, to) of a reserved area that a diff or a conflict
// shows: the whole of a short area; of a long one (the file's 184 bytes)
// the bytes from the first to the last at which `differs(i)` holds, with
// " bytes FROM to LAST" (their places in the area, from 0) added to `label`.
struct Stretch {
    std::size_t from;
    std::size_t to;
};
template <typename Differs>
Stretch StretchToShow(std::size_t size, Differs differs, std::string& label) {
    constexpr std::size_t kShownWhole = 16;
    if (size <= kShownWhole)
        return {0, size};
    std::size_t from = 0;
    while (from < size && !differs(from))
        ++from;
    std::size_t to = size;
    while (to > from && !differs(to - 1))
        --to;
    label += " bytes " + std::to_string(from) + " to " + std::to_string(to - 1);
    return {from, to};
}

}  // namespace velmark::cpftool
