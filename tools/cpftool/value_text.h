// Values as cpftool writes them for people: the names of flag bits, hex,
// quoted and printable text, and a field's value in diff and check output.
//
// Index
//   [SECTION] Flag names
//   [SECTION] Values as text
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/field_table.h"
#include "document/pattern_file.h"

namespace velmark::cpftool {

//-----------------------------------------------------------------------------
// [SECTION] Flag names
//-----------------------------------------------------------------------------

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
// [SECTION] Values as text
//-----------------------------------------------------------------------------

// Bytes as lower-case hex pairs separated by blanks: "00 1f a0".
std::string HexBytes(std::span<const std::byte> bytes);

// How `text` reads as hex bytes ("00 1f a0"; blanks between the pairs are
// skipped): kHexRead when it gives exactly out.size() bytes, which are then
// in `out`; kHexNotPairs when it holds something else than pairs of hex
// digits or more bytes than that; kHexShort, with `got` set, when fewer.
enum class HexReading { kHexRead, kHexNotPairs, kHexShort };
HexReading ReadHexBytes(std::string_view text, std::span<std::byte> out, std::size_t& got);

// "0x0000001f".
std::string HexWord(std::uint32_t word);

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

// A value as a modder reads it in diff and check output: numbers in decimal,
// a choice as its code and quoted name (the code alone outside the table),
// flags as the hex word and the names of its known bits.
std::string DescribeValue(const FieldDesc& field, std::int64_t value);

}  // namespace velmark::cpftool
