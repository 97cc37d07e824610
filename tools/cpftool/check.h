// The values of a pattern file that the editor cannot show faithfully: it
// would show something else, and storing the form would change them. The
// editor's own "no selection" values (a type or D-pad of 255, a condition
// choice of -1) are stored back unchanged and are not reported.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/field_table.h"
#include "document/pattern_file.h"
#include "platform/kernel/code_pages.h"
#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// One line per finding, in file order: a code outside its choice table, flag
// bits outside the seven known ones, a slider outside 0..100, a check-box
// word other than 0 and 1, a name without a NUL. Empty when there is
// nothing to report.
std::vector<std::string> CheckImage(const PatternFile& image);

// The same findings as JSON, each by its path in the dump (the paths set
// takes), its value as the dump writes it (a name as its text in
// `code_page`) and the problem:
//   [{"path": "patterns[3].rows[5].type", "value": 200, "problem": "200 is not in ..."}]
Json CheckImageJson(const PatternFile& image, int code_page = ActiveCodePage());

// What is wrong with `value` of `field` for the editor ("150 is outside 0 to
// 100"), or nullopt when the editor shows it as it is.
std::optional<std::string> ValueProblem(const FieldDesc& field, std::int64_t value);

}  // namespace velmark::cpftool
