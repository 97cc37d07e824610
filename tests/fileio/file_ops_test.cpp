// The layer's thin file operations: what they open, and the text they give
// a system error.
#include "fileio/file_ops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/win32.h"
#include "tests/kernel/posix/test_support.h"

namespace velmark::filetest {
namespace {

// A pipe or a device would hand the load a stream of unknown length: only a
// file opens, and the refusal is one the load can name.
TEST(FileOps, OpenForReadTakesOnlyFiles) {
    TempFolder folder;
    WriteFixture(folder / "file.bin", Numbered(10));
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        std::string name;
        bool opens;
    };
    const Case cases[] = {
        {folder / "file.bin", true},
        {folder / "pipe", false},
        {"/dev/zero", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(ERROR_SUCCESS);
        HANDLE layer_open = OpenFileForRead(c.name.c_str());
        if (c.opens) {
            EXPECT_NE(layer_open, nullptr);
            CloseFileHandle(layer_open);
        } else {
            EXPECT_EQ(layer_open, nullptr);
            EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
        }
    }
}

// The one text the editor and cpftool give for a system error: the system's
// sentence, or the number where the system has none.
TEST(FileOps, ASystemErrorAlwaysHasAText) {
    const std::string known = SystemErrorText(ERROR_ACCESS_DENIED);
    ASSERT_FALSE(known.empty());
    EXPECT_NE(known.back(), '\n');
    EXPECT_EQ(known.find("Error "), std::string::npos) << known;
    EXPECT_EQ(SystemErrorText(0x2BADBEEF), "Error 732806895.");
}

}  // namespace
}  // namespace velmark::filetest
