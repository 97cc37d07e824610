// The safe write on Windows: the new bytes replace the file whole or not at
// all, the old file stays on every failure, a read-only file is refused,
// and paths in any script work.
#include "platform/kernel/safe_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"
#include "tests/kernel/windows/folder.h"

namespace velmark {
namespace {

using wintest::Entries;
using wintest::ReadBack;
using wintest::TempFolder;
using wintest::WriteFixture;

using Names = std::vector<std::string>;

using namespace std::string_literals;

// Bytes that text mode would change: CR LF, 0x1A, NUL.
const std::string kOld = "old content\x1A\r\n\0end"s;
const std::string kNew = "new\0bytes\n\x1A\r"s + std::string(70000, 'x');

TEST(WindowsSafeWrite, CreatesAndReplacesFilesInAFolderOfAnyScript) {
    TempFolder folder;
    for (const std::string name : {"pattern.cpf", "файл 名前.cpf"}) {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        const SafeWriteResult created = WriteFileSafely(path.c_str(), kOld.data(), kOld.size());
        ASSERT_TRUE(created.ok) << created.error;
        EXPECT_EQ(ReadBack(path), kOld);

        const SafeWriteResult replaced = WriteFileSafely(path.c_str(), kNew.data(), kNew.size());
        ASSERT_TRUE(replaced.ok) << replaced.error;
        EXPECT_EQ(ReadBack(path), kNew);
    }
    // No temporary file is left beside them.
    EXPECT_EQ(Entries(folder.path()), (Names{"pattern.cpf", "файл 名前.cpf"}));
}

TEST(WindowsSafeWrite, AReadOnlyFileIsRefusedAndKept) {
    TempFolder folder;
    const std::string path = folder / "locked.cpf";
    WriteFixture(path, kOld);
    ASSERT_TRUE(SetFileAttributesW(kernel::WideFromUtf8(path)->c_str(), FILE_ATTRIBUTE_READONLY));

    const SafeWriteResult result = WriteFileSafely(path.c_str(), kNew.data(), kNew.size());
    EXPECT_FALSE(result.ok);
    ASSERT_NE(result.reason, nullptr);
    EXPECT_STREQ(result.reason, "The file is read-only.");
    EXPECT_FALSE(result.changed_in_place);
    EXPECT_EQ(ReadBack(path), kOld);
    EXPECT_EQ(Entries(folder.path()), Names{"locked.cpf"});
}

// Another program holds the file open and does not let it be replaced: the
// write fails, and the file and the folder are as they were.
TEST(WindowsSafeWrite, AFileHeldOpenByAnotherProgramIsKept) {
    TempFolder folder;
    const std::string path = folder / "held.cpf";
    WriteFixture(path, kOld);
    const HANDLE held = CreateFileW(kernel::WideFromUtf8(path)->c_str(), GENERIC_READ,
                                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const SafeWriteResult result = WriteFileSafely(path.c_str(), kNew.data(), kNew.size());
    CloseHandle(held);
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(ReadBack(path), kOld);
    EXPECT_EQ(Entries(folder.path()), Names{"held.cpf"});
}

TEST(WindowsSafeWrite, WhatCannotBeWrittenIsReportedWithoutAnyChange) {
    TempFolder folder;
    const std::string sub = folder / "Папка";
    ASSERT_TRUE(CreateDirectoryW(kernel::WideFromUtf8(sub)->c_str(), nullptr));
    struct Case {
        std::string path;
        const char* what;
    };
    const Case cases[] = {
        {sub, "a folder"},
        {folder / "missing\\file.cpf", "a folder that does not exist"},
        {"", "no name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SafeWriteResult result = WriteFileSafely(c.path.c_str(), kNew.data(), kNew.size());
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error, static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(Entries(folder.path()), Names{"Папка"});
    EXPECT_EQ(Entries(sub), Names{});
}

// A pipe stands for every name that is no disk file (a device such as NUL
// too): it is written into when asked, refused otherwise, and never
// replaced by a file.
TEST(WindowsSafeWrite, APipeGetsTheBytesOnlyWhenAsked) {
    for (const SpecialFiles special : {SpecialFiles::kRefuse, SpecialFiles::kWriteInto}) {
        const bool into = special == SpecialFiles::kWriteInto;
        SCOPED_TRACE(into ? "write into" : "refuse");
        const std::wstring name = L"\\\\.\\pipe\\velmark-safe-write-" +
                                  std::to_wstring(GetCurrentProcessId()) + (into ? L"-in" : L"");
        const HANDLE pipe = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND,
                                             PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 1 << 20, 0, nullptr);
        ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
        std::string got;
        std::thread reader([&] {
            ConnectNamedPipe(pipe, nullptr);
            char chunk[4096];
            DWORD read = 0;
            while (ReadFile(pipe, chunk, sizeof chunk, &read, nullptr) && read > 0)
                got.append(chunk, read);
        });
        const std::string path = kernel::Utf8FromWide(name);
        const SafeWriteResult result =
            WriteFileSafely(path.c_str(), kOld.data(), kOld.size(), special);
        // A reader still waiting for a writer (the write never opened the
        // pipe) is let go.
        CloseHandle(
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        reader.join();
        CloseHandle(pipe);
        EXPECT_EQ(result.ok, into) << result.error;
        EXPECT_EQ(got, into ? kOld : "");
        if (!into) {
            ASSERT_NE(result.reason, nullptr);
            EXPECT_STREQ(result.reason, "It is not a regular file.");
        }
    }
}

// What saves killed before their rename left is removed by the next save of
// the same file: files with its temporaries' names, older than the process.
TEST(WindowsSafeWrite, ASaveRemovesWhatKilledSavesOfItLeft) {
    TempFolder folder;
    WriteFixture(folder / "boss.cpf", kOld);
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {"boss.cpf.ab3de9x0.tmp", true, true},   {"boss.cpf.zzzzzzzz.tmp", true, true},
        {"boss.cpf.ab3de9x1.tmp", false, false},  // a save running now may own it
        {"other.cpf.ab3de9x0.tmp", true, false},  // another file's
        {"boss.cpf.ab3de9x.tmp", true, false},    // not a name we make
        {"boss.cpf.ab-de9x0.tmp", true, false},
    };
    FILETIME an_hour_ago{};
    GetSystemTimeAsFileTime(&an_hour_ago);
    ULARGE_INTEGER time{};
    time.LowPart = an_hour_ago.dwLowDateTime;
    time.HighPart = an_hour_ago.dwHighDateTime;
    time.QuadPart -= 3600ULL * 10000000ULL;
    an_hour_ago.dwLowDateTime = time.LowPart;
    an_hour_ago.dwHighDateTime = time.HighPart;
    Names expected{"boss.cpf"};
    for (const Case& c : cases) {
        const std::string path = folder / c.name;
        WriteFixture(path, "left");
        if (c.old) {
            const HANDLE file =
                CreateFileW(kernel::WideFromUtf8(path)->c_str(), FILE_WRITE_ATTRIBUTES,
                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &an_hour_ago));
            CloseHandle(file);
        }
        if (!c.removed)
            expected.push_back(c.name);
    }
    std::sort(expected.begin(), expected.end());
    const std::string target = folder / "boss.cpf";
    ASSERT_TRUE(WriteFileSafely(target.c_str(), kNew.data(), kNew.size()).ok);
    EXPECT_EQ(Entries(folder.path()), expected);
    EXPECT_EQ(ReadBack(target), kNew);
}

}  // namespace
}  // namespace velmark
