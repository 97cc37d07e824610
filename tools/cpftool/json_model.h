// A pattern file as JSON and back, every byte represented.
//
// The JSON is meant to be read and edited by hand:
//   {
//     "guard_percent": 50,
//     "patterns": [
//       {
//         "index": 0,
//         "name": "Rush",
//         "rows": [
//           {
//             "row": 0,
//             "type": {"name": "Special/EX", "code": 16},
//             "dpad": {"name": "Neutral", "code": 0},
//             "params": [0, 0, 5, 0, 0, 0, 0, 0, 0, 0],
//             "flags": {"set": ["FLAG_END"], "word": "0x00000001"},
//             "extra_value": 0
//           }, ...
//         ],
//         "conditions": {"range_min": 0, ..., "y_axis_ref": false, ...}
//       }, ...
//     ]
//   }
// A choice gives its name, its code, or both (which must agree); a code
// outside its table has no name. A check box is true or false, or its number
// when the word holds neither 0 nor 1. "reserved" objects, keyed by byte
// offset (rows, file) or word number (conditions), appear only where those
// bytes are not zero. "name_bytes" (40 bytes in hex) appears only where the
// text alone would not give the stored bytes back.
#pragma once

#include <memory>
#include <string_view>

#include "document/codepage.h"
#include "document/pattern_file.h"
#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// The whole image as JSON. Names are decoded from `code_page`.
Json DumpToJson(const PatternFile& file, int code_page = ActiveCodePage());

// The image `doc` describes. Returns nullptr and fills `fault` with the path,
// line and reason of the first thing wrong: an unknown or missing field, a
// value outside its width, a name that does not fit, a choice name not in
// its table, a name and code that disagree.
std::unique_ptr<PatternFile> BuildFromJson(const LocatedJson& doc, JsonFault& fault,
                                           int code_page = ActiveCodePage());

// The image the JSON `text` describes: parses it, then builds it as above.
// Returns nullptr and fills `fault` when the text is no JSON or the image is
// refused.
std::unique_ptr<PatternFile> ReadImageFromJson(std::string_view text, JsonFault& fault,
                                               int code_page = ActiveCodePage());

}  // namespace velmark::cpftool
