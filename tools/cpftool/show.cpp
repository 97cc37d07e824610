/*
 * Turns a pattern file into text lines: one "file" line, then, for each pattern, a name line, one
 * line per command row and one conditions line. Each line is built in one shared buffer. The
 * address is written first, then AppendFields adds " key=value" for every field that is not all
 * zero. AppendValue picks the spelling by field kind, and AppendFlags and AppendHex spell flag
 * words and byte areas. A row or conditions line is kept only when something follows its address.
 */
#include "tools/cpftool/show.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "document/choice_tables.h"
#include "document/field_table.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

// A value as `set` reads it, quoted where a blank or a quote would cut it.
void AppendWord(std::string& line, std::string_view word) {
    // A word with no blank, quote or backslash goes out bare. An empty word is quoted, giving "",
    // so that it still shows as a value.
    if (word.find_first_of(" \"\\") == std::string_view::npos && !word.empty()) {
        line += word;
        return;
    }
    AppendQuotedText(line, word);
}

void AppendFlags(std::string& line, std::uint32_t word) {
    bool first = true;
    // Known and unknown bits are named from the lowest up and joined by commas with no blank. An
    // unknown bit 9 is named "bit 9", and AppendWord quotes it because of its blank.
    for (int bit = 0; bit < 32; ++bit) {
        if ((word >> bit & 1) == 0)
            continue;
        if (!first)
            line += ',';
        AppendWord(line, FlagWordName(bit));
        first = false;
    }
}

// The bytes of an area without blanks: shorter, and one word on the line.
void AppendHex(std::string& line, std::span<const std::byte> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const std::byte b : bytes) {
        // High nibble first: the byte 0x1f gives "1f".
        line += kDigits[static_cast<unsigned>(b) >> 4];
        line += kDigits[static_cast<unsigned>(b) & 0xF];
    }
}

void AppendValue(std::string& line, std::span<const std::byte> container, const FieldDesc& field,
                 int element) {
    const std::int64_t value = ReadValue(container, field, element);
    // A choice code with no name in its table matches no later case and is written in decimal. A
    // check field is "true" only for 1; any other value, such as 2, is written as a number.
    if (field.kind == FieldKind::kChoice) {
        if (const char* name = ChoiceName(*field.table, value)) {
            AppendWord(line, name);
            return;
        }
    }
    if (field.kind == FieldKind::kFlags) {
        AppendFlags(line, static_cast<std::uint32_t>(value));
        return;
    }
    if (field.kind == FieldKind::kCheck && value == 1) {
        line += "true";
        return;
    }
    line += std::to_string(value);
}

// " key=value" for each field of `fields` that is not all zeros.
void AppendFields(std::string& line, std::span<const FieldDesc> fields,
                  std::span<const std::byte> container) {
    for (const FieldDesc& field : fields) {
        if (FieldIsZero(container, field))
            continue;
        line += ' ';
        if (field.reserved)
            line += "reserved.";
        line += field.key;
        line += '=';
        if (field.kind == FieldKind::kBytes) {
            AppendHex(line, FieldBytes(container, field));
            continue;
        }
        // Trailing zero elements are dropped, but element 0 is always kept. For example, params
        // 0,0,5,0,0 with a count of 5 brings last down from 4 to 2 and writes "0,0,5".
        int last = field.count - 1;
        while (last > 0 && ReadValue(container, field, last) == 0)
            --last;
        for (int e = 0; e <= last; ++e) {
            if (e > 0)
                line += ',';
            AppendValue(line, container, field, e);
        }
    }
}

std::string Address(int pattern) {
    char text[8];
    // Zero-padded to three digits, so pattern 3 is "p003" and every address has the same width.
    std::snprintf(text, sizeof text, "p%03d", pattern);
    return text;
}

}  // namespace

std::string ShowText(const PatternFile& file, int code_page) {
    std::string text;
    std::string line;
    line = "file";
    // The file line is written even when every file field is zero.
    AppendFields(line, FileFields(), FileBytes(file));
    text += line + '\n';
    // A place whose bytes are all zero has no line: a row, a block of
    // conditions or a name that comes into use is a line added where it goes.
    const auto append_unless_empty = [&](std::size_t address_size) {
        // The line is longer than its address only if AppendFields added at least one "
        // key=value".
        if (line.size() > address_size)
            text += line + '\n';
    };
    for (int p = 0; p < kPatternCount; ++p) {
        const std::string pattern = Address(p);
        const PatternName& name = file.names[p];
        // A name gets a line only when at least one of its bytes is not zero. When
        // NameTextIsEnough returns false, the stored bytes follow as hex.
        if (!std::ranges::all_of(name.text, [](char c) { return c == 0; })) {
            text += pattern + " name ";
            AppendQuotedText(text, NameText(name, code_page));
            if (!NameTextIsEnough(name, code_page)) {
                text += " bytes=";
                AppendHex(text, std::as_bytes(std::span(name.text)));
            }
            text += '\n';
        }
        for (int r = 0; r < kRowCount; ++r) {
            char row[8];
            // The leading blank separates the row from the pattern address: " r05".
            std::snprintf(row, sizeof row, " r%02d", r);
            line = pattern + row;
            const std::size_t address_size = line.size();
            AppendFields(line, RowFields(), RowBytes(file, p, r));
            append_unless_empty(address_size);
        }
        line = pattern + " cond";
        const std::size_t address_size = line.size();
        AppendFields(line, ConditionFields(), ConditionBytes(file, p));
        append_unless_empty(address_size);
    }
    return text;
}

}  // namespace velmark::cpftool
