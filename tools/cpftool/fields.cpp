/*
 * Describes where each editable value sits in the pattern file's byte image, and converts between
 * those bytes and text. Three tables describe the fields of the file, of a command row and of a
 * pattern's conditions. Each entry holds a key, kind, offset, size, signedness, element count,
 * choice table and reserved mark. The offset helpers turn a pattern and row into a position in the
 * image. ReadValue and WriteValue take a table entry plus an element index to read or write one
 * number there. AllSections lists every container of the image in file order, and the remaining
 * functions format values, flag words, hex and quoted text for messages.
 */
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "document/utf8.h"
#include "tools/cpftool/fields.h"

namespace velmark::cpftool {
namespace {

using enum FieldKind;

// A field of one element with no reserved mark; the table is given only for a choice.
constexpr FieldDesc Scalar(const char* key, FieldKind kind, std::size_t offset, int size,
                           bool is_signed, const ChoiceTable* table = nullptr) {
    return {key, kind, offset, size, is_signed, 1, table, false};
}

// FieldLabel puts "reserved." before the key, so the key "22" shows as "reserved.22".
constexpr FieldDesc Reserved(const char* key, std::size_t offset, int size) {
    return {key, kBytes, offset, size, false, 1, nullptr, true};
}

// One word of OperatingConditions. Every word is a signed 32-bit value; a
// reserved word is kept as a number under its word index.
constexpr FieldDesc Word(int word, const char* key, FieldKind kind,
                         const ChoiceTable* table = nullptr) {
    // Every word is 4 signed bytes whatever its kind: word 25 (weight) lies at byte 100 of the
    // conditions.
    return {key, kind, 4 * static_cast<std::size_t>(word), 4, true, 1, table, false};
}
// Kept as a number but marked reserved, so its label becomes "reserved." plus the word index text,
// as in "reserved.15".
constexpr FieldDesc ReservedWord(int word, const char* key) {
    FieldDesc field = Word(word, key, kNumber);
    field.reserved = true;
    return field;
}

// Offsets here are from the start of PatternFile, so these fields are read from FileBytes.
constexpr FieldDesc kFileFieldTable[] = {
    Scalar("guard_percent", kSlider, offsetof(PatternFile, guard_percent), 4, false),
    Reserved("4", offsetof(PatternFile, reserved_4), sizeof(PatternFile::reserved_4)),
};

// Offsets are relative to one CommandRecord. "params" is the only entry here with more than one
// element: kParamCount values of 2 signed bytes each.
constexpr FieldDesc kRowFieldTable[] = {
    Scalar("type", kChoice, offsetof(CommandRecord, type), 1, false, &kTypeTable),
    Scalar("dpad", kChoice, offsetof(CommandRecord, dpad), 1, false, &kDpadTable),
    {"params", kNumber, offsetof(CommandRecord, params), 2, true, kParamCount, nullptr, false},
    Scalar("flags", kFlags, offsetof(CommandRecord, flags), 4, false),
    Scalar("extra_value", kNumber, offsetof(CommandRecord, extra_value), 1, false),
    Reserved("1", offsetof(CommandRecord, reserved_1), sizeof(CommandRecord::reserved_1)),
    Reserved("22", offsetof(CommandRecord, reserved_22), sizeof(CommandRecord::reserved_22)),
    Reserved("28", offsetof(CommandRecord, reserved_28), sizeof(CommandRecord::reserved_28)),
    Reserved("34", offsetof(CommandRecord, reserved_34), sizeof(CommandRecord::reserved_34)),
};

// One entry per 4-byte word, in word order, so entry w describes word w; the static_asserts below
// hold that.
constexpr FieldDesc kConditionFieldTable[] = {
    Word(0, "range_min", kNumber),
    Word(1, "range_max", kNumber),
    Word(2, "y_axis_ref", kCheck),
    Word(3, "y_min", kNumber),
    Word(4, "y_max", kNumber),
    Word(5, "frequency", kSlider),
    Word(6, "comflg_use", kCheck),
    Word(7, "comflg_value", kNumber),
    Word(8, "my_status", kChoice, &kStatusTable),
    Word(9, "opp_status_1", kChoice, &kStatusTable),
    Word(10, "opp_status_2", kChoice, &kOpponentStatus2Table),
    Word(11, "attack_judgement", kCheck),
    Word(12, "animation_type", kCheck),
    Word(13, "animation_ani", kNumber),
    Word(14, "animation_pat", kNumber),
    ReservedWord(15, "15"),
    Word(16, "my_health", kChoice, &kHealthTable),
    Word(17, "opponent_in_hitstun", kCheck),
    Word(18, "action_type", kChoice, &kActionTypeTable),
    Word(19, "no_retry_frames", kNumber),
    Word(20, "at_com_level", kNumber),
    Word(21, "gauge_status", kChoice, &kGaugeTable),
    ReservedWord(22, "22"),
    ReservedWord(23, "23"),
    ReservedWord(24, "24"),
    Word(25, "weight", kSlider),
    ReservedWord(26, "26"),
    ReservedWord(27, "27"),
    ReservedWord(28, "28"),
    ReservedWord(29, "29"),
    ReservedWord(30, "30"),
    ReservedWord(31, "31"),
    ReservedWord(32, "32"),
};

// The table must cover every word, no more and no fewer.
static_assert(std::size(kConditionFieldTable) == kConditionWordCount);
// An entry left out or moved would shift the offset of every later word and fail the build here.
static_assert(
    [] {
        for (int w = 0; w < kConditionWordCount; ++w) {
            if (kConditionFieldTable[w].offset != 4 * static_cast<std::size_t>(w))
                return false;
        }
        return true;
    }(),
    "entry w of the condition table must describe word w");

// Each named flag carries the key name that paths and FlagMask use and the label that FlagChange
// shows; a flag word may also carry bits not listed here.
constexpr FlagName kFlagNameTable[] = {
    {FLAG_END, "FLAG_END", "End"},
    {FLAG_NOT_ENDED, "FLAG_NOT_ENDED", "Has not ended"},
    {FLAG_HIT_IMMEDIATELY_AFTER, "FLAG_HIT_IMMEDIATELY_AFTER", "Hit immediately after"},
    {FLAG_GUARD_OFFSET_BALANCE, "FLAG_GUARD_OFFSET_BALANCE", "Guard Offset Balance"},
    {FLAG_HOLD_BUTTON, "FLAG_HOLD_BUTTON", "Hold Button"},
    {FLAG_END_CLOSER_TO_ENEMY, "FLAG_END_CLOSER_TO_ENEMY", "End closer to enemy"},
    {FLAG_EXTRA_COMMAND, "FLAG_EXTRA_COMMAND", "Extra Command Flags"},
};

// Naming a flag outside kKnownFlags, or leaving a known flag unnamed, fails the build.
static_assert(
    [] {
        std::uint32_t all = 0;
        for (const auto& flag : kFlagNameTable)
            all |= flag.mask;
        return all == kKnownFlags;
    }(),
    "the flag names must cover exactly the known flags");

// Element 2 of params, with offset o and size 2, is at o + 4 within its container.
std::size_t ValueOffset(const FieldDesc& field, int element) {
    return field.offset + static_cast<std::size_t>(element) * static_cast<std::size_t>(field.size);
}

// These offsets count from the start of the whole image, unlike the table offsets, which are
// relative to a container.
std::size_t PatternOffset(int pattern) {
    return offsetof(PatternFile, patterns) + sizeof(Pattern) * static_cast<std::size_t>(pattern);
}

// Rows are laid out from the pattern's own start, with row r lying r record sizes in.
std::size_t RowOffset(int pattern, int row) {
    return PatternOffset(pattern) + sizeof(CommandRecord) * static_cast<std::size_t>(row);
}

std::size_t ConditionOffset(int pattern) {
    return PatternOffset(pattern) + offsetof(Pattern, conditions);
}

std::size_t NameOffset(int pattern) {
    return offsetof(PatternFile, names) + sizeof(PatternName) * static_cast<std::size_t>(pattern);
}

}  // namespace

std::span<const FieldDesc> FileFields() {
    return kFileFieldTable;
}
std::span<const FieldDesc> RowFields() {
    return kRowFieldTable;
}
std::span<const FieldDesc> ConditionFields() {
    return kConditionFieldTable;
}
std::span<const FlagName> FlagNames() {
    return kFlagNameTable;
}

// The match is exact and case-sensitive on the key name; a name that matches no entry gives 0.
std::uint32_t FlagMask(std::string_view name) {
    for (const auto& flag : kFlagNameTable) {
        if (name == flag.name)
            return flag.mask;
    }
    return 0;
}

namespace {

constexpr std::string_view kBitPrefix = "bit ";

// The mask must match exactly, so a single bit finds a flag only when that flag is exactly that
// bit.
const FlagName* KnownFlag(std::uint32_t mask) {
    for (const auto& flag : kFlagNameTable) {
        if (flag.mask == mask)
            return &flag;
    }
    return nullptr;
}

}  // namespace

// A bit without a flag name comes out as "bit 9", the form that FlagWordMask reads back.
std::string FlagWordName(int bit) {
    const FlagName* flag = KnownFlag(std::uint32_t{1} << bit);
    return flag ? flag->name : std::string(kBitPrefix) + std::to_string(bit);
}

// Named flags are tried first, then "bit N". "bit 7" gives 1<<7, while "bit 07", "bit 32", "bit"
// and "bit x" give 0.
std::uint32_t FlagWordMask(std::string_view name) {
    if (const std::uint32_t mask = FlagMask(name))
        return mask;
    if (name.substr(0, kBitPrefix.size()) != kBitPrefix)
        return 0;
    // Written as FlagWordName writes it: "bit 0" to "bit 31", no zero padding.
    const std::string_view digits = name.substr(kBitPrefix.size());
    if (digits.empty() || digits.size() > 2 || (digits.size() == 2 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return 0;
    }
    // At most two checked digits, so the conversion cannot fail or overflow.
    const int bit = std::stoi(std::string(digits));
    return bit < 32 ? std::uint32_t{1} << bit : 0;
}

// Lists every set bit from low to high, named or as "bit N", joined by ", "; a word of 0 gives "no
// flag".
std::string FlagWordList(std::uint32_t word) {
    std::string names;
    for (int bit = 0; bit < 32; ++bit) {
        if ((word & (std::uint32_t{1} << bit)) == 0)
            continue;
        if (!names.empty())
            names += ", ";
        names += FlagWordName(bit);
    }
    return names.empty() ? "no flag" : names;
}

// Each differing bit shows as + (now set) or - (now clear) followed by its label or "bit N",
// separated by spaces; equal words give "".
std::string FlagChange(std::uint32_t before, std::uint32_t after) {
    std::string change;
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = std::uint32_t{1} << bit;
        if ((before & mask) == (after & mask))
            continue;
        if (!change.empty())
            change += ' ';
        change += (after & mask) ? '+' : '-';
        const FlagName* flag = KnownFlag(mask);
        change += flag ? flag->label : std::string(kBitPrefix) + std::to_string(bit);
    }
    return change;
}

// A signed 1-byte field starts at -128, an unsigned one at 0.
std::int64_t MinValue(const FieldDesc& field) {
    return field.is_signed ? -(std::int64_t{1} << (8 * field.size - 1)) : 0;
}

// A signed 2-byte field has 15 value bits, so its maximum is 32767; an unsigned 4-byte field has
// 32, so its maximum is 4294967295.
std::int64_t MaxValue(const FieldDesc& field) {
    const int bits = 8 * field.size - (field.is_signed ? 1 : 0);
    return (std::int64_t{1} << bits) - 1;
}

// Copies the field's bytes into the start of a zeroed 64-bit word, so an unsigned value needs
// nothing more.
std::int64_t ReadValue(std::span<const std::byte> container, const FieldDesc& field, int element) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, container.data() + ValueOffset(field, element), field.size);
    // For 2 bytes there are 48 unused bits: ff ff signed is shifted left by 48 and back to give
    // -1, while unsigned it stays 65535.
    const int unused_bits = 64 - 8 * field.size;
    if (field.is_signed && unused_bits > 0) {
        // Shift the sign bit to the top and back to extend it.
        return static_cast<std::int64_t>(raw << unused_bits) >> unused_bits;
    }
    return static_cast<std::int64_t>(raw);
}

