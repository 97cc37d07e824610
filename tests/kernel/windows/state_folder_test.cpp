// Where the program keeps its own files on Windows: the local application
// data folder the session's environment names, else the one the shell
// knows (the environment naming none, or no folder given in full), with
// Velmark made in it.
#include "platform/kernel/state_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/kernel/windows/wide.h"
#include "tests/kernel/windows/folder.h"
// After the system's main header, which it needs.
#include <shlobj.h>

namespace velmark::wintest {
namespace {

std::string ShellsLocalAppData() {
    PWSTR local = nullptr;
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &local), S_OK);
    const std::string folder = local ? kernel::Utf8FromWide(local) : std::string();
    CoTaskMemFree(local);
    return folder;
}

// LOCALAPPDATA as a test sets it, put back as it was at the end.
class LocalAppDataScope {
  public:
    LocalAppDataScope() {
        const DWORD size = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
        if (size > 0) {
            std::wstring value(size, L'\0');
            value.resize(GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size));
            before_ = value;
        }
    }
    ~LocalAppDataScope() {
        SetEnvironmentVariableW(L"LOCALAPPDATA", before_ ? before_->c_str() : nullptr);
    }
    void Set(const std::optional<std::string>& value) {
        SetEnvironmentVariableW(L"LOCALAPPDATA", value ? Wide(*value).c_str() : nullptr);
    }

  private:
    std::optional<std::wstring> before_;
};

TEST(StateFolderTest, TheEnvironmentsFolderElseTheShells) {
    const TempFolder folder;
    const std::string ours = folder.path() + "\\Velmark";
    const std::string shells = ShellsLocalAppData() + "\\Velmark";
    const struct {
        const char* what;
        std::optional<std::string> value;
        std::string expected;
    } cases[] = {
        {"a folder outside the ANSI code page", folder.path(), ours},
        {"the same with a separator at its end", folder.path() + "\\", ours},
        {"unset", std::nullopt, shells},
        {"a relative path", "Local", shells},
        {"a folder that is not there", folder.path() + "\\missing", shells},
        {"a file", folder / "file", shells},
    };
    WriteFixture(folder / "file", "not a folder");
    LocalAppDataScope scope;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scope.Set(c.value);
        EXPECT_EQ(ProgramStateFolder(), c.expected);
        const DWORD attributes = GetFileAttributesW(Wide(c.expected).c_str());
        EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES &&
                    (attributes & FILE_ATTRIBUTE_DIRECTORY));
    }
}

}  // namespace
}  // namespace velmark::wintest
