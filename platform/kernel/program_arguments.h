// The arguments a command-line program was started with, as UTF-8 text, the
// form every path and message of the program takes.
//
// On Linux that is argv as the system hands it over: file names in the
// bytes the file system holds. On Windows argv is in the ANSI code page, in
// which a name such as "データ.cpf" or "C:\Users\José" may have lost its
// letters to '?'; the arguments come from the system's wide command line
// instead, which holds them all.
#pragma once

#include <string>
#include <vector>

namespace velmark {

// Every argument, the program's own name first, as main received them.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace velmark
