// Where the program keeps what it writes for itself, such as the recovery
// copy of unsaved work: the user's state folder. On Linux
// $XDG_STATE_HOME/velmark (by default ~/.local/state/velmark), on Windows
// Velmark in the user's local application data folder.
#pragma once

#include <string>

namespace velmark {

// The folder as the file system spells it (UTF-8), made with its parents
// when missing (on Linux readable by the user alone). Empty when there is
// none: no home folder, or it cannot be made.
std::string ProgramStateFolder();

// The separator between a folder and a name in a path of this system.
inline constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

}  // namespace velmark
