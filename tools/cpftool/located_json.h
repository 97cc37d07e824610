// JSON parsed together with a way to find the line of any value, so that a
// refusal can name both the path of a bad value and the line a modder has to
// edit.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velmark::cpftool {

using Json = nlohmann::ordered_json;

// Where a JSON document is wrong and why. `path` is "" for the whole
// document, otherwise like "patterns[3].rows[5].params[2]"; made printable
// (PrintablePath), since keys are the input's.
struct JsonFault {
    std::string path;
    int line = 0;
    std::string message;
};

// The path of member `key` of the value at `parent`.
std::string MemberPath(std::string_view parent, std::string_view key);
// The path of element `index` of the array at `parent`.
std::string ElementPath(std::string_view parent, std::size_t index);

// `path` safe to print: control characters escaped, cut after a line's worth.
std::string PrintablePath(std::string_view path);

class LocatedJson {
  public:
    const Json& root() const { return root_; }

    // Line (from 1) of the value at `path`; for an object member, the line of
    // its key. A path that does not exist (a missing member) gives the line
    // of its nearest enclosing value. Reads the text again: meant for
    // reporting a fault, not for every value.
    int LineOf(const std::string& path) const;

  private:
    friend std::optional<LocatedJson> ParseLocatedJson(std::string_view text, JsonFault& fault);
    std::string text_;
    Json root_;
};

// Parses `text`. On malformed JSON or a key repeated within one object,
// returns nullopt and fills `fault` with the line and what is wrong.
std::optional<LocatedJson> ParseLocatedJson(std::string_view text, JsonFault& fault);

}  // namespace velmark::cpftool
