// What kind of thing a name stands for, as the load reports a refusal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/win32.h"
#include "test_support.h"

namespace velmark::filetest {
namespace {

// Makes one entry of each kind in a fresh folder, then asks the layer what each name stands for; a
// pipe and the null device both read as a device.
TEST(FileAttributes, TellFilesFoldersAndEverythingElseApart) {
    TempFolder folder;
    WriteFixture(folder / "file.cpf", Numbered(8));
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    // The link points at the file, so its attributes are the file's, not those of a link.
    ASSERT_EQ(::symlink((folder / "file.cpf").c_str(), (folder / "link").c_str()), 0);

    struct Case {
        std::string path;
        DWORD attributes;
        // Checked only for failing cases; 0 where the name resolves.
        DWORD error;  // GetLastError() when the attributes are invalid
    };
    // A missing name in an existing folder is ERROR_FILE_NOT_FOUND, but a name under a missing
    // folder is ERROR_PATH_NOT_FOUND.
    const Case cases[] = {
        {folder / "file.cpf", FILE_ATTRIBUTE_NORMAL, 0},
        {folder / "link", FILE_ATTRIBUTE_NORMAL, 0},  // what the link names
        {folder / "sub", FILE_ATTRIBUTE_DIRECTORY, 0},
        {folder / "pipe", FILE_ATTRIBUTE_DEVICE, 0},
        {"/dev/null", FILE_ATTRIBUTE_DEVICE, 0},
        {folder / "missing.cpf", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {folder / "missing/inner.cpf", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared first so an error left by an earlier case cannot pass this one.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes);
        if (c.attributes == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(GetLastError(), c.error);
        }
    }
}

}  // namespace
}  // namespace velmark::filetest
