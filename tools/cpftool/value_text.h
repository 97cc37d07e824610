// What dump, build, diff, check and merge share beside the field tables of
// document/field_table.h: the names of flag bits, the parts of an image they
// walk, and values as text.
//
// Index
//   [SECTION] Flag names
//   [SECTION] Reading and writing values
//   [SECTION] Values as text
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/field_table.h"
#include "document/pattern_file.h"

namespace velmark::cpftool {

//-----------------------------------------------------------------------------
// [SECTION] Flag names
//-----------------------------------------------------------------------------

// Mask of the flag called `name`, or 0 when no flag has that name.
std::uint32_t FlagMask(std::string_view name);

// The name of bit `bit` (0..31) of a flag word: its flag's name, or "bit 9"
// for a bit the editor does not know.
std::string FlagWordName(int bit);
// The mask of a name that FlagWordName gives; 0 for any other text.
std::uint32_t FlagWordMask(std::string_view name);
// The names of the bits set in `word`, joined by ", "; "no flag" when none.
std::string FlagWordList(std::uint32_t word);
// The bits that change from `before` to `after` by check-box label, each
// marked + or -: "+End -Hold Button +bit 9".
std::string FlagChange(std::uint32_t before, std::uint32_t after);

//-----------------------------------------------------------------------------
// [SECTION] Reading and writing values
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
};

// Every part of the image, in the order of the dump: the file's fields,
// then for each pattern its name, its rows and its conditions.
const std::vector<Section>& AllSections();

// The bytes of `section` in `file`.
std::span<const std::byte> SectionBytes(const PatternFile& file, const Section& section);

//-----------------------------------------------------------------------------
// [SECTION] Values as text
//-----------------------------------------------------------------------------

// Bytes as lower-case hex pairs separated by blanks: "00 1f a0".
std::string HexBytes(std::span<const std::byte> bytes);

// "0x0000001f".
std::string HexWord(std::uint32_t word);

// The names of the known bits set in `word`, joined by " | "; "" when none.
std::string FlagList(std::uint32_t word);

// `text` (UTF-8) in double quotes, safe to print on a terminal: quotes,
// backslashes and every control character (C0, DEL and C1, which some
// terminals take as the start of a command) escaped as \uXXXX or \n, and a
// byte that is no UTF-8 as \xNN. Longer than `limit` bytes, it is cut at a
// character and the whole length noted.
std::string QuotedText(std::string_view text, std::size_t limit = SIZE_MAX);
// The same appended to `out`.
void AppendQuotedText(std::string& out, std::string_view text, std::size_t limit = SIZE_MAX);

// `text` with its control characters escaped as QuotedText does, quotes and
// backslashes left as they are; cut with "...".
std::string PrintableText(std::string_view text, std::size_t limit = SIZE_MAX);

// The code point of the first UTF-8 character in `character`; U+FFFD when
// it is malformed.
char32_t CodePoint(std::string_view character);

// A value as a modder reads it in diff and check output: numbers in decimal,
// a choice as its code and quoted name (the code alone outside the table),
// flags as the hex word and the names of its known bits.
std::string DescribeValue(const FieldDesc& field, std::int64_t value);

// The label of a field in `section`: "pattern 12 row 3 params[2]".
std::string FieldAddress(const Section& section, const std::string& label);

// "params[2]" for an element of a multi-value field, "reserved.15" for a
// reserved field (its path in the JSON, the same in every output), the bare
// key otherwise.
std::string FieldLabel(const FieldDesc& field, int element);

}  // namespace velmark::cpftool