// Stores only the low `field.size` bytes of the value, with no range check, so -1 in a 2-byte
// field becomes ff ff.
void WriteValue(std::span<std::byte> container, const FieldDesc& field, int element,
                std::int64_t value) {
    const auto raw = static_cast<std::uint64_t>(value);
    std::memcpy(container.data() + ValueOffset(field, element), &raw, field.size);
}

// Covers all elements at once: params spans 2 × kParamCount bytes.
std::span<const std::byte> FieldBytes(std::span<const std::byte> container,
                                      const FieldDesc& field) {
    return container.subspan(field.offset, static_cast<std::size_t>(field.size) * field.count);
}

// True only when every byte of every element is zero.
bool FieldIsZero(std::span<const std::byte> container, const FieldDesc& field) {
    const auto bytes = FieldBytes(container, field);
    return std::all_of(bytes.begin(), bytes.end(), [](std::byte b) { return b == std::byte{0}; });
}

std::span<const std::byte> FileBytes(const PatternFile& file) {
    return ImageBytes(file);
}

// The writable view spans kPatternFileSize bytes from the start of the file object.
std::span<std::byte> FileBytes(PatternFile& file) {
    return {reinterpret_cast<std::byte*>(&file), kPatternFileSize};
}

std::span<const std::byte> RowBytes(const PatternFile& file, int pattern, int row) {
    return FileBytes(file).subspan(RowOffset(pattern, row), sizeof(CommandRecord));
}

