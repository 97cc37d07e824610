// The program's 8-bit paths are UTF-8 on Windows too: the A calls that take
// or give a path reach files in any script.
#include <gtest/gtest.h>

#include <string>

#include "fileio/whole_file.h"
#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"
#include "tests/kernel/windows/folder.h"

namespace velmark {
namespace {

TEST(WindowsUtf8Paths, FileCallsTakeAndGiveUtf8) {
    wintest::TempFolder folder;
    const std::string path = folder / "ファイル.cpf";
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "abc", 3, &written, nullptr));
    CloseHandle(file);
    // The system holds the name as it was meant.
    EXPECT_EQ(wintest::ReadBack(path), "abc");
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(GetFileAttributesA(folder.path().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // A relative name is completed from a current directory in any script.
    char previous[MAX_PATH * 4];
    ASSERT_GT(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    char current[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    char full[MAX_PATH * 4];
    LPSTR name = nullptr;
    const DWORD full_length = GetFullPathNameA("ファイル.cpf", sizeof full, full, &name);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(std::string(current, length), folder.path());
    EXPECT_EQ(std::string(full, full_length), path);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "ファイル.cpf");

    ASSERT_TRUE(MoveFileExA(path.c_str(), (folder / "Ещё.cpf").c_str(), 0));
    EXPECT_EQ(wintest::ReadBack(folder / "Ещё.cpf"), "abc");
    EXPECT_TRUE(DeleteFileA((folder / "Ещё.cpf").c_str()));
    EXPECT_TRUE(wintest::Entries(folder.path()).empty());
}

TEST(WindowsUtf8Paths, TooSmallABufferGetsTheSizeItNeeds) {
    wintest::TempFolder folder;
    char previous[MAX_PATH * 4];
    ASSERT_GT(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    char small[4] = "xyz";
    const DWORD needed = GetCurrentDirectoryA(sizeof small, small);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(needed, folder.path().size() + 1);
    EXPECT_STREQ(small, "xyz");
}

TEST(WindowsUtf8Paths, TextThatIsNotUtf8NamesNoFile) {
    EXPECT_EQ(CreateFileA("bad\xFF\xFEname", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

}  // namespace
}  // namespace velmark
