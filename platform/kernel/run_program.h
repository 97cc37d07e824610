// Runs another program and waits for it: for cpftool's git-setup, which
// leaves git's configuration to git itself rather than writing its files.
#pragma once

#include <string>
#include <vector>

namespace velmark {

// Runs `command` (the program, found on the PATH, then its arguments, all
// UTF-8) with this process's standard input and error, and waits for it to
// end. Its standard output is collected into `output` where given (else it
// goes where this process's goes). Returns the program's exit status, or -1
// when it could not be started or did not end by itself.
int RunProgram(const std::vector<std::string>& command, std::string* output);

// The path of the running program as the file system spells it (UTF-8);
// empty when the system does not say.
std::string RunningProgramPath();

}  // namespace velmark
