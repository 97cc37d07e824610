// The editor's writes - the pattern file and the exchange files in its
// working folder - go through WriteWholeFileSafely, and so through the same
// crash points as every safe write: whole, old or new, at every kill and
// power cut, and cleaned up by the next write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/editing_commands.h"
#include "editor/load_save.h"
#include "tests/kernel/crash_points.h"

namespace velmark {
namespace {

namespace fs = std::filesystem;

class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (fs::temp_directory_path() / "velmark-crash-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data()) != nullptr ? fs::canonical(pattern).string() : "";
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

TEST(EditorSaveCrashPoints, TheExchangeFilesAtEveryKillAndPowerCut) {
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path().empty());
    struct Case {
        const char* name;  // as the editor names it: in its working folder
        std::size_t size;
    };
    const Case cases[] = {{kCommandExchangeFile, 8}, {kPatternExchangeFile, 1024}};
    for (const Case& c : cases) {
        for (const bool old : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (old ? ", over an old one" : ", a new one"));
            crashpoints::SaveUnderTest save;
            save.folder = folder.path();
            save.target = folder.path() + "/" + c.name;
            save.new_bytes = std::string(c.size, 'n');
            if (old) {
                save.old_bytes = std::string(c.size, 'o');
            }
            save.set_up = [&save] {
                for (const auto& entry : fs::directory_iterator(save.folder)) {
                    fs::remove_all(entry.path());
                }
                if (save.old_bytes) {
                    std::ofstream(save.target, std::ios::binary) << *save.old_bytes;
                }
            };
            save.save = [&save, &c] {
                if (::chdir(save.folder.c_str()) != 0) {
                    return 126;
                }
                return WriteWholeFileSafely(c.name, save.new_bytes.data(), save.new_bytes.size()).ok
                           ? 0
                           : 1;
            };
            const auto calls = crashpoints::CallsOfWholeSave(save);
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front().name, "create") << "the bytes go into a new file first";
            crashpoints::CheckEveryKill(save, calls);
            crashpoints::CheckEveryPowerCut(save, calls);
        }
    }
}

}  // namespace
}  // namespace velmark
