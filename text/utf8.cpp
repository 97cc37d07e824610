/*
 * Decodes, validates, encodes and escapes UTF-8. Decode is the one decoder: CharacterLength,
 * FirstCodePoint, IsValid and AppendEscaped all go through it, so they share one test of
 * well-formed input. Append goes the other way, from a code point to its bytes. AppendEscaped
 * copies text for a terminal in bounded pieces and returns how much input it used.
 */
#include "text/utf8.h"

#include <algorithm>
#include <cstdio>

namespace velmark::utf8 {

std::size_t CharacterLength(std::string_view text) {
    std::size_t pos = 0;
    char32_t code = 0;
    return Decode(text, pos, code) ? pos : 0;
}

// The lead byte gives the length and its payload bits, then each continuation byte adds six bits.
// pos moves only on success, so a caller can step past a bad byte itself.
bool Decode(std::string_view text, std::size_t& pos, char32_t& code) {
    if (pos >= text.size())
        return false;
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F;
        extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F;
        extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07;
        extra = 3;
    } else {
        return false;
    }
    // pos is below size here, so this cannot wrap. For example, a lone C3 as the last byte leaves
    // one byte where two are needed.
    if (text.size() - pos <= extra)
        return false;
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuationByte(b))
            return false;
        c = (c << 6) | (b & 0x3F);
    }
    // These are the smallest code points each length may carry. C0 80 folds to 0, which is below
    // 0x80, so this overlong form is refused.
    static constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kShortest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    code = c;
    pos += extra + 1;
    return true;
}

char32_t FirstCodePoint(std::string_view text) {
    std::size_t pos = 0;
    char32_t code = 0;
    return Decode(text, pos, code) ? code : char32_t{0xFFFD};
}

bool IsValid(std::string_view text) {
    std::size_t pos = 0;
    char32_t code = 0;
    // Each successful Decode advances pos, so this loop ends.
    while (pos < text.size()) {
        if (!Decode(text, pos, code))
            return false;
    }
    return true;
}

// For example, U+00E9 takes the two-byte branch: 0xC0|3 and 0x80|0x29 give C3 A9.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::size_t AppendEscaped(std::string& out, std::string_view text, std::size_t limit,
                          bool in_quotes) {
    const std::size_t start = out.size();
    std::size_t at = 0;
    // The limit is checked only before each step, so one escape may carry the output a few bytes
    // past it. Plain runs are capped by room and never do.
    while (at < text.size() && out.size() - start < limit) {
        // Printable ASCII, the bulk of any text, goes over as a run.
        const std::size_t room = std::min(limit - (out.size() - start), text.size() - at);
        std::size_t plain = at;
        while (plain < at + room &&
               IsPlainAscii(static_cast<unsigned char>(text[plain]), in_quotes))
            ++plain;
        if (plain > at) {
            out.append(text.substr(at, plain - at));
            at = plain;
            continue;
        }
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t next = at;
        char32_t code = 0;
        char escape[8];
        // A failed decode leaves next at at, so one byte is escaped and the rest are tried again.
        // A cut-off E3 83 gives two \xNN escapes.
        if (!Decode(text, next, code)) {
            // A byte of no character (the input need not be UTF-8): as a
            // number, since on its own it may be a C1 control.
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
            ++at;
            continue;
        }
        if (in_quotes && (code == '"' || code == '\\')) {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (code == '\n') {
            out += "\\n";
        } else if (code == '\t') {
            out += "\\t";
        } else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
            // C0, DEL and C1 (U+0080..U+009F).
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(code));
            out += escape;
        } else {
            // Any other well-formed character, such as C3 A9, is copied as its own bytes.
            out.append(text.substr(at, next - at));
        }
        at = next;
    }
    // This counts input bytes taken, not bytes written. It is less than text.size() when the limit
    // cut the text.
    return at;
}

}  // namespace velmark::utf8
