// Where the system's open and save dialogs start, as the program calls them
// (UTF-8 paths, its own path given as the initial folder): where the Linux
// build starts its own. The dialogs are read and answered from a timer that
// runs inside their modal loop.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "platform/win32.h"
#include "tests/kernel/windows/folder.h"

// After the system's headers, which it needs: the dialogs' control ids.
#include <dlgs.h>

namespace velmark::win {
namespace {

using wintest::Wide;

struct Visit {
    std::wstring answer;  // a name to confirm; empty: cancel
    bool seen = false;
    std::wstring folder;  // where the dialog stood
    std::wstring name;    // what its name box held
    int ticks = 0;
};
Visit* g_visit = nullptr;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (IsWindowVisible(hwnd) && std::wstring(name) == L"#32770") {
        *reinterpret_cast<HWND*>(found) = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring Ask(HWND dialog, UINT message) {
    std::wstring text(32768, L'\0');
    const LRESULT length =
        SendMessageW(dialog, message, text.size(), reinterpret_cast<LPARAM>(text.data()));
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    while (!text.empty() && text.back() == L'\0')
        text.pop_back();
    return text;
}

// Looks at the dialog once it is there, then answers it. A dialog that never
// comes leaves the call returning on its own; one that comes but can't be
// answered is ended by the test's time limit.
VOID CALLBACK Look(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) {
        if (++g_visit->ticks > 400)
            KillTimer(nullptr, timer);
        return;
    }
    KillTimer(nullptr, timer);
    g_visit->seen = true;
    g_visit->folder = Ask(dialog, CDM_GETFOLDERPATH);
    g_visit->name = Ask(dialog, CDM_GETSPEC);
    if (g_visit->answer.empty()) {
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    SendMessageW(dialog, CDM_SETCONTROLTEXT, cmb13,
                 reinterpret_cast<LPARAM>(g_visit->answer.c_str()));
    SendMessageW(dialog, CDM_SETCONTROLTEXT, edt1,
                 reinterpret_cast<LPARAM>(g_visit->answer.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

std::wstring Folded(std::wstring path) {
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    for (wchar_t& c : path)
        c = static_cast<wchar_t>(std::towlower(c));
    return path;
}

// Runs the program's kind of dialog: `start` in the name buffer, the
// program's own path as the initial folder (unless `initial_dir` names
// one), as load_save.cpp fills the record.
Visit RunDialog(bool save, const std::string& start, const std::wstring& answer,
                const std::string& initial_dir = "") {
    char module_path[MAX_PATH * 4] = {};
    GetModuleFileNameA(nullptr, module_path, sizeof module_path);
    const std::string initial = initial_dir.empty() ? module_path : initial_dir;
    char buffer[1024] = {};
    start.copy(buffer, sizeof buffer - 1);
    OPENFILENAMEA record{};
    record.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    record.lpstrFilter = "Pattern files (*.cpf)\0*.cpf\0All files (*.*)\0*.*\0";
    record.nFilterIndex = 1;
    record.lpstrFile = buffer;
    record.nMaxFile = sizeof buffer;
    record.lpstrInitialDir = initial.c_str();
    record.Flags = save
                       ? OFN_OVERWRITEPROMPT
                       : OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
    Visit visit{answer};
    g_visit = &visit;
    SetTimer(nullptr, 0, 50, Look);
    const BOOL chosen = save ? GetSaveFileNameA(&record) : GetOpenFileNameA(&record);
    g_visit = nullptr;
    EXPECT_EQ(chosen != FALSE, !answer.empty()) << "error " << CommDlgExtendedError();
    EXPECT_TRUE(visit.seen) << "the dialog did not come";
    return visit;
}

// The current directory for a test, and the one before it back at the end,
// before the folders go.
class CurrentDirectory {
  public:
    explicit CurrentDirectory(const std::string& folder) {
        GetCurrentDirectoryW(MAX_PATH, before_);
        EXPECT_TRUE(SetCurrentDirectoryW(Wide(folder).c_str()));
    }
    ~CurrentDirectory() { SetCurrentDirectoryW(before_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  private:
    wchar_t before_[MAX_PATH] = {};
};

TEST(FileDialogStartTest, OpensWhereTheLinuxBuildOpens) {
    const wintest::TempFolder current, given, named, chosen;
    const CurrentDirectory here(current.path());
    const struct {
        const char* what;
        bool save;
        std::string start;
        std::string initial_dir;
        std::wstring answer;
        std::string folder;  // where the dialog must stand
        std::wstring name;   // and what its name box must hold
    } steps[] = {
        {"nothing chosen yet: the current directory", false, "", "", L"", current.path(), L""},
        {"a starting path: its folder, its name in the box", true, named / "boss.cpf", "", L"",
         named.path(), L"boss.cpf"},
        {"a starting path in no folder: as if none was given", true, "Z:\\no such\\boss.cpf", "",
         L"", current.path(), L"boss.cpf"},
        {"nothing confirmed since: the current directory again", false, "", "", L"", current.path(),
         L""},
        {"an initial folder that is one", false, "", given.path(), L"", given.path(), L""},
        {"a save confirmed in a folder", true, chosen / "new.cpf", "", L"new.cpf", chosen.path(),
         L"new.cpf"},
        {"after it, the open dialog", false, "", "", L"", chosen.path(), L""},
        {"a cancelled dialog moves nothing", true, named / "boss.cpf", "", L"", named.path(),
         L"boss.cpf"},
        {"so the open dialog stays", false, "", "", L"", chosen.path(), L""},
        {"and a starting path still wins", true, named / "boss.cpf", "", L"", named.path(),
         L"boss.cpf"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        const Visit visit = RunDialog(s.save, s.start, s.answer, s.initial_dir);
        EXPECT_EQ(Folded(visit.folder), Folded(Wide(s.folder)));
        EXPECT_EQ(visit.name, s.name);
    }
    // The save dialog's flags let a confirmed choice make its folder the
    // current directory, as on Linux; nothing else moved it.
    wchar_t now[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, now);
    EXPECT_EQ(Folded(now), Folded(Wide(chosen.path())));
}

}  // namespace
}  // namespace velmark::win
