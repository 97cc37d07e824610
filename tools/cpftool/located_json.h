// JSON parsed together with a way to find the line of any value, so that a
// refusal can name both the path of a bad value and the line a modder has to
// edit.
#pragma once

#include <functional>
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
// The same, appended to `path`, which holds the parent's path.
void AppendMember(std::string& path, std::string_view key);
void AppendElement(std::string& path, std::size_t index);

// `path` safe to print: control characters escaped, cut after a line's worth.
std::string PrintablePath(std::string_view path);

// Line (from 1) in `text` of the value at `path`, as LocatedJson::LineOf.
int LineOf(std::string_view text, const std::string& path);

// An array that is a member of the root object, handed over an element at a
// time while the text is read, so that a long one need not be held whole.
struct StreamedArray {
    std::string_view key;
    // Called with the root's members read so far (the array last, as far as
    // it is read) and each element as soon as it is read whole. True takes
    // the element: the array then holds null in its place.
    std::function<bool(const Json& root, std::size_t index, const Json& element)> take;
};

class LocatedJson {
  public:
    const Json& root() const { return root_; }
    std::string_view text() const { return text_; }

    // Line (from 1) of the value at `path`; for an object member, the line of
    // its key. A path that does not exist (a missing member) gives the line
    // of its nearest enclosing value. Reads the text again: meant for
    // reporting a fault, not for every value.
    int LineOf(const std::string& path) const;

  private:
    friend std::optional<LocatedJson> ParseLocatedJson(std::string_view text, JsonFault& fault,
                                                       const StreamedArray* streamed);
    std::string text_;
    Json root_;
};

// Parses `text`. On malformed JSON or a key repeated within one object,
// returns nullopt and fills `fault` with the line and what is wrong. Elements
// of `streamed`, where given, are offered to it as they are read; a fault
// anywhere in the text is still reported, whatever was taken before it.
std::optional<LocatedJson> ParseLocatedJson(std::string_view text, JsonFault& fault,
                                            const StreamedArray* streamed = nullptr);

}  // namespace velmark::cpftool
