// UTF-8, the one way the program reads it: decoding, validation, encoding
// and escaping for a terminal. Well-formed means what the Unicode standard
// says: the shortest form of a code point up to U+10FFFF that is no
// surrogate (U+D800..U+DFFF). Everything else (stray continuation bytes,
// overlong forms, surrogates, cut-off sequences) is malformed, here and in
// every caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmark::utf8 {

// Length (1..4) of the well-formed character at the start of `text`; 0 when
// the first byte starts none, or `text` is empty.
std::size_t CharacterLength(std::string_view text);

// Decodes the character at `pos` into `code` and moves `pos` past it;
// false, with `pos` unchanged, when no well-formed character starts there.
bool Decode(std::string_view text, std::size_t& pos, char32_t& code);

// The code point of the first character of `text`; U+FFFD when it is
// malformed.
char32_t FirstCodePoint(std::string_view text);

// True when the whole of `text` is well-formed.
bool IsValid(std::string_view text);

// True for a byte that continues a character (10xxxxxx): a cut before it
// would split one.
constexpr bool IsContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// Appends the encoding of `code` (a code point up to U+10FFFF).
void Append(std::string& out, char32_t code);

// Appends `text` so that a terminal shows it as it is and runs nothing:
// printable ASCII as itself; newline and tab as \n and \t; every other
// control character (C0, DEL and C1, which some terminals take as the start
// of a command) as \uXXXX; each byte that starts no well-formed character as
// \xNN; and, when `in_quotes`, a quote or backslash after a backslash.
// Stops before the first character that would start past `limit` bytes of
// output. Returns how many bytes of `text` it took.
std::size_t AppendEscaped(std::string& out, std::string_view text, std::size_t limit,
                          bool in_quotes);

// A byte that AppendEscaped writes as itself: printable ASCII, but for the
// quote and backslash inside quotes.
constexpr bool IsPlainAscii(unsigned char byte, bool in_quotes) {
    return byte >= 0x20 && byte < 0x7F && !(in_quotes && (byte == '"' || byte == '\\'));
}

}  // namespace velmark::utf8
