// Where cpftool's -o puts its bytes: through links, over files with their
// own modes and hard links, never over a read-only file, and never through a
// link that another user planted in a shared sticky folder. Run as an
// ordinary user where permissions decide (setpriv to a spare uid when root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cpftool_fixtures.h"
#include "tools/cpftool/commands.h"

namespace velmark::cpftool {
namespace {

namespace fs = std::filesystem;

// A uid given both to setpriv when running cpftool as an ordinary user and to lchown for planted
// links, so the link's owner is neither root nor the owner of the folder it sits in.
constexpr uid_t kSpareUid = 45679;

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Masking with 07777 drops the file-type bits and keeps permissions, setuid, setgid and sticky, so
// results compare directly with octal modes such as 0600; a failed stat records a failure and
// returns 0 from the zeroed struct.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Each test gets its own scratch folder for cpftool's files and a second one for captured standard
// error, so the error file never shows up when a test lists the work folder.
class OutputFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Opens the folder to everyone so the spare user, after setpriv, can create and rename
        // files in it.
        ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);
        std::ofstream(In("in.cpf"), std::ios::binary) << ImageText(*RandomImage(31));
    }

    std::string In(const std::string& name) const { return (folder_.path() / name).string(); }

    // cpftool `args` in the folder; as the spare user when `ordinary` and root.
    int Run(const std::string& args, bool ordinary = false) {
        // The switch happens only under root; an ordinary user running the tests already has
        // permissions that decide.
        const std::string as = ordinary && ::geteuid() == 0
                                   ? "setpriv --reuid=" + std::to_string(kSpareUid) +
                                         " --regid=" + std::to_string(kSpareUid) +
                                         " --clear-groups "
                                   : "";
        // The shell first enters the folder, so relative paths such as tmp/out.json reach cpftool
        // as written and appear that way in its messages; args is pasted unquoted, so the shell
        // splits it into words.
        const std::string command = "cd '" + folder_.path().string() + "' && " + as +
                                    "'" CPFTOOL_BINARY "' " + args + " >/dev/null 2>'" +
                                    (errors_.path() / "err").string() + "'";
        // std::system returns a wait status: a normal exit gives its code, and death by a signal
        // gives -1.
        const int raw = std::system(command.c_str());
        // Refreshed after every run so a failing expectation can print what that run wrote to
        // standard error.
        last_error_ = Slurp((errors_.path() / "err").string());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    ScratchFolder folder_;
    ScratchFolder errors_;
    std::string last_error_;
};

TEST_F(OutputFiles, ModesLinksAndHardLinksAreKept) {
    ASSERT_EQ(Run("dump in.cpf -o expected.json"), kExitOk);
    const std::string dump = Slurp(In("expected.json"));
    fs::create_directory(In("real"));
    std::ofstream(In("real/out.json")) << "old";
    ASSERT_EQ(::chmod(In("real/out.json").c_str(), 0600), 0);
    fs::create_symlink("real/out.json", In("link.json"));
    std::ofstream(In("one.json")) << "old";
    ASSERT_EQ(::link(In("one.json").c_str(), In("two.json").c_str()), 0);
    // The mode is changed after linking, so two.json shares it through the common inode.
    ASSERT_EQ(::chmod(In("one.json").c_str(), 0640), 0);

    EXPECT_EQ(Run("dump in.cpf -o link.json"), kExitOk) << last_error_;
    EXPECT_EQ(Run("dump in.cpf -o one.json"), kExitOk) << last_error_;
    EXPECT_TRUE(fs::is_symlink(In("link.json")));
    EXPECT_TRUE(Slurp(In("real/out.json")) == dump);
    EXPECT_EQ(ModeOf(In("real/out.json")), 0600u);
    EXPECT_TRUE(Slurp(In("two.json")) == dump);
    EXPECT_EQ(ModeOf(In("two.json")), 0640u);
    EXPECT_EQ(fs::hard_link_count(In("one.json")), 2u);
}

// Root could write the file despite its mode; cpftool must refuse it anyway and leave both
// contents and mode untouched.
TEST_F(OutputFiles, AReadOnlyFileIsRefusedForRootAndForAnOrdinaryUser) {
    std::ofstream(In("ro.json")) << "old";
    ASSERT_EQ(::chmod(In("ro.json").c_str(), 0444), 0);
    for (const bool ordinary : {false, true}) {
        SCOPED_TRACE(ordinary);
        EXPECT_EQ(Run("dump in.cpf -o ro.json", ordinary), kExitFailure);
        EXPECT_NE(last_error_.find("cannot write ro.json: The file is read-only."),
                  std::string::npos)
            << last_error_;
        EXPECT_EQ(Slurp(In("ro.json")), "old");
        EXPECT_EQ(ModeOf(In("ro.json")), 0444u);
    }
}

