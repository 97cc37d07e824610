// The program's 8-bit paths are UTF-8 on Windows too: the A calls that take
// or give a path reach files in any script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileio/whole_file.h"
#include "platform/kernel/safe_write.h"
#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"
#include "tests/kernel/windows/folder.h"

namespace velmark {
namespace {

// CreateFileA gets a Japanese name as UTF-8 bytes; CREATE_NEW would fail if a file were already
// there, and the temp folder is fresh.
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
    // Both A attribute calls must read the UTF-8 paths: the new name as a file, the folder as a
    // directory.
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    EXPECT_NE(GetFileAttributesA(folder.path().c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, 0u);

    // A relative name is completed from a current directory in any script.
    char previous[MAX_PATH * 4];
    // Each buffer allows four bytes per character, the most UTF-8 takes, so a directory of
    // MAX_PATH characters fits.
    ASSERT_GT(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    char current[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    char full[MAX_PATH * 4];
    LPSTR name = nullptr;
    // Resolved against the folder just made current; name is set to point into full, at the file's
    // own name.
    const DWORD full_length = GetFullPathNameA("ファイル.cpf", sizeof full, full, &name);
    // The old directory comes back before any check, so a failing assertion below cannot leave the
    // process in the temp folder.
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(std::string(current, length), folder.path());
    EXPECT_EQ(std::string(full, full_length), path);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "ファイル.cpf");

    // Renaming to a Cyrillic name checks that the A move takes UTF-8 on both sides.
    ASSERT_TRUE(MoveFileExA(path.c_str(), (folder / "Ещё.cpf").c_str(), 0));
    EXPECT_EQ(wintest::ReadBack(folder / "Ещё.cpf"), "abc");
    EXPECT_TRUE(DeleteFileA((folder / "Ещё.cpf").c_str()));
    // Empty after the delete: the move left no copy under the old name.
    EXPECT_TRUE(wintest::Entries(folder.path()).empty());
}

TEST(WindowsUtf8Paths, TooSmallABufferGetsTheSizeItNeeds) {
    wintest::TempFolder folder;
    char previous[MAX_PATH * 4];
    ASSERT_GT(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.path().c_str()));
    char small[4] = "xyz";
    // Four bytes are too few for the folder's path, so the call returns the size it needs,
    // counting the terminating NUL, and leaves the buffer alone; a 20-byte path gives 21, and
    // "xyz" stays.
    const DWORD needed = GetCurrentDirectoryA(sizeof small, small);
    SetCurrentDirectoryA(previous);
    EXPECT_EQ(needed, folder.path().size() + 1);
    EXPECT_STREQ(small, "xyz");
}

TEST(WindowsUtf8Paths, TextThatIsNotUtf8NamesNoFile) {
    // Bytes that are not UTF-8 are refused as a name, not turned into the name of some other file.
    EXPECT_EQ(CreateFileA("bad\xFF\xFEname", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
}

TEST(WindowsUtf8Paths, LongPathsTakeTheFormWithoutALimit) {
    wchar_t current[MAX_PATH * 4];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH * 4, current);
    ASSERT_GT(length, 0u);
    std::wstring here(current, length);
    if (here.back() != L'\\')
        here += L'\\';
    // 250 characters, so two of them joined pass MAX_PATH (260) and need the form without a limit.
    const std::wstring folder(250, L'\u0434');  // д
    struct Case {
        const char* what;
        std::wstring path;
        std::wstring form;
    };
    const Case cases[] = {
        {"short, relative", L"a.cpf", L"a.cpf"},
        {"short, absolute", L"C:\\a\\b.cpf", L"C:\\a\\b.cpf"},
        {"a device", L"NUL", L"NUL"},
        {"the form already", L"\\\\?\\C:\\" + folder + L"\\" + folder,
         L"\\\\?\\C:\\" + folder + L"\\" + folder},
        {"a device by its form", L"\\\\.\\pipe\\" + folder + folder,
         L"\\\\.\\pipe\\" + folder + folder},
        {"long, relative", folder + L"\\" + folder + L".cpf",
         L"\\\\?\\" + here + folder + L"\\" + folder + L".cpf"},
        {"long, with slashes and dots", L"C:/x/../" + folder + L"/./" + folder,
         L"\\\\?\\C:\\" + folder + L"\\" + folder},
        {"long, on a share", L"\\\\server\\share\\" + folder + L"\\" + folder,
         L"\\\\?\\UNC\\server\\share\\" + folder + L"\\" + folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(kernel::ExtendedLengthPath(c.path), c.form);
    }
}

// Windows users count characters, and a path may have 32,767 of them.
TEST(WindowsUtf8Paths, FilesPastTheOldLimitOpenAndSave) {
    wintest::TempFolder folder;
    const std::string name(60, 'n');
    std::string path = folder.path();
    std::vector<std::string> folders;
    // Each level adds 69 characters: a backslash, Папка, a space, the digit, a space and 60 n's.
    // Six levels give 414 before the temp folder's own path, well past MAX_PATH.
    for (int depth = 0; depth < 6; ++depth) {
        path += "\\Папка " + std::to_string(depth) + " " + name;
        folders.push_back(path);
        ASSERT_TRUE(CreateDirectoryW(kernel::WidePathFromUtf8(path)->c_str(), nullptr))
            << GetLastError();
    }
    const std::string file = path + "\\データ.cpf";
    ASSERT_GT(kernel::WideFromUtf8(file)->size(), 400u);

    const std::string bytes = "pattern bytes";
    ASSERT_TRUE(WriteFileSafely(file.c_str(), bytes.data(), bytes.size()).ok);
    // The second save writes only the first 7 bytes, "pattern", so reading them back shows that it
    // replaced the longer file rather than writing over its start.
    ASSERT_TRUE(WriteFileSafely(file.c_str(), bytes.data(), 7).ok);
    const HANDLE opened = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(opened, INVALID_HANDLE_VALUE) << GetLastError();
    char got[32] = {};
    DWORD read = 0;
    // 32 bytes is more than the file holds, so read ends up as the file's size.
    EXPECT_TRUE(ReadFile(opened, got, sizeof got, &read, nullptr));
    CloseHandle(opened);
    EXPECT_EQ(std::string(got, read), "pattern");
    EXPECT_EQ(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    // Nothing but the file is left beside it.
    std::vector<std::string> entries;
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileW((*kernel::WidePathFromUtf8(path) + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    // A do-while, because FindFirstFileW has already filled in the first entry.
    do {
        const std::wstring entry = found.cFileName;
        if (entry != L"." && entry != L"..")
            entries.push_back(kernel::Utf8FromWide(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(entries, std::vector<std::string>{"データ.cpf"});

    EXPECT_TRUE(DeleteFileA(file.c_str()));
    // Deepest first, since a folder must be empty to be removed.
    for (auto at = folders.rbegin(); at != folders.rend(); ++at)
        EXPECT_TRUE(RemoveDirectoryW(kernel::WidePathFromUtf8(*at)->c_str()));
}

}  // namespace
}  // namespace velmark
