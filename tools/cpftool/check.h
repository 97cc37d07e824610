// The values of a pattern file that the editor cannot show faithfully: it
// would show something else, and storing the form would change them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "document/pattern_file.h"

namespace velmark::cpftool {

// One line per finding, in file order: a file size other than 193,388 bytes
// (`file_size`), a code outside its choice table, flag bits outside the seven
// known ones, a slider outside 0..100, a check-box word other than 0 and 1,
// a name without a NUL. `image` is what the editor would hold after loading
// the file. Empty when there is nothing to report.
std::vector<std::string> CheckImage(const PatternFile& image, std::size_t file_size);

}  // namespace velmark::cpftool
