// `cpftool git-setup`: makes git show pattern files by `cpftool show` (with
// git's textconv cache) and merge them field by field by `cpftool merge`,
// for the repository it is run in or for every repository of the user.
#pragma once

#include <ostream>

namespace velmark::cpftool {

struct GitSetupRequest {
    bool global = false;  // the user's git configuration and attributes file
};

// Sets what is not set yet and says, one line each, what it set and what
// was already so; run twice, it changes nothing the second time. Returns
// kExitOk, or kExitFailure when git cannot be run or refuses a setting, or
// the attributes file cannot be written (what was set before stays set).
int RunGitSetup(const GitSetupRequest& request, std::ostream& out, std::ostream& err);

}  // namespace velmark::cpftool
