#include "platform/kernel/state_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace velmark {
namespace {

// mkdir -p: true when `path` is a folder afterwards.
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ProgramStateFolder() {
    std::string base;
    // A relative value is ignored, as the XDG base directories require.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
        base = state;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/state";
    } else {
        return {};
    }
    const std::string folder = base + "/velmark";
    return MakeFolders(folder) ? folder : std::string();
}

}  // namespace velmark
