// Field-level differences between two pattern files.
#pragma once

#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "platform/kernel/code_pages.h"
#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// One line per difference, in file order, addressed by pattern, row and
// field with the old and new value:
//   pattern 12 row 3 params[2]: 5 -> 7
//   pattern 4 name: "Rush" -> "Rush2"
//   pattern 4 row 0 flags: +End -Hold Button
//   pattern 4 row 1 reserved.22: 00 00 -> 00 01
//   reserved.4 bytes 7 to 8: 00 00 -> ab cd
// Names are quoted with their control characters escaped.
// Empty when the images are identical.
std::vector<std::string> DiffImages(const PatternFile& before, const PatternFile& after,
                                    int code_page = ActiveCodePage());

// The same differences as one JSON document, each value by its path in the
// dump (the paths set takes) and as the dump writes it:
//   {"changes": [{"path": "patterns[12].rows[3].params[2]", "old": 5, "new": 7},
//                {"path": "patterns[4].name", "old": "Rush", "new": "Rush2"},
//                {"path": "patterns[4].rows[0].flags", "old": [], "new": ["FLAG_END"]}]}
// A reserved area is its whole hex; a name's bytes, where its text alone
// does not give them, are a change of "patterns[N].name_bytes" too.
Json DiffImagesJson(const PatternFile& before, const PatternFile& after,
                    int code_page = ActiveCodePage());

}  // namespace velmark::cpftool
