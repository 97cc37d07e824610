// The real cpftool binary run as a user runs it, in a work folder of its
// own: its exit status, what it printed and the files it left.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cpftool_fixtures.h"

namespace velmark::cpftool {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::set<std::string> FilesIn(const ScratchFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class CpftoolBinary : public ::testing::Test {
  protected:
    // Runs cpftool in the work folder with names in code page 1252;
    // `shell_setup` comes first in the same shell (limits, environment).
    // Output is captured outside the work folder.
    RunResult Run(const std::string& args, const std::string& shell_setup = "") {
        const std::string command = "export VELMARK_ANSI_CODEPAGE=1252; cd '" +
                                    work_.path().string() + "' && " + shell_setup +
                                    "'" CPFTOOL_BINARY "' " + args + " >'" + captures_ / "out" +
                                    "' 2>'" + captures_ / "err" + "'";
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(captures_ / "out"),
                ReadFile(captures_ / "err")};
    }

    std::string WorkFile(const std::string& name) const { return work_ / name; }

    ScratchFolder work_;
    ScratchFolder captures_;
};

}  // namespace velmark::cpftool
