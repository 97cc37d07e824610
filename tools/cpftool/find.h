// The rows, conditions and names of a pattern file that meet conditions on
// their fields ("type=Throw", "range_max<100", "name~rush").
#pragma once

#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "tools/cpftool/field_paths.h"

namespace velmark::cpftool {

// A row, a pattern's conditions, a pattern's name or the file itself where
// every condition holds, with the values that met them.
struct FindMatch {
    FieldLevel level;  // the narrowest any condition names: a row before conditions before a name
    int pattern;       // -1 for the file
    int row;           // -1 outside rows
    std::vector<FieldSpot> values;
};

// Every match, in file order. `conditions` must not be empty.
std::vector<FindMatch> FindMatches(const PatternFile& file,
                                   const std::vector<FieldCondition>& conditions);

// "patterns[3].rows[5]: type=\"Throw\" dpad=\"Fw\"": the match's JSON path
// and each value that met a condition, as the JSON writes it.
std::string MatchText(const PatternFile& file, const FindMatch& match);

// {"path": "patterns[3].rows[5]", "values": {"patterns[3].rows[5].type": "Throw", ...}}
Json MatchJson(const PatternFile& file, const FindMatch& match);

}  // namespace velmark::cpftool
