// Places any byte string over a pattern document and checks what the
// document layer makes of it:
//   - the image holds the input's bytes, and zeros after a short input;
//   - every pattern and command label is the index and the name (or the
//     action) the row holds, terminated inside its 256-byte buffer, whatever
//     the bytes: a name without a NUL, a type outside the table, any
//     special-command number;
//   - every stored choice code (type, D-pad and the six choice words of the
//     conditions) names its table's entry when the table holds it, and
//     nothing otherwise, so that no caller reads past a table;
//   - the status label of each pattern reads as it should;
//   - every name comes back byte for byte through Windows-1252 and gives
//     valid text through code page 932.
// It does not run the form's show and store operations, which need the
// editor's dialog: the editor's tests drive those through the real controls.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "document/choice_tables.h"
#include "document/labels.h"
#include "document/pattern_file.h"
#include "platform/kernel/code_pages.h"

namespace {

velmark::PatternFile g_document;

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80             ? 0
                          : (b & 0xE0) == 0xC0 ? 1
                          : (b & 0xF0) == 0xE0 ? 2
                          : (b & 0xF8) == 0xF0 ? 3
                                               : -1;
        if (extra < 0 || i + extra >= s.size() + (extra == 0))
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
}

std::string Decimal(long long value) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// printf's %0Nd for the small indices and numbers of the labels.
std::string ZeroPadded(long long value, std::size_t width) {
    std::string digits = Decimal(value < 0 ? -value : value);
    const std::size_t sign = value < 0 ? 1 : 0;
    if (digits.size() + sign < width)
        digits.insert(0, width - sign - digits.size(), '0');
    return (value < 0 ? "-" : "") + digits;
}

// printf's %Nd: spaces before.
std::string SpacePadded(long long value, std::size_t width) {
    std::string text = Decimal(value);
    if (text.size() < width)
        text.insert(0, width - text.size(), ' ');
    return text;
}

// The label ends inside its buffer and reads exactly `expected`.
void CheckLabel(const velmark::LabelBuffer& label, std::string_view expected) {
    const void* end = std::memchr(label.data(), '\0', label.size());
    Check(end != nullptr);
    Check(std::string_view(label.data()) == expected);
}

// A stored code names its entry when the table has one, and nothing else.
void CheckChoice(const velmark::ChoiceTable& table, long long code) {
    const char* name = velmark::ChoiceName(table, code);
    const bool listed = code >= 0 && code < table.count;
    Check(listed ? name == table.entries[code] && name[0] != '\0' : name == nullptr);
}

std::string CommandText(const velmark::CommandRecord& row) {
    if (row.type == velmark::kTypeSpecial) {
        return "Command " + ZeroPadded(row.params[velmark::kSpecialNumberParam], 2);
    }
    return row.type < velmark::kTypeTable.count ? std::string(velmark::kTypeTable.entries[row.type])
                                                : "Type " + Decimal(row.type);
}

void CheckConditions(const velmark::OperatingConditions& c) {
    CheckChoice(velmark::kStatusTable, c.my_status);
    CheckChoice(velmark::kStatusTable, c.opp_status_1);
    CheckChoice(velmark::kOpponentStatus2Table, c.opp_status_2);
    CheckChoice(velmark::kHealthTable, c.my_health);
    CheckChoice(velmark::kActionTypeTable, c.action_type);
    CheckChoice(velmark::kGaugeTable, c.gauge_status);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velmark::Clear(g_document);
    const std::size_t taken = std::min(size, velmark::kPatternFileSize);
    Check(velmark::ReplaceFromBytes(g_document, data, size) == taken);
    const auto image = velmark::ImageBytes(g_document);
    Check(std::memcmp(image.data(), data, taken) == 0);
    Check(std::all_of(image.begin() + static_cast<std::ptrdiff_t>(taken), image.end(),
                      [](std::byte b) { return b == std::byte{0}; }));

    velmark::LabelBuffer label;
    for (int p = 0; p < velmark::kPatternCount; ++p) {
        const velmark::PatternName& name = g_document.names[p];
        const std::string_view bytes(name.text, velmark::NameLength(name));
        velmark::FormatPatternLabel(label, p, name);
        CheckLabel(label, ZeroPadded(p, 3) + " : " + std::string(bytes));
        // Windows-1252 gives every byte a character: a name always comes back.
        const auto back = velmark::Utf8ToAnsi(velmark::AnsiToUtf8(bytes, 1252), 1252);
        Check(back.has_value() && *back == bytes);
        // Other code pages may not decode every byte, but always give valid text.
        Check(IsValidUtf8(velmark::AnsiToUtf8(bytes, 932)));
        for (int r = 0; r < velmark::kRowCount; ++r) {
            const velmark::CommandRecord& row = g_document.patterns[p].rows[r];
            CheckChoice(velmark::kTypeTable, row.type);
            CheckChoice(velmark::kDpadTable, row.dpad);
            velmark::FormatCommandLabel(label, r, row);
            CheckLabel(label, ZeroPadded(r, 2) + " : " + CommandText(row));
        }
        CheckConditions(g_document.patterns[p].conditions);
        const int r = p % velmark::kRowCount;
        velmark::FormatStatusLabel(label, p, r);
        CheckLabel(label, "EDIT   " + SpacePadded(p, 3) + "-" + SpacePadded(r, 2));
    }
    return 0;
}
