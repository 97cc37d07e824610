// What kind of thing a name stands for, as the load reports a refusal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>

#include "platform/win32.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::filetest {
namespace {

// Each case pairs a path with the attributes GetFileAttributesA must report; a path that cannot be
// found must give INVALID_FILE_ATTRIBUTES and the listed last error.
TEST(FileAttributes, TellFilesFoldersAndEverythingElseApart) {
    TempFolder folder;
    WriteFixture(folder / "file.cpf", Numbered(8));
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The link names file.cpf by an absolute path, so it resolves wherever the test runs.
    ASSERT_EQ(::symlink((folder / "file.cpf").c_str(), (folder / "link").c_str()), 0);
    WriteFixture(folder / "read-only.cpf", Numbered(8));
    // Mode 0444 removes every write bit, which the table expects to show as
    // FILE_ATTRIBUTE_READONLY.
    ASSERT_EQ(::chmod((folder / "read-only.cpf").c_str(), 0444), 0);

    struct Case {
        std::string path;
        DWORD attributes;
        DWORD error;  // GetLastError() when the attributes are invalid
    };
    // A missing final name gives ERROR_FILE_NOT_FOUND, but a missing folder on the way gives
    // ERROR_PATH_NOT_FOUND; a FIFO is reported as a device, the same as /dev/null.
    const Case cases[] = {
        {folder / "file.cpf", FILE_ATTRIBUTE_NORMAL, 0},
        {folder / "link", FILE_ATTRIBUTE_NORMAL, 0},             // what the link names
        {folder / "read-only.cpf", FILE_ATTRIBUTE_READONLY, 0},  // as its handle says too
        {folder / "sub", FILE_ATTRIBUTE_DIRECTORY, 0},
        {folder / "pipe", FILE_ATTRIBUTE_DEVICE, 0},
        {"/dev/null", FILE_ATTRIBUTE_DEVICE, 0},
        {folder / "missing.cpf", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {folder / "missing/inner.cpf", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing the last error first stops a stale code from an earlier call from passing the
        // check below.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes);
        // Only failing cases list an error to compare, so the last error is checked only for them.
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

// Times come as 100-nanosecond intervals since 1601, sizes in two halves,
// of what a link names.
TEST(FileAttributes, ExtendedGiveSizeAndTimeOfLastWriting) {
    TempFolder folder;
    const std::string file = folder / "file.cpf";
    WriteFixture(file, Numbered(300));
    ASSERT_EQ(::symlink(file.c_str(), (folder / "link").c_str()), 0);
    // 2001-09-09 01:46:40.1234567 UTC; the last digit is below what a FILETIME holds.
    const struct timespec times[2] = {{1000000000, 123456700}, {1000000000, 123456789}};
    // The second timespec sets the modification time, which is the only time read back; the first
    // sets the access time.
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // 116444736000000000 is 11644473600 seconds from 1601 to 1970 in 100-ns steps; adding 10^9
    // seconds times 10^7 steps, plus 123456789 ns / 100 = 1234567 steps, drops the last 89 ns.
    const std::uint64_t expected = 116444736000000000ULL + 1000000000ULL * 10000000ULL + 1234567;

    // The file and the link to it must report the same size and time, because the attributes
    // follow the link.
    for (const std::string& path : {file, folder / "link"}) {
        SCOPED_TRACE(path);
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(data.nFileSizeHigh, 0u);
        EXPECT_EQ(data.nFileSizeLow, 300u);
        // The 64-bit count is split: the low 32 bits go to dwLowDateTime and the bits above 32 go
        // to dwHighDateTime.
        EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, static_cast<DWORD>(expected));
        EXPECT_EQ(data.ftLastWriteTime.dwHighDateTime, static_cast<DWORD>(expected >> 32));
    }

    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(folder.path().c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(
        GetFileAttributesExA((folder / "missing.cpf").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // GetFileExMaxInfoLevel is not a usable level, so the call must fail with
    // ERROR_INVALID_PARAMETER even on an existing file.
    EXPECT_FALSE(GetFileAttributesExA(file.c_str(), GetFileExMaxInfoLevel, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace velmark::filetest
