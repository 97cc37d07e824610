// Starting the window system for a program, on Linux (on Windows the system
// has it running before the program starts, and this header is not built).
// The program's entry (entry/) asks the shell's start-up policy first, so
// that --help and --version answer without a display.
#pragma once

#include <functional>

namespace velmark::win {

// The exit status of a start that finds no display, beside the shell's usage
// status (the help names both on one line), and what the help adds for it.
inline constexpr int kNoDisplayStatus = 2;
inline constexpr char kNoDisplayStatusHelp[] = " or when no display can be opened";

// Starts the window system for the process (argc and argv are the
// program's; none of them is taken as the toolkit's option), registers the
// common controls and returns what `program` returns. With no display it
// says so in one sentence on standard error and returns kNoDisplayStatus
// without running `program`.
int RunWithWindows(int argc, char** argv, const std::function<int()>& program);

}  // namespace velmark::win
