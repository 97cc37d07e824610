// A pattern file as JSON and back, every byte represented. The format is
// documented for modders in docs/json-format.md:
//   {
//     "code_page": 1252,
//     "guard_percent": 50,
//     "patterns": [
//       {
//         "index": 0,
//         "name": "Rush",
//         "rows": [
//           {"row": 0, "type": "Special/EX", "dpad": "Neutral", "params": [0, 0, 5, 0, 0, 0, 0,
//            0, 0, 0], "flags": ["FLAG_END"], "extra_value": 0},
//           ...
//         ],
//         "conditions": {"range_min": 0, ..., "y_axis_ref": false, ...}
//       }, ...
//     ]
//   }
// The dump writes a choice by name (by code where its table has none) and
// flags as a list of names, bits the editor does not know as "bit 9". Build
// also takes a choice by code or as {"name", "code"}, and flags as
// {"set", "word"}, as older dumps wrote them; "index" and "row" may be left
// out. A check box is true or false, or its number when the word holds
// neither 0 nor 1. "reserved" objects, keyed by byte offset (rows, file) or
// word number (conditions), appear only where those bytes are not zero.
// "name_bytes" (40 bytes in hex) appears only where the text alone would not
// give the stored bytes back. "code_page" says how names are encoded; a JSON
// without one is read in the code page the caller gives.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "document/field_table.h"
#include "document/pattern_file.h"
#include "platform/kernel/code_pages.h"
#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// The whole image as JSON. Names are decoded from `code_page`.
Json DumpToJson(const PatternFile& file, int code_page = ActiveCodePage());

// The whole image as the text PrettyJson gives DumpToJson's value, made one
// pattern at a time: the whole tree is never held.
std::string DumpToText(const PatternFile& file, int code_page = ActiveCodePage());

// Pattern `p` alone (name, rows, conditions) as JSON, for sharing one
// pattern: the members of a pattern in the whole dump, without "index".
Json DumpPatternToJson(const PatternFile& file, int p, int code_page = ActiveCodePage());

// The image `doc` describes. Returns nullptr and fills `fault` with the path,
// line and reason of the first thing wrong: an unknown or missing field, a
// value outside its width, a name that does not fit, a choice name not in
// its table, a name and code that disagree. `code_page` applies where the
// JSON records none.
std::unique_ptr<PatternFile> BuildFromJson(const LocatedJson& doc, JsonFault& fault,
                                           int code_page = ActiveCodePage());

// Puts the pattern that the one-pattern JSON `doc` describes into pattern
// `p` of `file`, name included. Returns false, fills `fault` and leaves
// `file` as it was when the JSON is refused.
bool BuildPatternInto(const LocatedJson& doc, PatternFile& file, int p, JsonFault& fault,
                      int code_page = ActiveCodePage());

// The image the JSON `text` describes, as BuildFromJson would build it from
// the parsed text, with the same refusal for the same text; but no tree is
// built for a text it takes (FillImageFromEvents), and for one it refuses
// each pattern is read as soon as the text holds it whole, so the whole
// tree is never held. Returns nullptr and fills `fault` when the text is no JSON or
// the image is refused.
std::unique_ptr<PatternFile> ReadImageFromJson(std::string_view text, JsonFault& fault,
                                               int code_page = ActiveCodePage());

// Value `element` of `field` in `container` as the dump writes it: a choice
// by name, flags as a list of names, a reserved area (the whole of it) as hex.
Json FieldValueToJson(std::span<const std::byte> container, const FieldDesc& field, int element);

// Value `element` of `field` given as the JSON format gives it (a choice by
// name or code, flags as a list of names, a reserved area as hex), stored
// into `container` (the field's row, conditions or file). Returns false, fills
// `fault` (with `path`, which names the value in messages) and leaves
// `container` as it was when build would refuse the value.
bool ReadFieldValue(const Json& value, const std::string& path, const FieldDesc& field, int element,
                    std::span<std::byte> container, JsonFault& fault);

}  // namespace velmark::cpftool
