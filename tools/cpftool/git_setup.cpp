#include "tools/cpftool/git_setup.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "platform/kernel/run_program.h"
#include "platform/win32.h"
#include "tools/cpftool/commands.h"
#include "tools/cpftool/input_output.h"

namespace velmark::cpftool {
namespace {

// The line that sends pattern files to the "cpf" diff and merge drivers.
constexpr const char* kAttributesLine = "*.cpf diff=cpf merge=cpf";

// An attributes file is a few lines; anything near this is no such file.
constexpr std::size_t kAttributesLimit = std::size_t{1} << 20;

// `text` in single quotes for the shell git runs drivers with.
std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

std::string WithoutLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

class GitSetup {
  public:
    GitSetup(const GitSetupRequest& request, std::ostream& out, std::ostream& err)
        : scope_(request.global ? "--global" : "--local"), out_(out), err_(err) {}

    // The value of `key` in this scope; empty when unset.
    std::string Get(const char* key) const {
        std::string value;
        RunProgram({"git", "config", scope_, "--get", key}, &value);
        return WithoutLineEnd(value);
    }

    // Sets `key` unless it already holds `value`.
    bool Set(const char* key, const std::string& value) {
        if (Get(key) == value) {
            out_ << key << " is already " << value << '\n';
            return true;
        }
        if (RunProgram({"git", "config", scope_, key, value}, nullptr) != 0) {
            err_ << "cpftool: git config " << scope_ << ' ' << key << " failed\n";
            return false;
        }
        out_ << "set " << key << " to " << value << '\n';
        return true;
    }

    // The attributes file of this scope, or "" (with the reason said).
    std::string AttributesFile() const {
        if (scope_ == std::string("--local")) {
            std::string top;
            if (RunProgram({"git", "rev-parse", "--show-toplevel"}, &top) != 0 ||
                WithoutLineEnd(top).empty()) {
                err_ << "cpftool: not in a git repository; run git-setup in one, or give "
                        "--global\n";
                return "";
            }
            return WithoutLineEnd(top) + "/.gitattributes";
        }
        if (std::string configured = Get("core.attributesFile"); !configured.empty())
            return configured;
        // Where git looks when core.attributesFile is unset: a folder of git's
        // own, made here when git has not made it yet. (Git for Windows takes
        // the user's profile folder for a home when HOME is not set.)
        static constexpr struct {
            const char* variable;
            const char* below;
        } kPlaces[] = {{"XDG_CONFIG_HOME", "/git"},
                       {"HOME", "/.config/git"},
                       {"USERPROFILE", "/.config/git"}};
        for (const auto& place : kPlaces) {
            const char* folder = std::getenv(place.variable);
            if (folder == nullptr || *folder == '\0')
                continue;
            const std::string git_folder = std::string(folder) + place.below;
            std::error_code error;
            std::filesystem::create_directories(
                std::filesystem::path(std::u8string(git_folder.begin(), git_folder.end())), error);
            if (error) {
                err_ << "cpftool: cannot make the folder " << git_folder << ": "
                     << error.message() << '\n';
                return "";
            }
            return git_folder + "/attributes";
        }
        err_ << "cpftool: no home folder for git's attributes file; set core.attributesFile\n";
        return "";
    }

    // Adds the line to the attributes file unless it is there.
    bool AddAttributes() {
        const std::string path = AttributesFile();
        if (path.empty())
            return false;
        std::string content;
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            auto read = ReadInput(path, kAttributesLimit, "an attributes file is far smaller");
            if (!read) {
                err_ << "cpftool: " << read.error() << '\n';
                return false;
            }
            content = std::move(*read);
        }
        if (HasLine(content, kAttributesLine)) {
            out_ << path << " already has " << kAttributesLine << '\n';
            return true;
        }
        if (!content.empty() && content.back() != '\n')
            content += '\n';
        content += std::string(kAttributesLine) + '\n';
        if (const auto written = WriteOutputFile(path, content); !written) {
            err_ << "cpftool: " << written.error() << '\n';
            return false;
        }
        out_ << "added " << kAttributesLine << " to " << path << '\n';
        return true;
    }

  private:
    static bool HasLine(const std::string& content, const std::string& line) {
        std::size_t start = 0;
        while (start <= content.size()) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos)
                end = content.size();
            if (WithoutLineEnd(content.substr(start, end - start)) == line)
                return true;
            start = end + 1;
        }
        return false;
    }

    const char* scope_;
    std::ostream& out_;
    std::ostream& err_;
};

}  // namespace

int RunGitSetup(const GitSetupRequest& request, std::ostream& out, std::ostream& err) {
    std::string version;
    if (RunProgram({"git", "--version"}, &version) != 0) {
        err << "cpftool: git could not be run; is it installed and on the PATH?\n";
        return kExitFailure;
    }
    std::string program = RunningProgramPath();
    if (program.empty())
        program = "cpftool";
    const std::string cpftool = ShellQuoted(program);
    GitSetup setup(request, out, err);
    const bool done = setup.AddAttributes() && setup.Set("diff.cpf.textconv", cpftool + " show") &&
                      setup.Set("diff.cpf.cachetextconv", "true") &&
                      setup.Set("merge.cpf.name", "pattern files, field by field") &&
                      setup.Set("merge.cpf.driver", cpftool + " merge %O %A %B -o %A --path %P");
    return done ? kExitOk : kExitFailure;
}

}  // namespace velmark::cpftool
