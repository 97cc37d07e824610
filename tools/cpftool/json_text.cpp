#include "tools/cpftool/json_text.h"

#include <charconv>
#include <cstdint>

#include "tools/cpftool/fields.h"

namespace velmark::cpftool {
namespace {

constexpr int kIndent = 2;
// Wide enough for a command row on one line, so that inserting a row is
// copying a line and a changed field shows in a line diff with its row.
constexpr std::size_t kLineWidth = 200;

bool IsContainer(const Json& value) {
    return value.is_object() || value.is_array();
}

// True when `value` nests no more than `levels` containers: a plain value
// has none, [1, 2] one. Stops at the first child too deep, so that asking
// of the whole document does not walk all of it.
bool AtMostDeep(const Json& value, int levels) {
    if (!IsContainer(value))
        return true;
    if (levels == 0)
        return false;
    for (const auto& child : value) {
        if (!AtMostDeep(child, levels - 1))
            return false;
    }
    return true;
}

// Integers are most of a dump: written directly, not through a serializer.
void WriteScalar(std::string& out, const Json& value) {
    char digits[24];
    std::to_chars_result written{};
    if (value.is_number_unsigned())
        written = std::to_chars(digits, digits + sizeof digits, value.get<std::uint64_t>());
    else if (value.is_number_integer())
        written = std::to_chars(digits, digits + sizeof digits, value.get<std::int64_t>());
    else {
        out += value.dump();
        return;
    }
    out.append(digits, written.ptr);
}

void WriteInline(std::string& out, const Json& value) {
    // Control characters are escaped, C1 included (which JSON allows raw):
    // a dump printed on a terminal cannot send it commands.
    if (value.is_string()) {
        AppendQuotedText(out, value.get_ref<const std::string&>());
        return;
    }
    if (!IsContainer(value)) {
        WriteScalar(out, value);
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out += ", ";
        first = false;
        if (object) {
            AppendQuotedText(out, it.key());
            out += ": ";
        }
        WriteInline(out, *it);
    }
    out += object ? '}' : ']';
}

void WriteValue(std::string& out, const Json& value, int indent, std::size_t used);

void WriteBlock(std::string& out, const Json& value, int indent) {
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    const std::string pad(indent + kIndent, ' ');
    std::size_t left = value.size();
    for (auto it = value.begin(); it != value.end(); ++it) {
        out += pad;
        std::size_t used = pad.size();
        if (object) {
            const std::size_t start = out.size();
            AppendQuotedText(out, it.key());
            out += ": ";
            used += out.size() - start;
        }
        WriteValue(out, *it, indent + kIndent, used);
        out += --left > 0 ? ",\n" : "\n";
    }
    out += std::string(indent, ' ') + (object ? '}' : ']');
}

// `used` is how many columns the line already holds before the value.
void WriteValue(std::string& out, const Json& value, int indent, std::size_t used) {
    if (!IsContainer(value) || value.empty()) {
        WriteInline(out, value);
        return;
    }
    if (AtMostDeep(value, 2)) {
        // Written in place, and taken back when the line would be too long.
        const std::size_t start = out.size();
        WriteInline(out, value);
        if (used + (out.size() - start) < kLineWidth)
            return;
        out.resize(start);
    }
    WriteBlock(out, value, indent);
}

}  // namespace

std::string PrettyJson(const Json& value) {
    std::string out;
    WriteValue(out, value, 0, 0);
    out += '\n';
    return out;
}

}  // namespace velmark::cpftool
