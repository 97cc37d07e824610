// JSON text laid out for a person: one member per line, except that an
// object or array no more than two levels deep that fits in a line (a
// command row, "params": [0, 0, 5, 0, 0, 0, 0, 0, 0, 0]) stays on one line.
#pragma once

#include <string>

#include "tools/cpftool/located_json.h"

namespace velmark::cpftool {

// The text of `value`, ending in a line break. Strings must be valid UTF-8.
std::string PrettyJson(const Json& value);

}  // namespace velmark::cpftool
