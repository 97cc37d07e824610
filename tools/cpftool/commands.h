// The commands of cpftool, apart from argument parsing so that tests can run
// them directly.
//
// Each writes its results to `out` and its messages, prefixed "cpftool: ",
// to `err`, and returns the exit status. A file named "-" is standard input
// (the process's own) or standard output (`out`); an empty name is refused.
// No command writes onto one of its inputs, through a name or through a
// redirection of standard output, unless it is given `force`.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velmark::cpftool {

enum ExitStatus {
    kExitOk = 0,       // done; files equal; nothing to report
    kExitFound = 1,    // diff found differences; check found values to report; merge conflicts
    kExitFailure = 2,  // a file could not be read or written, or was refused
};

// The largest JSON that build reads: far more than any dump, far less than
// what would hurt to hold in memory.
inline constexpr std::size_t kMaxJsonSize = std::size_t{64} << 20;

struct DumpRequest {
    std::string input;           // pattern file (193,388 bytes)
    std::string output = "-";    // JSON to write; "-": `out`
    std::optional<int> pattern;  // dump only this pattern
    bool force = false;          // may write over the input
};

// Dumps a pattern file, or one pattern of it, as JSON.
int RunDump(const DumpRequest& request, std::ostream& out, std::ostream& err);

struct BuildRequest {
    std::string input;           // JSON, whole file or (with `into`) one pattern
    std::string output;          // pattern file to write; "-": `out`
    std::string into;            // with `pattern`: the file the pattern goes into
    std::optional<int> pattern;  // which pattern of `into` to replace
    bool force = false;          // may write over an input
};

// Builds the pattern file the JSON describes, or puts one pattern into a
// copy of `into`. A refused JSON leaves the output untouched.
int RunBuild(const BuildRequest& request, std::ostream& out, std::ostream& err);

struct ShowRequest {
    std::string input;         // pattern file
    std::string output = "-";  // text to write; "-": `out`
    bool force = false;        // may write over the input
};

// Writes the pattern file as short lines, each with its address (ShowText):
// the form git's textconv shows diffs in.
int RunShow(const ShowRequest& request, std::ostream& out, std::ostream& err);

struct DiffRequest {
    std::string before;
    std::string after;
    bool force = false;  // may print onto an input
    bool json = false;   // one JSON document (DiffImagesJson) instead of lines
};

// Prints the differences from pattern file `before` to `after`, one a line.
int RunDiff(const DiffRequest& request, std::ostream& out, std::ostream& err);

struct CheckRequest {
    std::vector<std::string> inputs;  // pattern files
    bool force = false;               // may print onto an input
    bool json = false;                // one JSON document instead of lines
};

// Prints every value of the pattern files that the editor would change (it
// cannot show it faithfully), one a line; of several files, each line after
// the file's name, and a summary line at the end. A file that cannot be read
// is reported and the others are still checked. Returns kExitFailure when a
// file could not be read, else kExitFound when there is any finding.
int RunCheck(const CheckRequest& request, std::ostream& out, std::ostream& err);

struct MergeRequest {
    std::string base;    // the common ancestor
    std::string ours;    // one side; `output` may name it
    std::string theirs;  // the other side
    std::string output;  // the merged file; "-": `out`
    // How messages name the merged file when `output` is a temporary of
    // its own (a version control system's %P); empty: `output`.
    std::string shown_name;
    bool force = false;  // may write over `base` or `theirs`
};

// Writes to `output` the three-way merge of pattern files `ours` and
// `theirs` from their common ancestor `base` (MergeImages), and prints the
// conflicting fields, one a line. Returns kExitOk without conflicts,
// kExitFound with them (`output` is written all the same, holding ours in
// each conflicting field), kExitFailure when a file cannot be read or the
// result cannot be written (`output` is untouched).
int RunMerge(const MergeRequest& request, std::ostream& out, std::ostream& err);

struct SetRequest {
    // Assignments (PATH=VALUE) first, then the pattern files: the first word
    // without "=" is the first file.
    std::vector<std::string> words;
    std::vector<std::string> where;  // conditions (FIELD=VALUE, <, ~ ...) all must meet
    std::string output;              // with one file: write here instead ("-": `out`)
    bool dry_run = false;            // print what would change, write nothing
};

// Sets fields of every file given (edits.h) and writes each changed file
// back in its place (or to `output`), as the editor saves. Refuses the whole
// command, writing nothing, when an assignment or condition is wrong or a
// file cannot be read. With `dry_run`, prints the changes as diff does
// (prefixed by the file's name where there are several) and returns
// kExitFound when there are some.
int RunSet(const SetRequest& request, std::ostream& out, std::ostream& err);

struct FindRequest {
    // Conditions (FIELD=VALUE, !=, <, <=, >, >=, ~) first, then the pattern
    // files: the first word without an operator is the first file.
    std::vector<std::string> words;
    bool json = false;  // one JSON document instead of lines
};

// Prints every row, conditions block, name (or file) of the files where all
// conditions hold (find.h), one a line after the file's name, or as one
// JSON document. A file that cannot be read is reported and the others are
// still searched. Returns kExitFound when something matched, kExitOk when
// nothing did, kExitFailure on a wrong condition or an unreadable file.
int RunFind(const FindRequest& request, std::ostream& out, std::ostream& err);

}  // namespace velmark::cpftool
