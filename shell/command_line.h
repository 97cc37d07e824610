// The program's command line: the text after the program name that start-up
// receives, how the process entry builds it from its arguments, and what the
// program makes of it (a pattern file to open, or a question answered
// without a window).
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmark {

// Splits a command line into arguments: blanks and tabs separate them, a
// double quote starts or ends a quoted stretch in which blanks are kept, and
// backslashes are plain characters except before a double quote, where each
// pair gives one backslash and an odd one out makes the quote a plain one.
std::vector<std::string> SplitCommandLine(std::string_view line);

// The command line that SplitCommandLine gives back as exactly `arguments`,
// whatever blanks, quotes or backslashes they hold.
std::string JoinCommandLine(std::span<const std::string> arguments);

// What the arguments ask for. Options come first in the sense that a help
// or version request is answered even when files are named too; an unknown
// option wins over everything, as the rest may not mean what it seems.
struct CommandLineRequest {
    enum class Kind { kRun, kHelp, kVersion, kUnknownOption };
    Kind kind = Kind::kRun;
    std::vector<std::string> files;  // for kRun: the pattern files named, in order
    std::string unknown_option;      // for kUnknownOption
};

// "--" ends the options: every argument after it is a file, even one that
// starts with a dash. A lone "-" is a file name too.
CommandLineRequest ParseArguments(std::span<const std::string> arguments);

inline constexpr int kExitUsage = 2;

// The start-up policy every process entry follows before any window:
// answers --help, --version and an unknown option on `out` or `err`, which
// needs no editor, refuses a code page setting the program cannot work
// with, and returns the exit status; returns -1 when the editor is to run.
// `entry_statuses` goes into the help's sentence on status 2, after "for an
// unknown option": what else the entry ends with 2 for, on its system (" or
// when no display can be opened"); empty when nothing.
int AnswerWithoutWindow(std::span<const std::string> arguments, std::ostream& out,
                        std::ostream& err, std::string_view entry_statuses = {});

// The pattern files the command line `line` names, each as a full path
// (relative ones are taken from the current directory); empty when it names
// none.
std::vector<std::string> FilesToOpen(const char* line);

}  // namespace velmark
