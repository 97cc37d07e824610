#include "tools/cpftool/value_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "document/utf8.h"

namespace velmark::cpftool {
namespace {

using enum FieldKind;

std::size_t PatternOffset(int pattern) {
    return offsetof(PatternFile, patterns) + sizeof(Pattern) * static_cast<std::size_t>(pattern);
}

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

std::uint32_t FlagMask(std::string_view name) {
    for (const auto& flag : kFlagFields) {
        if (name == flag.name)
            return flag.mask;
    }
    return 0;
}

namespace {

constexpr std::string_view kBitPrefix = "bit ";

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
    return flag ? flag->name : std::string(kBitPrefix) + std::to_string(bit);
}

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
    return names.empty() ? "no flag" : names;
}

std::string FlagChange(std::uint32_t before, std::uint32_t after) {
    std::string change;
    for (int bit = 0; bit < 32; ++bit) {
        const std::uint32_t mask = std::uint32_t{1} << bit;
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

std::span<const std::byte> FileBytes(const PatternFile& file) {
    return ImageBytes(file);
}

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
    static const std::vector<Section> sections = [] {
        std::vector<Section> all;
        all.push_back({"", -1, FileFields(), 0, kPatternFileSize});
        for (int p = 0; p < kPatternCount; ++p) {
            const std::string pattern = "pattern " + std::to_string(p);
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

std::string HexWord(std::uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(word));
    return text;
}

std::string FlagList(std::uint32_t word) {
    std::string names;
    for (const auto& flag : kFlagFields) {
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

std::string PrintableText(std::string_view text, std::size_t limit) {
    std::string printable;
    if (utf8::AppendEscaped(printable, text, limit, false) < text.size())
        printable += "...";
    return printable;
}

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

std::string FieldAddress(const Section& section, const std::string& label) {
    return section.address.empty() ? label : section.address + " " + label;
}

std::string FieldLabel(const FieldDesc& field, int element) {
    if (field.reserved)
        return std::string("reserved.") + field.key;
    if (field.count > 1)
        return std::string(field.key) + "[" + std::to_string(element) + "]";
    return field.key;
}

}  // namespace velmark::cpftool
