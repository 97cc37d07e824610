// Fields named on the command line by the paths of the JSON format
// ("patterns[3].rows[5].params[2]", "guard_percent"), with choices of many
// ("patterns[*]", "rows[10-19]", "params[0,2]"), values written as the JSON
// writes them, and conditions on fields ("type=Throw", "range_max<100",
// "name~Rush") that set and find test rows, conditions and names against.
//
// Index
//   [SECTION] Paths
//   [SECTION] Values
//   [SECTION] Conditions
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/field_table.h"
#include "document/pattern_file.h"
#include "tools/cpftool/located_json.h"
#include "tools/cpftool/result.h"
#include "tools/cpftool/sections.h"

namespace velmark::cpftool {

//-----------------------------------------------------------------------------
// [SECTION] Paths
//-----------------------------------------------------------------------------

// Where a field lives: the file's own fields, a pattern's name, a command
// row, a pattern's conditions.
enum class FieldLevel { kFile, kName, kRow, kConditions };

// The fields a path names: every combination of the chosen patterns, rows
// and elements.
struct FieldPath {
    FieldLevel level = FieldLevel::kFile;
    std::vector<int> patterns;         // every pattern where the path chose none
    std::vector<int> rows;             // kRow only; every row where the path chose none
    const FieldDesc* field = nullptr;  // null for a name
    std::vector<int> elements;         // of `field`; every element where the path chose none
    std::string text;                  // as written, for messages
};

// Reads a path as the JSON format writes it: "guard_percent",
// "patterns[3].name", "patterns[*].rows[10-19].params[2]",
// "patterns[0,5].conditions.weight", "patterns[1].rows[0].reserved.22". A
// choice is "*", a number, "A-B" or a list of those separated by commas.
// With `relative`, a path may leave out what comes before its field:
// "type" is "patterns[*].rows[*].type", "weight" is
// "patterns[*].conditions.weight", "conditions.weight" and "rows[3].type"
// likewise; a bare key names a row's field first, then a condition, then a
// field of the file. The failure names what is wrong in the path.
Result<FieldPath> ParseFieldPath(std::string_view text, bool relative);

// The JSON path of a container: "patterns[3].rows[5]", "patterns[3].conditions",
// "patterns[3].name"; "" for the file's own fields.
std::string JsonContainerPath(FieldLevel level, int pattern, int row);

// The JSON path of one field: "patterns[3].rows[5].params[2]",
// "patterns[3].name", "guard_percent". `pattern`, `row` and `element` are
// ignored where the level or the field has none.
std::string JsonFieldPath(FieldLevel level, int pattern, int row, const FieldDesc* field,
                          int element);

// The level of a part of the image that diff and check walk.
FieldLevel SectionLevel(const Section& section);

// The bytes of the container that holds fields of `level` (not kName).
std::span<const std::byte> LevelBytes(const PatternFile& file, FieldLevel level, int pattern,
                                      int row);
std::span<std::byte> LevelBytes(PatternFile& file, FieldLevel level, int pattern, int row);

//-----------------------------------------------------------------------------
// [SECTION] Values
//-----------------------------------------------------------------------------

// One value for a field, as its bytes (one element's); for a name, its 40
// bytes in the code page (in a condition on a name, none: the text is
// compared).
struct FieldValue {
    std::vector<std::byte> bytes;
    std::string shown;  // as given
};

// Reads `text` as a value of the field `path` names, as the JSON format
// writes one: a choice by name or code, flags as names separated by commas
// (or a JSON list), a check box as true, false or a number, a reserved area
// as hex, a name as its text in `code_page`. Any JSON value is taken as
// JSON; other text as a string. A value the editor would not show as it is
// (a slider past 100, a code outside its table) is refused too. The failure
// names the path, the value and why.
Result<FieldValue> ParseFieldValue(const FieldPath& path, std::string_view text, int code_page);

// The number a FieldValue of a field that is not kBytes holds.
std::int64_t ValueNumber(const FieldDesc& field, const FieldValue& value);

//-----------------------------------------------------------------------------
// [SECTION] Conditions
//-----------------------------------------------------------------------------

enum class Comparison { kEqual, kNotEqual, kLess, kLessOrEqual, kGreater, kGreaterOrEqual, kHas };

// "KEY OP VALUE": OP is =, !=, <, <=, >, >= or ~ (a name that contains the
// text, in any case of ASCII letters). KEY is a relative path (ParseFieldPath).
// For flags, = means every flag given is set and != that none of them is;
// for a field of several values (params) the condition holds when one of the
// chosen elements meets it.
struct FieldCondition {
    FieldPath path;
    Comparison comparison;
    FieldValue value;
    std::string text;  // as written, for messages
};

// The failure names the condition and what is wrong with it.
Result<FieldCondition> ParseFieldCondition(std::string_view text);

// One value of a pattern file: a field's element, or a pattern's name
// (`field` null).
struct FieldSpot {
    FieldLevel level;
    int pattern;  // -1 for the file's own fields
    int row;      // -1 outside rows
    const FieldDesc* field;
    int element;

    bool operator==(const FieldSpot&) const = default;
};

// The values that meet `condition` in pattern `pattern`, row `row` of
// `file`, in file order; none when it does not hold there (ConditionHolds).
std::vector<FieldSpot> ValuesMeeting(const FieldCondition& condition, const PatternFile& file,
                                     int pattern, int row);

// The JSON path of a value ("patterns[3].rows[5].type") and the value as the
// JSON writes it ("Throw").
std::string JsonSpotPath(const FieldSpot& spot);
Json SpotValue(const PatternFile& file, const FieldSpot& spot);

// True when `condition` holds in pattern `pattern`, row `row` of `file`.
// `row` is -1 where no row is meant: a condition on rows then holds when
// one of its rows meets it. A condition whose path chose other patterns (or
// rows) does not hold.
bool ConditionHolds(const FieldCondition& condition, const PatternFile& file, int pattern, int row);

}  // namespace velmark::cpftool
