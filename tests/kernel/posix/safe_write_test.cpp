// WriteFileSafely: what a write keeps of the file it replaces (links, modes,
// owners, hard links), what it refuses (read-only files, links planted in
// shared folders) and how it writes where no new file can be made.
#include "platform/kernel/safe_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/kernel/call_trace.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark {
namespace {

namespace fs = std::filesystem;
using filetest::AsOrdinaryUser;
using filetest::Bytes;
using filetest::Entries;
using filetest::Numbered;
using filetest::ReadBack;
using filetest::TempFolder;
using filetest::WriteFixture;

// Passes a Bytes buffer and its size to WriteFileSafely, without the special-files argument.
SafeWriteResult Write(const std::string& path, const Bytes& bytes) {
    return WriteFileSafely(path.c_str(), bytes.data(), bytes.size());
}

// lstat makes a symbolic link report itself rather than its target; a failure records a test
// failure and returns zeroed fields.
struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

mode_t ModeOf(const std::string& path) {
    // Keeps the permission, set-id and sticky bits and drops the file type.
    return StatOf(path).st_mode & 07777;
}

// A folder the spare user owns, so that the cases below are theirs to write.
void GiveToSpareUser(const std::string& path) {
    // Only root can give a file away; for any other user, ownership is left as it is.
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(path.c_str(), filetest::kSpareUid, filetest::kSpareGid), 0) << path;
    }
}

TEST(SafeWriteTest, ALinkStaysALinkAndItsFileGetsTheBytes) {
    TempFolder folder;
    fs::create_directory(folder / "real");
    const Bytes old_bytes = Numbered(300, 1);
    const Bytes new_bytes = Numbered(500, 9);
    struct Case {
        const char* name;
        std::string link;
        std::string points_to;  // as the link spells it
    };
    // Each link's target is found with fs::canonical and refilled with the old bytes and mode
    // 0640, so every case starts the same; the chained case goes through relative.cpf.
    const Case cases[] = {
        {"relative", folder / "relative.cpf", "real/a.cpf"},
        {"absolute", folder / "absolute.cpf", folder / "real/b.cpf"},
        {"link to a link", folder / "chained.cpf", "relative.cpf"},
    };
    WriteFixture(folder / "real/a.cpf", old_bytes);
    WriteFixture(folder / "real/b.cpf", old_bytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(::symlink(c.points_to.c_str(), c.link.c_str()), 0);
        const std::string target = fs::canonical(c.link);
        WriteFixture(target, old_bytes);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);

        const SafeWriteResult result = Write(c.link, new_bytes);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(fs::is_symlink(c.link));
        // The link keeps its exact text, relative or absolute, so the write did not replace the
        // link with a file.
        EXPECT_EQ(fs::read_symlink(c.link).string(), c.points_to);
        EXPECT_EQ(ReadBack(target), new_bytes);
        EXPECT_EQ(ModeOf(target), 0640u);
    }
    // No temporary is left in real beside the two targets.
    EXPECT_EQ(Entries(folder / "real"), (std::vector<std::string>{"a.cpf", "b.cpf"}));
}

TEST(SafeWriteTest, AnExistingFileKeepsItsPermissionBits) {
    TempFolder folder;
    const std::string path = folder / "kept.cpf";
    // The modes include write-only 0200 and group-writable 0620, and each must survive exactly.
    for (const mode_t mode : {0600u, 0640u, 0604u, 0755u, 0620u, 0200u}) {
        SCOPED_TRACE(mode);
        WriteFixture(path, Numbered(64));
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const SafeWriteResult result = Write(path, Numbered(80, 3));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(ModeOf(path), mode);
        // The mode is opened to 0600 so that ReadBack can read the file even when the mode lacks
        // read access, as 0200 does.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(ReadBack(path), Numbered(80, 3));
    }
}

TEST(SafeWriteTest, ANewFileGetsTheUsualModeAndNothingIsLeftBeside) {
    TempFolder folder;
    // Under umask 022 the new file is expected to get 0644; the old mask is put back straight
    // after the write.
    const mode_t mask = ::umask(022);
    const SafeWriteResult result = Write(folder / "new.cpf", Numbered(10));
    ::umask(mask);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(ModeOf(folder / "new.cpf"), 0644u);
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"new.cpf"});
}

