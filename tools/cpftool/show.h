// A pattern file as short lines for reading changes: one line per command
// row, per block of conditions and per name, each starting with its full
// address in fixed widths ("p003 r05", "p003 cond", "p003 name"), in the
// order of the file. Made for git's textconv: a hunk of `git diff` names
// what changed and where on every line it shows.
//
//   file guard_percent=50
//   p003 name "Rush"
//   p003 r05 type=Throw dpad=Fw params=0,0,5 flags=FLAG_END
//   p003 cond range_max=120 my_status=Grnd weight=50
//
// A field whose stored bytes are all zero is left out, and so are the
// trailing zeros of params and the lines of rows, conditions and names
// whose bytes are all zero (the "file" line is always there); every other value is written as `cpftool set`
// takes it (a choice by name, by code outside its table; flags by name),
// quoted where it holds a blank. Reserved areas that are not zero appear as
// reserved.OFFSET=hex, so that no stored byte changes unseen.
#pragma once

#include <string>

#include "document/pattern_file.h"

namespace velmark::cpftool {

// The lines for `file`, names decoded from `code_page`, each ended by "\n".
std::string ShowText(const PatternFile& file, int code_page);

}  // namespace velmark::cpftool