std::span<std::byte> RowBytes(PatternFile& file, int pattern, int row) {
    return FileBytes(file).subspan(RowOffset(pattern, row), sizeof(CommandRecord));
}

std::span<const std::byte> ConditionBytes(const PatternFile& file, int pattern) {
    return FileBytes(file).subspan(ConditionOffset(pattern), sizeof(OperatingConditions));
}

std::span<std::byte> ConditionBytes(PatternFile& file, int pattern) {
    return FileBytes(file).subspan(ConditionOffset(pattern), sizeof(OperatingConditions));
}

const std::vector<Section>& AllSections() {
    // Built once, on first use, and then shared. The order is the file, then for each pattern its
    // name, rows 0 to kRowCount-1 and its conditions.
    static const std::vector<Section> sections = [] {
        std::vector<Section> all;
        // The file's own section has an empty address and spans the whole image, but it describes
        // only the file fields.
        all.push_back({"", -1, FileFields(), 0, kPatternFileSize});
        for (int p = 0; p < kPatternCount; ++p) {
            const std::string pattern = "pattern " + std::to_string(p);
            // A name section describes no fields; its bytes are the name itself.
            all.push_back({pattern + " name", p, {}, NameOffset(p), sizeof(PatternName)});
            for (int r = 0; r < kRowCount; ++r) {
                all.push_back({pattern + " row " + std::to_string(r), p, RowFields(),
                               RowOffset(p, r), sizeof(CommandRecord)});
            }
            all.push_back({pattern + " conditions", p, ConditionFields(), ConditionOffset(p),
                           sizeof(OperatingConditions)});
        }
        return all;
    }();
    return sections;
}