TEST(SafeWriteTest, HardLinksKeepSharingTheNewContent) {
    TempFolder folder;
    WriteFixture(folder / "one.cpf", Numbered(4000, 2));
    ASSERT_EQ(::link((folder / "one.cpf").c_str(), (folder / "two.cpf").c_str()), 0);
    // 6000 bytes grows the 4000-byte file and 100 bytes shrinks it; both sizes must reach the
    // shared inode.
    for (const std::size_t size : {std::size_t{6000}, std::size_t{100}}) {
        SCOPED_TRACE(size);
        const SafeWriteResult result = Write(folder / "two.cpf", Numbered(size, 5));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(ReadBack(folder / "one.cpf"), Numbered(size, 5));
        // The same inode and a link count of 2 show that the file was written in place and not
        // replaced by a new inode.
        EXPECT_EQ(StatOf(folder / "one.cpf").st_ino, StatOf(folder / "two.cpf").st_ino);
        EXPECT_EQ(StatOf(folder / "one.cpf").st_nlink, 2u);
    }
    EXPECT_EQ(Entries(folder.path()), (std::vector<std::string>{"one.cpf", "two.cpf"}));
}

TEST(SafeWriteTest, AFileWithoutWriteBitsIsRefusedForEveryUser) {
    TempFolder folder;
    // Anyone may create files in the folder, so a refusal can only come from the file's own mode.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const Bytes old_bytes = Numbered(200, 4);
    // In every mode here the write bits are missing for all classes, whatever other bits are set.
    for (const mode_t mode : {0444u, 0400u, 0000u, 0555u}) {
        SCOPED_TRACE(mode);
        const std::string path = folder / ("ro" + std::to_string(mode) + ".cpf");
        WriteFixture(path, old_bytes);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        GiveToSpareUser(path);
        // The write runs once as the ordinary user and once as the test's own user, which may be
        // root; both must be refused.
        const auto as_user =
            AsOrdinaryUser<SafeWriteResult>([&] { return Write(path, Numbered(10)); });
        ASSERT_TRUE(as_user.has_value());
        const SafeWriteResult as_us = Write(path, Numbered(10));
        for (const SafeWriteResult& result : {*as_user, as_us}) {
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, ERROR_ACCESS_DENIED);
            ASSERT_NE(result.reason, nullptr);
            EXPECT_STREQ(result.reason, "The file is read-only.");
        }
        // The mode is raised to read the old bytes back, then set again for the mode check.
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(ReadBack(path), old_bytes);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        EXPECT_EQ(ModeOf(path), mode);
    }
}

TEST(SafeWriteTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    const std::string path = folder / "theirs.cpf";
    WriteFixture(path, Numbered(50));
    // Writable by its owner only, and the owner is not the spare user.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // As root, the file is given to root, so the spare user is neither its owner nor allowed to
    // write by 0644.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    }
    const auto result = AsOrdinaryUser<SafeWriteResult>([&] { return Write(path, Numbered(9)); });
    ASSERT_TRUE(result.has_value());
    // Only when the test runs as root was the file given to another owner; otherwise it stayed the
    // writer's own.
    if (::geteuid() == 0) {
        EXPECT_FALSE(result->ok);
        EXPECT_EQ(result->error, ERROR_ACCESS_DENIED);
        EXPECT_EQ(ReadBack(path), Numbered(50));
        // No temporary is left behind after the refusal.
        EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"theirs.cpf"});
    } else {
        // The file is our own: the write must go through.
        EXPECT_TRUE(result->ok);
    }
}

