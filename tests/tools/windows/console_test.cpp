// cpftool.exe as a console user and a script see it: in a console at code
// page 437, names and paths outside ASCII show as themselves; through a
// pipe the same text arrives as UTF-8 bytes, as from the Linux build.
#include "tests/kernel/windows/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "platform/kernel/windows/wide.h"
#include "platform/win32.h"
#include "tests/kernel/windows/folder.h"

namespace velmark {
namespace {

// cpftool.exe, found from this program's own place in the build.
std::wstring CpftoolExe() {
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    std::wstring path(self, length);
    path.erase(path.find_last_of(L"\\/") + 1);
    return path + kernel::WideFromUtf8(CPFTOOL_FROM_TESTS).value();
}

// Runs cpftool.exe with `arguments` in `folder`, standard output and error
// going to `output`; its exit status, or -1 when it did not end in a minute.
long RunCpftool(const std::wstring& arguments, const std::string& folder, HANDLE output) {
    const std::wstring program = CpftoolExe();
    std::wstring command = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = output;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        kernel::WideFromUtf8(folder)->c_str(), &startup, &process)) {
        ADD_FAILURE() << "cannot start cpftool.exe: error " << GetLastError();
        return -1;
    }
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &status);
    else
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<long>(status);
}

class CpftoolConsole : public ::testing::Test {
  protected:
    void SetUp() override {
        // Names inside the files in 1252, whatever the system's setting.
        SetEnvironmentVariableW(L"VELMARK_ANSI_CODEPAGE", L"1252");
        std::string empty(kPatternFileSize, '\0');
        wintest::WriteFixture(folder_ / "a.cpf", empty);
        const std::size_t name = offsetof(PatternFile, names) + 3 * sizeof(PatternName);
        empty.replace(name, 10, "Caf\xE9 \xC4rger");
        wintest::WriteFixture(folder_ / "b.cpf", empty);
    }
    void TearDown() override { SetEnvironmentVariableW(L"VELMARK_ANSI_CODEPAGE", nullptr); }

    wintest::TempFolder folder_;
};

struct Case {
    const wchar_t* arguments;
    long status;
    std::wstring shown;  // the console's first row, or its start
    std::string piped;   // what a pipe receives, or its start
};

const Case kCases[] = {
    {L"diff a.cpf b.cpf", 1, L"pattern 3 name: \"\" -> \"Caf\u00E9 \u00C4rger\"",
     "pattern 3 name: \"\" -> \"Caf\xC3\xA9 \xC3\x84rger\"\n"},
    {L"check \u30C7\u30FC\u30BF.cpf", 2, L"cpftool: cannot open \u30C7\u30FC\u30BF.cpf: ",
     "cpftool: cannot open \xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.cpf: "},
};

TEST_F(CpftoolConsole, AConsoleShowsNamesAndPathsAsThemselves) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(kernel::Utf8FromWide(c.arguments));
        wintest::ScreenBuffer screen(437);
        EXPECT_EQ(RunCpftool(c.arguments, folder_.path(), screen.handle()), c.status);
        const std::vector<std::wstring> rows = screen.Rows(2);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].substr(0, c.shown.size()), c.shown) << kernel::Utf8FromWide(rows[0]);
        EXPECT_EQ(rows[1], L"");
    }
}

TEST_F(CpftoolConsole, APipeGetsUtf8Bytes) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(kernel::Utf8FromWide(c.arguments));
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE read_end = nullptr;
        HANDLE write_end = nullptr;
        ASSERT_TRUE(CreatePipe(&read_end, &write_end, &inherit, 1 << 16));
        SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
        EXPECT_EQ(RunCpftool(c.arguments, folder_.path(), write_end), c.status);
        CloseHandle(write_end);
        const std::string bytes = wintest::ReadToEnd(read_end);
        CloseHandle(read_end);
        EXPECT_EQ(bytes.substr(0, c.piped.size()), c.piped);
    }
}

}  // namespace
}  // namespace velmark