std::span<const std::byte> SectionBytes(const PatternFile& file, const Section& section) {
    return FileBytes(file).subspan(section.offset, section.size);
}

// Gives two lower-case digits per byte, separated by spaces: bytes 0a and ff give "0a ff", and no
// bytes give "".
std::string HexBytes(std::span<const std::byte> bytes) {
    std::string text;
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

// Always eight digits: 255 gives "0x000000ff".
std::string HexWord(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(word));
    return text;
}

// Lists only named flags, in table order, joined by " | "; unnamed bits are left out, and a word
// with no named flag gives "".
std::string FlagList(std::uint32_t word) {
    std::string names;
    for (const auto& flag : kFlagNameTable) {
        if ((word & flag.mask) == 0)
            continue;
        if (!names.empty())
            names += " | ";
        names += flag.name;
    }
    return names;
}

char32_t CodePoint(std::string_view character) {
    return utf8::FirstCodePoint(character);
}

// Quotes the text for messages, escaping anything that is not plain printable ASCII and cutting it
// at `limit`. A cut text ends with its full size, as in `... (300 bytes)`.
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
    if (taken < text.size())
        out += "... (" + std::to_string(text.size()) + " bytes)";
}

std::string QuotedText(std::string_view text, std::size_t limit) {
    std::string quoted;
    AppendQuotedText(quoted, text, limit);
    return quoted;
}

// Works like QuotedText but adds no quotes, and a cut text ends in "..." alone.
std::string PrintableText(std::string_view text, std::size_t limit) {
    std::string printable;
    if (utf8::AppendEscaped(printable, text, limit, false) < text.size())
        printable += "...";
    return printable;
}

// A choice code with a name shows as 3 "Name", and a code without one as the bare number. A flag
// word shows as hex followed by its named flags in parentheses, or as hex alone when it has none.
std::string DescribeValue(const FieldDesc& field, std::int64_t value) {
    switch (field.kind) {
        case kChoice:
            if (const char* name = ChoiceName(*field.table, value)) {
                return std::to_string(value) + " \"" + name + "\"";
            }
            return std::to_string(value);
        case kFlags: {
            const auto word = static_cast<std::uint32_t>(value);
            const std::string names = FlagList(word);
            return names.empty() ? HexWord(word) : HexWord(word) + " (" + names + ")";
        }
        default:
            return std::to_string(value);
    }
}

// "pattern 3 row 5" and "type" give "pattern 3 row 5 type"; the file section's empty address
// leaves the label as it is.
std::string FieldAddress(const Section& section, const std::string& label) {
    return section.address.empty() ? label : section.address + " " + label;
}

// The reserved key "22" gives "reserved.22", element 2 of params gives "params[2]", and any other
// field gives its key.
std::string FieldLabel(const FieldDesc& field, int element) {
    if (field.reserved)
        return std::string("reserved.") + field.key;
    if (field.count > 1)
        return std::string(field.key) + "[" + std::to_string(element) + "]";
    return field.key;
}

}  // namespace velmark::cpftool