TEST(SafeWriteTest, AFolderThatTakesNoNewFileIsWrittenInPlace) {
    TempFolder folder;
    const std::string game = folder / "game";
    fs::create_directory(game);
    const std::string path = game + "/patterns.cpf";
    WriteFixture(path, Numbered(3000, 6));
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // The parent is 0755 and game is 0555, so the user can reach and open patterns.cpf but cannot
    // create a temporary beside it.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    // Readable and passable, not writable: no new name can be made in it.
    ASSERT_EQ(::chmod(game.c_str(), 0555), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    }
    // 5000 bytes grows and 1000 bytes shrinks the 3000-byte file; after each write, the mode is
    // still 0666 and no other entry exists.
    for (const std::size_t size : {std::size_t{5000}, std::size_t{1000}}) {
        SCOPED_TRACE(size);
        const auto result =
            AsOrdinaryUser<SafeWriteResult>([&] { return Write(path, Numbered(size, 8)); });
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->ok) << result->error;
        EXPECT_EQ(ReadBack(path), Numbered(size, 8));
        EXPECT_EQ(ModeOf(path), 0666u);
        EXPECT_EQ(Entries(game), std::vector<std::string>{"patterns.cpf"});
    }
    // game is made writable again so that its contents can be deleted afterwards.
    ASSERT_EQ(::chmod(game.c_str(), 0755), 0);
}

TEST(SafeWriteTest, InPlaceAFullDiskStopsTheWriteBeforeAnyByteChanges) {
    TempFolder folder;
    WriteFixture(folder / "one.cpf", Numbered(1000, 3));
    // With two names the file is written in place, as the call-trace test shows; two.cpf lets the
    // shared bytes be checked through the other name.
    ASSERT_EQ(::link((folder / "one.cpf").c_str(), (folder / "two.cpf").c_str()), 0);
    SafeWriteResult result;
    {
        // 10000 bytes cannot fit under a 4096-byte limit, so the write must fail before touching
        // the 1000 old bytes.
        filetest::ScopedLimit limit(RLIMIT_FSIZE, 4096);
        result = Write(folder / "one.cpf", Numbered(10000, 1));
    }
    EXPECT_FALSE(result.ok);
    // changed_in_place being false tells the caller that the old content is intact.
    EXPECT_FALSE(result.changed_in_place);
    EXPECT_EQ(result.error, ERROR_DISK_FULL);
    EXPECT_EQ(ReadBack(folder / "two.cpf"), Numbered(1000, 3));
}

TEST(SafeWriteTest, AFullDiskLeavesTheOldFileAndNoTemporary) {
    TempFolder folder;
    WriteFixture(folder / "keep.cpf", Numbered(1000, 3));
    SafeWriteResult result;
    {
        filetest::ScopedLimit limit(RLIMIT_FSIZE, 4096);
        // With one name, the rename route is taken; the temporary cannot be filled under the
        // limit, and it must not remain afterwards.
        result = Write(folder / "keep.cpf", Numbered(10000, 1));
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ERROR_DISK_FULL);
    EXPECT_EQ(ReadBack(folder / "keep.cpf"), Numbered(1000, 3));
    EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"keep.cpf"});
}

TEST(SafeWriteTest, NamesAtTheFileSystemsLimitAndInAnyScriptAreWritten) {
    TempFolder folder;
    // A name of NAME_MAX bytes leaves no room for the temporary's extra characters, yet the write
    // must still succeed.
    const std::string longest(NAME_MAX, 'n');
    // 254 bytes of two-byte letters and one more: no room for a longer temporary.
    std::string cyrillic;
    // With NAME_MAX at 255, the loop stops at 127 letters (254 bytes), and the x makes 255.
    while (cyrillic.size() + 2 <= NAME_MAX - 1) {
        cyrillic += "\xD0\x96";
    }
    cyrillic += "x";
    // Each name is written twice, over an existing file and as a new one, and exactly that name
    // must be left in the folder.
    for (const std::string& name : {longest, cyrillic, std::string("caf\xC3\xA9.cpf"),
                                    std::string("\xE3\x83\x91\xE3\x82\xBF"), std::string("p")}) {
        SCOPED_TRACE(name);
        WriteFixture(folder / name, Numbered(20));
        const SafeWriteResult replaced = Write(folder / name, Numbered(30, 4));
        EXPECT_TRUE(replaced.ok) << replaced.error;
        EXPECT_EQ(ReadBack(folder / name), Numbered(30, 4));
        fs::remove(folder / name);
        const SafeWriteResult created = Write(folder / name, Numbered(31, 4));
        EXPECT_TRUE(created.ok) << created.error;
        EXPECT_EQ(ReadBack(folder / name), Numbered(31, 4));
        EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{name});
        fs::remove(folder / name);
    }
}

