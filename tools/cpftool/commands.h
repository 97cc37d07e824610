// The commands of cpftool, apart from argument parsing so that tests
// can run them directly.
//
// Each writes its results to `out` and its messages, prefixed "cpftool: ",
// to `err`, and returns the exit status.
#pragma once

#include <ostream>
#include <string>

namespace velmark::cpftool {

enum ExitStatus {
    kExitOk = 0,       // done; files equal; nothing to report
    kExitFound = 1,    // diff found differences; check found values to report; merge conflicts
    kExitFailure = 2,  // a file could not be read or written, or was refused
};

// Dumps the pattern file `input` as JSON to `output`, or to `out` when
// `output` is empty. Refuses a file whose size is not 193,388 bytes.
int RunDump(const std::string& input, const std::string& output, std::ostream& out,
            std::ostream& err);

// Builds the pattern file `output` from the JSON `input`. A refused JSON
// leaves `output` untouched.
int RunBuild(const std::string& input, const std::string& output, std::ostream& err);

// Prints the differences from pattern file `before` to `after`, one a line.
int RunDiff(const std::string& before, const std::string& after, std::ostream& out,
            std::ostream& err);

// Prints every value of pattern file `input` that the editor cannot show
// faithfully, one a line.
int RunCheck(const std::string& input, std::ostream& out, std::ostream& err);

// Writes to `output` the three-way merge of pattern files `ours` and
// `theirs` from their common ancestor `base` (MergeImages), and prints the
// conflicting fields, one a line. `output` may be `ours`. Returns kExitOk
// without conflicts, kExitFound with them (`output` is written all the
// same, holding ours in each conflicting field), kExitFailure when a file
// cannot be read or the result cannot be written (`output` is untouched).
int RunMerge(const std::string& base, const std::string& ours, const std::string& theirs,
             const std::string& output, std::ostream& out, std::ostream& err);

}  // namespace velmark::cpftool
