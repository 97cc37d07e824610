#include "tools/cpftool/json_text.h"

#include <charconv>
#include <cstdint>

#include "tools/cpftool/value_text.h"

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

// Writes `value` on one line. Gives up, returning false, once the output
// grows past `stop` bytes: what was written is then the caller's to take
// back, and no more of it was written than the line could hold.
bool WriteInline(std::string& out, const Json& value, std::size_t stop = SIZE_MAX) {
    // Control characters are escaped, C1 included (which JSON allows raw):
    // a dump printed on a terminal cannot send it commands.
    if (value.is_string()) {
        AppendQuotedText(out, value.get_ref<const std::string&>());
        return out.size() <= stop;
    }
    if (!IsContainer(value)) {
        WriteScalar(out, value);
        return out.size() <= stop;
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
        if (!WriteInline(out, *it, stop))
            return false;
    }
    out += object ? '}' : ']';
    return out.size() <= stop;
}

void WriteValue(std::string& out, const Json& value, int indent, std::size_t used);

// One member of an object, or element of an array when `key` is null, on
// a line of its own at `indent`, without the comma or line break after it.
void WriteMember(std::string& out, const std::string* key, const Json& value, int indent) {
    const std::size_t line = out.size();
    out.append(indent, ' ');
    if (key) {
        AppendQuotedText(out, *key);
        out += ": ";
    }
    WriteValue(out, value, indent, out.size() - line);
}

void WriteBlock(std::string& out, const Json& value, int indent) {
    const bool object = value.is_object();
    out += object ? "{\n" : "[\n";
    std::size_t left = value.size();
    for (auto it = value.begin(); it != value.end(); ++it) {
        WriteMember(out, object ? &it.key() : nullptr, *it, indent + kIndent);
        out += --left > 0 ? ",\n" : "\n";
    }
    out.append(indent, ' ');
    out += object ? '}' : ']';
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
        if (used < kLineWidth && WriteInline(out, value, start + (kLineWidth - used - 1)))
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

std::string PrettyJsonWithArray(const Json& head, std::string_view key, std::size_t count,
                                const std::function<Json(std::size_t)>& element) {
    std::string out = "{\n";
    for (auto it = head.begin(); it != head.end(); ++it) {
        WriteMember(out, &it.key(), *it, kIndent);
        out += ",\n";
    }
    out.append(kIndent, ' ');
    AppendQuotedText(out, key);
    if (count == 0) {
        out += ": []\n}\n";
        return out;
    }
    // An array of objects never fits in one line: it is always a block.
    out += ": [\n";
    for (std::size_t i = 0; i < count; ++i) {
        WriteMember(out, nullptr, element(i), 2 * kIndent);
        out += i + 1 < count ? ",\n" : "\n";
    }
    out.append(kIndent, ' ');
    out += "]\n}\n";
    return out;
}

}  // namespace velmark::cpftool