TEST(SafeWriteTest, OwnerAndGroupAreKeptWhereTheyMayBeSet) {
    TempFolder folder;
    const std::string path = folder / "owned.cpf";
    WriteFixture(path, Numbered(10));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // Root gives the file to the spare user, so keeping the owner takes a real fchown; any other
    // user keeps their own ids, which chown to oneself allows.
    const uid_t owner = ::geteuid() == 0 ? filetest::kSpareUid : ::geteuid();
    const gid_t group = ::geteuid() == 0 ? filetest::kSpareGid : ::getegid();
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
    ASSERT_TRUE(Write(path, Numbered(12)).ok);
    EXPECT_EQ(StatOf(path).st_uid, owner);
    EXPECT_EQ(StatOf(path).st_gid, group);
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST(SafeWriteTest, ALinkPlantedInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the link must belong to another user than us and the "
                        "folder's owner";
    }
    TempFolder folder;
    const std::string shared = folder / "shared";
    fs::create_directory(shared);
    // 01777 makes shared writable by everyone, with the sticky bit set.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string victim = folder / "victim.cpf";
    WriteFixture(victim, Numbered(40));
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string link = shared + "/out.cpf";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    // The link now belongs to the spare user, who is neither the writer nor the owner of shared.
    ASSERT_EQ(::lchown(link.c_str(), filetest::kSpareUid, filetest::kSpareGid), 0);

    // Root writing through another user's link in the sticky folder is refused, and the target's
    // bytes and mode are untouched.
    const SafeWriteResult result = Write(link, Numbered(99));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBack(victim), Numbered(40));
    EXPECT_EQ(ModeOf(victim), 0600u);
    EXPECT_TRUE(fs::is_symlink(link));

    // The same link made by the folder's owner (ourselves) is followed.
    ASSERT_EQ(::lchown(link.c_str(), 0, 0), 0);
    // The same link, now owned by root like the folder, is followed; the target keeps its 0600.
    EXPECT_TRUE(Write(link, Numbered(99)).ok);
    EXPECT_EQ(ReadBack(victim), Numbered(99));
    EXPECT_EQ(ModeOf(victim), 0600u);
}

