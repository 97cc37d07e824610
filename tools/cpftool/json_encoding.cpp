#include "tools/cpftool/json_encoding.h"

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "text/utf8.h"

namespace velmark::cpftool {
namespace {

enum class ByteOrder { kLittle, kBig };

// Each unit of UTF-16 text in `bytes` (after its mark), in turn.
class Units {
  public:
    Units(std::string_view bytes, ByteOrder order) : bytes_(bytes), order_(order) {}

    bool done() const { return at_ + 1 >= bytes_.size(); }
    // Where the next unit starts, in bytes from the start of the file.
    std::size_t offset() const { return at_; }
    char16_t Next() {
        const auto first = static_cast<unsigned char>(bytes_[at_]);
        const auto second = static_cast<unsigned char>(bytes_[at_ + 1]);
        at_ += 2;
        return static_cast<char16_t>(order_ == ByteOrder::kLittle ? first | second << 8
                                                                  : first << 8 | second);
    }

  private:
    std::string_view bytes_;
    ByteOrder order_;
    std::size_t at_ = 2;  // past the mark
};

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string Hex(char16_t unit) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(unit));
    return text;
}

// The line that `decoded`, the text read so far, ends on.
int LastLine(std::string_view decoded) {
    int line = 1;
    for (const char c : decoded)
        line += c == '\n';
    return line;
}

std::optional<std::string> Malformed(const std::string& decoded, JsonFault& fault,
                                     std::string what) {
    fault = {"", LastLine(decoded), "malformed UTF-16: " + std::move(what)};
    return std::nullopt;
}

std::optional<std::string> DecodeUtf16(std::string_view bytes, ByteOrder order, JsonFault& fault) {
    std::string text;
    text.reserve(bytes.size());
    Units units(bytes, order);
    while (!units.done()) {
        const std::size_t offset = units.offset();
        const char16_t unit = units.Next();
        char32_t code = unit;
        if (IsHighSurrogate(unit)) {
            const char16_t low = units.done() ? 0 : units.Next();
            if (!IsLowSurrogate(low)) {
                return Malformed(text, fault,
                                 "the high surrogate " + Hex(unit) + " at byte " +
                                     std::to_string(offset) +
                                     " is not followed by a low one, so it is half a character");
            }
            code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
        } else if (IsLowSurrogate(unit)) {
            return Malformed(text, fault,
                             "the low surrogate " + Hex(unit) + " at byte " +
                                 std::to_string(offset) +
                                 " follows no high one, so it is half a character");
        }
        utf8::Append(text, code);
    }
    if (bytes.size() % 2 != 0) {
        return Malformed(
            text, fault,
            std::to_string(bytes.size()) + " bytes, an odd number: the last character is cut off");
    }
    return text;
}

std::optional<std::string> Refused(JsonFault& fault, std::string what) {
    fault = {"", 1, std::move(what)};
    return std::nullopt;
}

}  // namespace

std::optional<std::string> JsonTextAsUtf8(std::string bytes, JsonFault& fault) {
    const std::string_view text = bytes;
    using namespace std::string_view_literals;
    // UTF-32's marks first: its little-endian one starts as UTF-16's does.
    if (text.starts_with("\xFF\xFE\0\0"sv) || text.starts_with("\0\0\xFE\xFF"sv))
        return Refused(fault, "UTF-32 text, which is not read; save it as UTF-8 or UTF-16");
    if (text.starts_with("\xFF\xFE"sv))
        return DecodeUtf16(text, ByteOrder::kLittle, fault);
    if (text.starts_with("\xFE\xFF"sv))
        return DecodeUtf16(text, ByteOrder::kBig, fault);
    // A JSON text starts with ASCII, so UTF-16 without a mark shows as a NUL
    // byte beside the first character.
    const auto first = text.find_first_not_of(" \t\r\n\0"sv);
    if (first != std::string_view::npos && ((first + 1 < text.size() && text[first + 1] == '\0') ||
                                            (first > 0 && text[first - 1] == '\0'))) {
        return Refused(fault,
                       "UTF-16 text without a byte-order mark, which cannot be told apart from "
                       "other bytes; save it as UTF-8, or as UTF-16 with a mark");
    }
    return bytes;
}

}  // namespace velmark::cpftool
