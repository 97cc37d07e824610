/*
 * Turns flag words, byte areas and texts into the words cpftool shows, and reads some of them
 * back. A flag bit takes the name of the kFlagFields entry whose mask is exactly that bit, or else
 * "bit N". FlagWordMask accepts only the spellings FlagWordName produces. The hex helpers write
 * and read lower-case pairs. AppendQuotedText copies plain ASCII whole and leaves escaping and
 * cutting to utf8::AppendEscaped. DescribeValue combines these spellings for diff and check
 * output.
 */
#include "tools/cpftool/value_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "text/utf8.h"

namespace velmark::cpftool {

using enum FieldKind;

namespace {

// Mask of the flag called `name`, or 0 when no flag has that name.
std::uint32_t FlagMask(std::string_view name) {
    // Linear search; the first entry with an equal name wins.
    for (const auto& flag : kFlagFields) {
        if (name == flag.name)
            return flag.mask;
    }
    return 0;
}

// The names of the known bits set in `word`, joined by " | "; "" when none.
std::string FlagList(std::uint32_t word) {
    std::string names;
    for (const auto& flag : kFlagFields) {
        // An entry is listed when its mask shares any bit with the word, so a mask with several
        // bits is listed when any one of them is set.
        if ((word & flag.mask) == 0)
            continue;
        if (!names.empty())
            names += " | ";
        names += flag.name;
    }
    return names;
}

}  // namespace

namespace {

constexpr std::string_view kBitPrefix = "bit ";

// Only an exact mask match counts. A single-bit mask passed in never finds an entry whose mask has
// several bits, so each of those bits is named "bit N".
const FlagDesc* KnownFlag(std::uint32_t mask) {
    for (const auto& flag : kFlagFields) {
        if (flag.mask == mask)
            return &flag;
    }
    return nullptr;
}

}  // namespace

std::string FlagWordName(int bit) {
    const FlagDesc* flag = KnownFlag(std::uint32_t{1} << bit);
    // An unknown bit 9 gives "bit 9".
    return flag ? flag->name : std::string(kBitPrefix) + std::to_string(bit);
}

std::uint32_t FlagWordMask(std::string_view name) {
    // Flag names are tried before the "bit N" form.
    if (const std::uint32_t mask = FlagMask(name))
        return mask;
    if (name.substr(0, kBitPrefix.size()) != kBitPrefix)
        return 0;
    // Written as FlagWordName writes it: "bit 0" to "bit 31", no zero padding.
    const std::string_view digits = name.substr(kBitPrefix.size());
    // Rejects an empty number, three or more digits and a leading zero such as "bit 05". Two-digit
    // values from 32 to 99 pass here, which keeps stoi within range, and then give 0 below. For
    // example, "bit 31" gives 0x80000000 and "bit 40" gives 0.
    if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    const int bit = std::stoi(std::string(digits));
    return bit < 32 ? std::uint32_t{1} << bit : 0;
}

std::string FlagWordList(std::uint32_t word) {
    std::string names;
    for (int bit = 0; bit < 32; ++bit) {
        if ((word & (std::uint32_t{1} << bit)) == 0)
            continue;
        if (!names.empty())
            names += ", ";
        names += FlagWordName(bit);
    }
    // A zero word gives "no flag" rather than an empty string.
    return names.empty() ? "no flag" : names;
}

std::string FlagChange(std::uint32_t before, std::uint32_t after) {
    std::string change;
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = std::uint32_t{1} << bit;
        // Only bits that differ are listed, marked + when set in after. For example, before 0x1
        // and after 0x200, with bit 0 known and bit 9 unknown, give "-" plus bit 0's label, then
        // "+bit 9".
        if ((before & mask) == (after & mask))
            continue;
        if (!change.empty())
            change += ' ';
        change += (after & mask) ? '+' : '-';
        const FlagDesc* flag = KnownFlag(mask);
        change += flag ? flag->label : std::string(kBitPrefix) + std::to_string(bit);
    }
    return change;
}

std::string HexBytes(std::span<const std::byte> bytes) {
    std::string text;
    // Three characters per byte: two digits and a blank, one more than the last byte needs.
    text.reserve(bytes.size() * 3);
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const std::byte b : bytes) {
        if (!text.empty())
            text += ' ';
        const auto byte = static_cast<unsigned>(b);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

namespace {

// The value of a hex digit, or -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

HexReading ReadHexBytes(std::string_view text, std::span<std::byte> out, std::size_t& got) {
    got = 0;
    for (std::size_t i = 0; i < text.size();) {
        // Blanks are skipped only between pairs. The two digits of a pair are read side by side,
        // so "1 f" or an odd number of digits makes low -1 and returns kHexNotPairs.
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        // A pair read after out is full also counts as kHexNotPairs, not as a longer result.
        if (high < 0 || low < 0 || got == out.size())
            return HexReading::kHexNotPairs;
        // "1f" gives 1 × 16 + 15 = 31.
        out[got++] = static_cast<std::byte>(high * 16 + low);
        i += 2;
    }
    // Empty text gives kHexRead only when out is empty; otherwise it gives kHexShort with got 0.
    return got == out.size() ? HexReading::kHexRead : HexReading::kHexShort;
}

std::string HexWord(std::uint32_t word) {
    char text[16];
    // Eight zero-padded digits: 31 gives "0x0000001f". The result is 10 characters plus NUL, which
    // fits in 16.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(word));
    return text;
}

void AppendQuotedText(std::string& out, std::string_view text, std::size_t limit) {
    // Most texts (every key, most names) are short printable ASCII, copied whole.
    if (text.size() <= limit && std::all_of(text.begin(), text.end(), [](char c) {
            return utf8::IsPlainAscii(static_cast<unsigned char>(c), true);
        })) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += '"';
    const std::size_t taken = utf8::AppendEscaped(out, text, limit, true);
    out += '"';
    // AppendEscaped returns how many input bytes it used. When it used fewer than the text holds,
    // the full length is noted: a 300-byte text cut at limit 40 ends in `"... (300 bytes)`.
    if (taken < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
}

std::string QuotedText(std::string_view text, std::size_t limit) {
    std::string quoted;
    AppendQuotedText(quoted, text, limit);
    return quoted;
}

std::string PrintableText(std::string_view text, std::size_t limit) {
    std::string printable;
    // Same cut test as AppendQuotedText, with no quotes and a bare "..." when cut.
    if (utf8::AppendEscaped(printable, text, limit, false) < text.size())
        printable += "...";
    return printable;
}

std::string DescribeValue(const FieldDesc& field, std::int64_t value) {
    switch (field.kind) {
        case kChoice:
            // A named code gives the code and quoted name, such as `3 "Throw"`. A code outside the
            // table gives "3" alone.
            if (const char* name = ChoiceName(*field.table, value)) {
                return std::to_string(value) + " \"" + name + "\"";
            }
            return std::to_string(value);
        case kFlags: {
            const auto word = static_cast<std::uint32_t>(value);
            const std::string names = FlagList(word);
            // Flags with no known bit set show only the hex word, such as "0x00000200".
            return names.empty() ? HexWord(word) : HexWord(word) + " (" + names + ")";
        }
        default:
            return std::to_string(value);
    }
}

}  // namespace velmark::cpftool