TEST(SafeWriteTest, WhatIsNoRegularFileIsRefusedOrWrittenInto) {
    TempFolder folder;
    fs::create_directory(folder / "folder.cpf");
    // A folder named like a file is refused, and nothing is created inside it.
    const SafeWriteResult into_folder = Write(folder / "folder.cpf", Numbered(5));
    EXPECT_FALSE(into_folder.ok);
    EXPECT_TRUE(fs::is_empty(folder / "folder.cpf"));

    const std::string link = folder / "null.cpf";
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    const Bytes bytes = Numbered(5);
    const SafeWriteResult refused = Write(link, bytes);
    EXPECT_FALSE(refused.ok);
    ASSERT_NE(refused.reason, nullptr);
    EXPECT_STREQ(refused.reason, "It is not a regular file.");
    // With SpecialFiles::kWriteInto, the bytes go through the link into /dev/null, and the link
    // stays a link.
    const SafeWriteResult written =
        WriteFileSafely(link.c_str(), bytes.data(), bytes.size(), SpecialFiles::kWriteInto);
    EXPECT_TRUE(written.ok) << written.error;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(SafeWriteTest, AFileAnotherOpeningDoesNotShareIsLeftAlone) {
    TempFolder folder;
    WriteFixture(folder / "single.cpf", Numbered(100, 1));
    WriteFixture(folder / "linked.cpf", Numbered(100, 1));
    ASSERT_EQ(::link((folder / "linked.cpf").c_str(), (folder / "other.cpf").c_str()), 0);
    struct Case {
        const char* name;  // how the bytes would go: rename, or in place
        std::string path;
        DWORD share;  // what the holder shares
    };
    // single.cpf has one name, so its write takes the rename route and is blocked by a holder that
    // does not share delete; linked.cpf has two names, so it is written in place and blocked by a
    // holder that does not share write.
    const Case cases[] = {
        {"rename over a file that may not be deleted", folder / "single.cpf", FILE_SHARE_READ},
        {"in place into a file that may not be written", folder / "linked.cpf", FILE_SHARE_DELETE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE holder = CreateFileA(c.path.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        const SafeWriteResult result = Write(c.path, Numbered(100, 2));
        // The holder is closed before the checks, so a failed expectation cannot keep it open, and
        // the retry below can succeed.
        CloseHandle(holder);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(ReadBack(c.path), Numbered(100, 1));
        // Once the holder is gone, the same write succeeds.
        EXPECT_TRUE(Write(c.path, Numbered(100, 3)).ok);
        EXPECT_EQ(ReadBack(c.path), Numbered(100, 3));
    }
}

using Steps = std::vector<std::string>;

// The calls one write makes on files in `folder`, as the kernel saw them.
// The write runs in a child process; its result comes back as its status.
std::vector<calltrace::Call> CallsOf(const std::string& folder, const std::string& path,
                                     const Bytes& bytes) {
    // The child reports success as exit status 0, because only the trace returns to the parent.
    const calltrace::Trace trace =
        calltrace::Run([&] { return Write(path, bytes).ok ? 0 : 1; }, folder);
    EXPECT_EQ(trace.status, 0) << "the write failed";
    return trace.calls;
}

// A crash after the rename must find the new file on the disk: it is flushed
// before it takes the old one's place, and the folder after.
TEST(SafeWriteTest, TheNewFileIsFlushedBeforeItIsRenamedIntoPlace) {
    TempFolder folder;
    WriteFixture(folder / "old.cpf", Numbered(100));
    WriteFixture(folder / "linked.cpf", Numbered(3000));
    ASSERT_EQ(::link((folder / "linked.cpf").c_str(), (folder / "other.cpf").c_str()), 0);
    struct Case {
        const char* what;
        std::string path;
        std::size_t size;
        Steps steps;
    };
    // A new file needs no fchown or fchmod, while replacing an old file copies owner and mode to
    // the temporary first; a file with two names goes in place, where fallocate reserves room
    // before any byte changes and only a shrink needs ftruncate.
    const Case cases[] = {
        {"a new file",
         folder / "new.cpf",
         50,
         {"write", "fsync", "close", "rename", "sync folder"}},
        {"over an old file",
         folder / "old.cpf",
         50,
         {"write", "fchown", "fchmod", "fsync", "close", "rename", "sync folder"}},
        {"in place, growing",
         folder / "linked.cpf",
         5000,
         {"fallocate", "write", "fsync", "close"}},
        {"in place, shrinking",
         folder / "linked.cpf",
         100,
         {"fallocate", "write", "ftruncate", "fsync", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto calls = CallsOf(folder.path(), c.path, Numbered(c.size, 2));
        Steps steps = calltrace::Names(calls);
        if (!steps.empty() && steps.front() == "create") {
            steps.erase(steps.begin());  // the temporary, named below
        }
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(ReadBack(c.path), Numbered(c.size, 2));
    }
}

// Temporaries are hidden, say whose they are and are longer than their
// target where the name's limit allows.
TEST(SafeWriteTest, TemporariesAreHiddenAndNamedAfterTheirTarget) {
    TempFolder folder;
    const std::string longest(NAME_MAX, 'n');
    struct Case {
        std::string name;
        std::string starts;  // the temporary's name starts so
        std::size_t length;
    };
    // Examples: "a" gives ".a.vm~" plus six characters, 12 bytes; for the last case, the 245-byte
    // name would make 256, so the whole two-byte letter is dropped, giving 1 + 243 + 4 + 6 = 254
    // bytes.
    const Case cases[] = {
        {"a", ".a.vm~", 12},
        {"ab", ".ab.vm~", 13},
        {"pattern.cpf", ".pattern.cpf.vm~", 22},
        {longest, "." + longest.substr(0, NAME_MAX - 11) + ".vm~", NAME_MAX},
        // Cut before a two-byte letter that would not fit whole.
        {std::string(NAME_MAX - 12, 'x') + "\xD0\x96",
         "." + std::string(NAME_MAX - 12, 'x') + ".vm~", NAME_MAX - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        // Each name is tried first as a new file, then over the old file that the first write
        // left.
        for (const bool exists : {false, true}) {
            SCOPED_TRACE(exists ? "over an old file" : "a new file");
            const auto calls = CallsOf(folder.path(), folder / c.name, Numbered(10));
            ASSERT_FALSE(calls.empty());
            ASSERT_EQ(calls.front().name, "create");
            const std::string temporary = fs::path(calls.front().path).filename();
            EXPECT_TRUE(temporary.starts_with(c.starts)) << temporary;
            EXPECT_EQ(temporary.size(), c.length);
            const auto rename = std::find_if(
                calls.begin(), calls.end(), [](const auto& call) { return call.name == "rename"; });
            ASSERT_NE(rename, calls.end());
            // The temporary that was created is the one renamed onto the target, and nothing else
            // remains in the folder.
            EXPECT_EQ(rename->path, calls.front().path);
            EXPECT_EQ(rename->to, folder / c.name);
            EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{c.name});
        }
        fs::remove(folder / c.name);
    }
}

// A temporary's name that is taken (by a save of the same file running
// now) is passed over for another; the file that has it is left alone.
TEST(SafeWriteTest, ATakenTemporaryNameIsPassedOver) {
    TempFolder folder;
    const std::string target = folder / "boss.cpf";
    // The test relies on the fixed seed giving both writes the same first temporary name; the seed
    // is set back to 0 once both writes are done.
    testing::SeedTemporaryNames(20261213);
    const auto probe = CallsOf(folder.path(), target, Numbered(10));
    ASSERT_FALSE(probe.empty());
    ASSERT_EQ(probe.front().name, "create");
    const std::string taken = probe.front().path;
    // The probe created target; removing it makes the second write a new file again, as the
    // probe's was.
    fs::remove(target);
    WriteFixture(taken, Numbered(3));

    const auto calls = CallsOf(folder.path(), target, Numbered(20));
    testing::SeedTemporaryNames(0);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, taken);
    // The first create meets the planted file and fails with EEXIST, traced as a negative errno;
    // the second create uses another name.
    EXPECT_EQ(calls[0].result, -EEXIST);
    EXPECT_EQ(calls[1].name, "create");
    EXPECT_NE(calls[1].path, taken);
    EXPECT_GE(calls[1].result, 0);
    EXPECT_EQ(ReadBack(target), Numbered(20));
    // The file holding the taken name keeps its 3 bytes.
    EXPECT_EQ(ReadBack(taken), Numbered(3));
}

// What saves killed before their rename left is removed by the next save of
// the same file: only files of ours, by their names, older than the process.
TEST(SafeWriteTest, ASaveRemovesWhatKilledSavesOfItLeft) {
    TempFolder folder;
    const std::string target = folder / "boss.cpf";
    WriteFixture(target, Numbered(10));
    // An hour back places marked files well before this process began.
    const timespec an_hour_ago{::time(nullptr) - 3600, 0};
    struct Case {
        std::string name;
        enum { kFile, kLink, kFolder, kOthers } kind;
        bool old;
        bool removed;
    };
    // Only our own regular files named "." + target + ".vm~" + six letters or digits, and older
    // than the process, are removed; a wrong length, a hyphen, a missing dot, a link, a folder or
    // a recent file stays.
    const Case cases[] = {
        {".boss.cpf.vm~Ab3dE9", Case::kFile, true, true},
        {".boss.cpf.vm~zzzzzz", Case::kFile, true, true},
        {".boss.cpf.vm~Ab3dE8", Case::kFile, false, false},  // a save running now may own it
        {".other.cpf.vm~Ab3dE9", Case::kFile, true, false},  // another file's
        {".boss.cpf.vm~Ab3dE", Case::kFile, true, false},    // not a name we make
        {".boss.cpf.vm~Ab3dE9x", Case::kFile, true, false},
        {".boss.cpf.vm~Ab-dE9", Case::kFile, true, false},
        {"boss.cpf.vm~Ab3dE9", Case::kFile, true, false},
        {".boss.cpf.vm~Ab3dE7", Case::kLink, true, false},
        {".boss.cpf.vm~Ab3dE6", Case::kFolder, true, false},
        {".boss.cpf.vm~Ab3dE5", Case::kOthers, true, false},  // another user's
    };
    std::vector<std::string> expected{"boss.cpf"};
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        if (c.kind == Case::kOthers && ::geteuid() != 0) {
            continue;  // only root can give a file away
        }
        if (c.kind == Case::kLink) {
            ASSERT_EQ(::symlink("boss.cpf", path.c_str()), 0);
        } else if (c.kind == Case::kFolder) {
            fs::create_directory(path);
        } else {
            WriteFixture(path, Numbered(10));
        }
        if (c.kind == Case::kOthers) {
            ASSERT_EQ(::chown(path.c_str(), filetest::kSpareUid, filetest::kSpareGid), 0);
        }
        if (c.old) {
            const timespec times[2] = {an_hour_ago, an_hour_ago};
            // AT_SYMLINK_NOFOLLOW dates the link itself rather than boss.cpf.
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
        }
        if (!c.removed) {
            expected.push_back(c.name);
        }
    }
    // Sorting makes the comparison independent of the order of the cases.
    std::sort(expected.begin(), expected.end());
    ASSERT_TRUE(Write(target, Numbered(20)).ok);
    EXPECT_EQ(Entries(folder.path()), expected);
    EXPECT_EQ(ReadBack(target), Numbered(20));
}

// In a shared sticky folder only a file's owner may replace its name: a
// file of another user that we may write is written in place.
TEST(SafeWriteTest, AnotherUsersWritableFileInAStickyFolderIsWrittenInPlace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the file must belong to another user than the writer";
    }
    TempFolder folder;
    const std::string shared = folder / "shared";
    fs::create_directory(shared);
    // The outer folder must be passable for the spare user to reach shared.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string path = shared + "/team.cpf";
    WriteFixture(path, Numbered(2000, 1));
    // 0666 lets the spare user write the root-owned file, though the sticky bit keeps them from
    // replacing its name.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    for (const std::size_t size : {std::size_t{3000}, std::size_t{500}}) {
        SCOPED_TRACE(size);
        const auto result =
            AsOrdinaryUser<SafeWriteResult>([&] { return Write(path, Numbered(size, 4)); });
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(result->ok) << result->error;
        EXPECT_EQ(ReadBack(path), Numbered(size, 4));
        // The owner stays root, which shows that the bytes went in place and no new file took the
        // name.
        EXPECT_EQ(StatOf(path).st_uid, 0u);
        EXPECT_EQ(ModeOf(path), 0666u);
        EXPECT_EQ(Entries(shared), std::vector<std::string>{"team.cpf"});
    }
    // A file the user may not write stays refused.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // At 0644 the spare user may not write, so the 500 bytes from the last round stay.
    const auto refused =
        AsOrdinaryUser<SafeWriteResult>([&] { return Write(path, Numbered(10, 6)); });
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(ReadBack(path), Numbered(500, 4));
}

// A link another user planted in a shared sticky folder is refused wherever
// the path meets it: at its end, as a folder on the way, or inside what
// another link points to.
TEST(SafeWriteTest, APlantedLinkAnywhereOnThePathIsRefused) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root: the link must belong to another user than us and the "
                        "folder's owner";
    }
    TempFolder folder;
    const std::string shared = folder / "shared";
    const std::string mine = folder / "mine";
    fs::create_directory(shared);
    fs::create_directory(mine);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    WriteFixture(mine + "/target.cpf", Numbered(40));
    // plant makes a link and gives it to owner; lchown changes the link itself, not what it names.
    const auto plant = [&](const std::string& link, const std::string& to, uid_t owner) {
        ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    };
    // d is the spare user's link in root's sticky folder; ok is root's own link there.
    plant(shared + "/d", mine, filetest::kSpareUid);
    plant(shared + "/ok", mine, 0);
    plant(folder / "through", "shared/d", 0);      // our own link, into the planted one
    plant(folder / "absolute", shared + "/d", 0);  // the same, spelt from the root
    // A sticky folder of another user: a link its owner made there is theirs
    // to make, and followed.
    const std::string theirs = folder / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chmod(theirs.c_str(), 01777), 0);
    ASSERT_EQ(::chown(theirs.c_str(), filetest::kSpareUid, filetest::kSpareGid), 0);
    plant(theirs + "/owners", mine, filetest::kSpareUid);
    struct Case {
        std::string path;
        bool refused;
    };
    // Refused paths reach shared/d however they are spelt: directly, with . and .. around it, or
    // through root's own links; a link made by the sticky folder's owner, or a path with no
    // planted link, is followed.
    const Case cases[] = {
        {shared + "/d/target.cpf", true},        {shared + "/d/new.cpf", true},
        {shared + "/./d/../d/target.cpf", true}, {folder / "through/target.cpf", true},
        {folder / "absolute/target.cpf", true},  {shared + "/ok/target.cpf", false},
        {mine + "/target.cpf", false},           {theirs + "/owners/target.cpf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SafeWriteResult result = Write(c.path, Numbered(99));
        EXPECT_EQ(result.ok, !c.refused) << result.error;
        if (c.refused) {
            EXPECT_EQ(result.error, ERROR_ACCESS_DENIED);
            EXPECT_EQ(ReadBack(mine + "/target.cpf"), Numbered(40));
            EXPECT_EQ(Entries(mine), std::vector<std::string>{"target.cpf"});
        } else {
            EXPECT_EQ(ReadBack(mine + "/target.cpf"), Numbered(99));
            // The target is reset to 40 bytes, so the next case's refusal check holds.
            WriteFixture(mine + "/target.cpf", Numbered(40));
        }
    }
}

