// JSON text laid out for a person: one member per line, except that an
// object or array no more than two levels deep that fits in a line (a
// command row, "params": [0, 0, 5, 0, 0, 0, 0, 0, 0, 0]) stays on one line.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// The text of `value`, ending in a line break. Strings must be valid UTF-8.
std::string PrettyJson(const Json& value);

// The text PrettyJson gives `head`, an object, with one more member after
// its own: `key`, an array of `count` elements, each made by `element`
// when its turn comes, so that only one of them is held at a time. Each
// element must nest containers two deep or more (a pattern holds rows),
// so that the array is laid out as a block, one element after another.
std::string PrettyJsonWithArray(const Json& head, std::string_view key, std::size_t count,
                                const std::function<Json(std::size_t)>& element);

}  // namespace velmark::cpftool
