#include "tools/cpftool/json_text.h"

#include <algorithm>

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

// Depth of nested containers: 0 for a plain value, 1 for [1, 2].
int Depth(const Json& value) {
    int deepest = 0;
    if (IsContainer(value)) {
        for (const auto& child : value)
            deepest = std::max(deepest, Depth(child));
        return deepest + 1;
    }
    return 0;
}

void WriteInline(std::string& out, const Json& value) {
    // Control characters are escaped, C1 included (which JSON allows raw):
    // a dump printed on a terminal cannot send it commands.
    if (value.is_string()) {
        out += QuotedText(value.get_ref<const std::string&>());
        return;
    }
    if (!IsContainer(value)) {
        out += value.dump();
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first)
            out += ", ";
        first = false;
        if (object)
            out += QuotedText(it.key()) + ": ";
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
            const std::string key = QuotedText(it.key()) + ": ";
            out += key;
            used += key.size();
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
    if (Depth(value) <= 2) {
        std::string line;
        WriteInline(line, value);
        if (used + line.size() < kLineWidth) {
            out += line;
            return;
        }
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