TEST_F(OutputFiles, AFolderOnlyTheFileInWhichIsWritableTakesTheOutputInPlace) {
    fs::create_directory(In("game"));
    std::ofstream(In("game/out.json")) << "old";
    ASSERT_EQ(::chmod(In("game/out.json").c_str(), 0666), 0);
    // A folder at 0555 lets no new file be created beside out.json, so the output can only be
    // written into the existing file.
    ASSERT_EQ(::chmod(In("game").c_str(), 0555), 0);
    EXPECT_EQ(Run("dump in.cpf -o game/out.json", true), kExitOk) << last_error_;
    // Gives the owner write permission on the folder again before the checks and cleanup.
    ASSERT_EQ(::chmod(In("game").c_str(), 0755), 0);
    EXPECT_NE(Slurp(In("game/out.json")), "old");
    EXPECT_EQ(fs::directory_iterator(In("game"))->path().filename(), "out.json");
    EXPECT_EQ(ModeOf(In("game/out.json")), 0666u);
}

// Creating the link with another owner via lchown needs root; cpftool then runs as root, so
// following the link would overwrite root's own file.
TEST_F(OutputFiles, ALinkPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the link must belong to another user than us and the "
                        "folder's owner";
    }
    fs::create_directory(In("tmp"));
    ASSERT_EQ(::chmod(In("tmp").c_str(), 01777), 0);
    std::ofstream(In("secret")) << "root's own";
    ASSERT_EQ(::chmod(In("secret").c_str(), 0600), 0);
    fs::create_symlink(In("secret"), In("tmp/out.json"));
    ASSERT_EQ(::lchown(In("tmp/out.json").c_str(), kSpareUid, kSpareUid), 0);

    EXPECT_EQ(Run("dump in.cpf -o tmp/out.json"), kExitFailure);
    EXPECT_NE(last_error_.find("cannot write tmp/out.json"), std::string::npos) << last_error_;
    EXPECT_EQ(Slurp(In("secret")), "root's own");
    EXPECT_EQ(ModeOf(In("secret")), 0600u);
    EXPECT_TRUE(fs::is_symlink(In("tmp/out.json")));
}

// In a shared sticky folder another user's file that we may write cannot be
// replaced by a rename: it is written in place. A planted link to a folder
// on the way is refused as the last part's would be.
TEST_F(OutputFiles, ASharedStickyFolderTakesTheOutputInPlaceAndNotThroughAPlantedFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the file and the link must belong to another user";
    }
    fs::create_directory(In("tmp"));
    ASSERT_EQ(::chmod(In("tmp").c_str(), 01777), 0);
    std::ofstream(In("tmp/team.json")) << "old";
    ASSERT_EQ(::chmod(In("tmp/team.json").c_str(), 0666), 0);
    // The file belongs to root and the spare user writes it; the sticky bit stops that user from
    // renaming over it, so the bytes go in place and the mode stays 0666.
    EXPECT_EQ(Run("dump in.cpf -o tmp/team.json", true), kExitOk) << last_error_;
    EXPECT_NE(Slurp(In("tmp/team.json")), "old");
    EXPECT_EQ(ModeOf(In("tmp/team.json")), 0666u);
    EXPECT_EQ(fs::directory_iterator(In("tmp"))->path().filename(), "team.json");

    fs::create_directory(In("mine"));
    // The folder link is owned by the spare user and cpftool runs as root; mine staying empty
    // shows nothing was written through it.
    fs::create_symlink(In("mine"), In("tmp/d"));
    ASSERT_EQ(::lchown(In("tmp/d").c_str(), kSpareUid, kSpareUid), 0);
    EXPECT_EQ(Run("dump in.cpf -o tmp/d/target.json"), kExitFailure);
    EXPECT_NE(last_error_.find("cannot write tmp/d/target.json: The path leads through a symbolic "
                               "link that another user made in a shared folder."),
              std::string::npos)
        << last_error_;
    EXPECT_TRUE(fs::is_empty(In("mine")));
}

}  // namespace
}  // namespace velmark::cpftool