// An access ACL as the kernel stores it: a version, then tag, permissions
// and id of each entry, in the order of their tags.
std::string AccessAcl(uid_t extra_user) {
    std::string bytes;
    // put appends the low size bytes of value, least significant first.
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
    put(2, 4);  // version
    const std::uint32_t entries[][3] = {
        {0x01, 6, kUndefined},  // the owner: read and write
        {0x02, 4, extra_user},  // one more user: read
        {0x04, 4, kUndefined},  // the group: read
        {0x10, 4, kUndefined},  // the mask
        {0x20, 0, kUndefined},  // others: nothing
    };
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return bytes;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    // A missing attribute reads as "(none)", so it can be told apart from user.empty, which is
    // present with no bytes.
    return size < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(size));
}

// The rename route gives the new file the old one's attributes and ACL, as
// it gives it the old one's mode.
TEST(SafeWriteTest, ExtendedAttributesAndTheAclAreKept) {
    TempFolder folder;
    const std::string path = folder / "tagged.cpf";
    WriteFixture(path, Numbered(10));
    // The length 7 counts the value's bytes without a terminating null.
    if (::setxattr(path.c_str(), "user.origin", "boss v2", 7, 0) != 0) {
        GTEST_SKIP() << "the file system takes no user attributes here";
    }
    ASSERT_EQ(::setxattr(path.c_str(), "user.empty", "", 0, 0), 0);
    const std::string acl = AccessAcl(filetest::kSpareUid);
    ASSERT_EQ(::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    const mode_t mode = ModeOf(path);

    const Steps steps = calltrace::Names(CallsOf(folder.path(), path, Numbered(20)));
    // A rename in the trace shows that the attributes were copied to a new file rather than kept
    // by writing in place.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "rename"), steps.end())
        << "the attributes were kept by writing in place, not by the rename route";
    EXPECT_EQ(ReadBack(path), Numbered(20));
    EXPECT_EQ(Attribute(path, "user.origin"), "boss v2");
    EXPECT_EQ(Attribute(path, "user.empty"), "");
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
    EXPECT_EQ(ModeOf(path), mode);
    // The ACL lets the extra user read the new file.
    const auto readable = AsOrdinaryUser<bool>([&] { return ReadBack(path).has_value(); });
    // As root, the folder is set to 0755 so that the spare user can reach the file, and the read
    // is tried again; the first attempt counts only when not root.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
        EXPECT_EQ(AsOrdinaryUser<bool>([&] { return ReadBack(path).has_value(); }), true);
    } else {
        EXPECT_EQ(readable, true);
    }
}

}  // namespace
}  // namespace velmark
