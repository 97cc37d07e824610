// cpftool's -o goes through the same safe write as the editor's save: its
// output file is whole, old or new, wherever a kill or a power cut stops
// the real program, and the next run cleans up what a killed one left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cpftool_fixtures.h"
#include "tests/kernel/crash_points.h"

namespace velmark::cpftool {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Becomes cpftool with `args`, its standard output to nowhere; 127 when it
// cannot.
int ExecCpftool(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>(CPFTOOL_BINARY)};
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 126;
    }
    // The leak check of a sanitized build cannot run in a traced process
    // (it ends it with status 134): a cpftool built so is told not to try.
    const char* options = std::getenv("ASAN_OPTIONS");
    const std::string asan = std::string(options ? options : "") + ":detect_leaks=0";
    ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
    ::execv(CPFTOOL_BINARY, argv.data());
    return 127;
}

int RunCpftool(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(ExecCpftool(args));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OutputCrashPoints, DumpOverAnOldOutputAtEveryKillAndPowerCut) {
    ScratchFolder scratch;
    const std::string folder = fs::canonical(scratch.path() / "").string();
    const std::string work = folder + "/work";
    const std::string image = ImageText(*RandomImage(36));
    // What the dump writes, made once beside the folder under test.
    std::ofstream(folder + "/in.cpf", std::ios::binary) << image;
    ASSERT_EQ(RunCpftool({"dump", folder + "/in.cpf", "-o", folder + "/expected.json"}), 0);
    fs::create_directory(work);

    for (const bool old : {true, false}) {
        SCOPED_TRACE(old ? "over an old output" : "a new output");
        crashpoints::SaveUnderTest save;
        save.folder = work;
        save.target = work + "/out.json";
        save.new_bytes = Slurp(folder + "/expected.json");
        if (old) {
            save.old_bytes = "{\"an\": \"older dump\"}\n";
        }
        save.set_up = [&save, &image] {
            for (const auto& entry : fs::directory_iterator(save.folder)) {
                fs::remove_all(entry.path());
            }
            std::ofstream(save.folder + "/in.cpf", std::ios::binary) << image;
            if (save.old_bytes) {
                std::ofstream(save.target, std::ios::binary) << *save.old_bytes;
            }
        };
        save.save = [&save] {
            return ExecCpftool({"dump", save.folder + "/in.cpf", "-o", save.target});
        };
        const auto calls = crashpoints::CallsOfWholeSave(save);
        ASSERT_FALSE(calls.empty());
        const auto names = calltrace::Names(calls);
        EXPECT_EQ(names.front(), "create") << "the output goes into a new file first";
        EXPECT_NE(std::find(names.begin(), names.end(), "rename"), names.end());
        crashpoints::CheckEveryKill(save, calls);
        crashpoints::CheckEveryPowerCut(save, calls);
    }
}

}  // namespace
}  // namespace velmark::cpftool
