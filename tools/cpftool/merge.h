// Three-way merge of pattern files, field by field, as a version control
// system merges two lines of work that started from one file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "platform/kernel/code_pages.h"

namespace velmark::cpftool {

struct MergeResult {
    // Ours, with every field that only theirs changed taken from theirs.
    std::unique_ptr<PatternFile> merged;
    // One line per field that both changed, to different values, in file
    // order; the merged image keeps ours there:
    //   pattern 12 row 3 params[2]: base 5, ours 7, theirs 9
    std::vector<std::string> conflicts;
};

// The fields are those of diff: every value (each element of params on its
// own), every bit of a row's flag word, every pattern name, each reserved
// area as one piece (a reserved word of the conditions on its own). A field
// changed on one side only takes that side's value; the same change on both
// sides is taken once; a field changed differently on both sides conflicts.
// Flag bits never conflict: a bit has only one value to change to.
MergeResult MergeImages(const PatternFile& base, const PatternFile& ours, const PatternFile& theirs,
                        int code_page = ActiveCodePage());

}  // namespace velmark::cpftool
