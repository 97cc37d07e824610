// The image filled straight from the JSON parser's events, with no tree of
// values in between: the way `cpftool build` reads the text that a dump
// wrote and a modder edited.
//
// It takes only what the refusing build (BuildFromJson) takes, into the same
// bytes, and declines the rest: any fault, the older forms of a choice and
// of the flags, a "code_page" after the patterns. A declined text is read
// again by the refusing build, which says what is wrong in exactly its
// words; so this reader never has to explain anything.
#pragma once

#include <string_view>

#include "document/pattern_file.h"

namespace velmark::cpftool {

// Fills `file`, which must be all zeros, from `text`, reading names in
// `code_page` where the text records none. Returns false when it declines
// the text; `file` then holds whatever was read before and must be thrown
// away or cleared.
bool FillImageFromEvents(std::string_view text, PatternFile& file, int code_page);

}  // namespace velmark::cpftool
