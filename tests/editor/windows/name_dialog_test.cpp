// The name dialog through the system's own dialog manager and edit box, on
// names as files written elsewhere hold them: all 40 bytes used with no NUL,
// bytes above ASCII.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/pattern_file.h"
#include "editor/editing_commands.h"
#include "editor/editor_state.h"
#include "editor/list_views.h"
#include "platform/dialog_template.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark {
namespace {

constexpr int kPattern = 4;
const char* g_name = nullptr;  // the kNameSize bytes of the name to open
std::string g_shown;

BOOL CALLBACK FindNameDialog(HWND window, LPARAM found) {
    if (GetDlgItem(window, ids::kNameEdit) == nullptr)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// Reads what the name box shows and confirms the dialog unchanged.
void CALLBACK AnswerNameDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindNameDialog, reinterpret_cast<LPARAM>(&dialog));
    if (dialog == nullptr)
        return;  // not made yet: the timer comes again
    KillTimer(nullptr, timer);
    // Drawn once without the keyboard too, as before the window manager
    // gives the new dialog the focus: the name may be wider than its box.
    SetFocus(GetDlgItem(dialog, IDOK));
    RedrawWindow(GetDlgItem(dialog, ids::kNameEdit), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    char text[128] = {};
    GetDlgItemTextA(dialog, ids::kNameEdit, text, sizeof text);
    g_shown = text;
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// The editor's dialog, made and filled as the editor makes it, with the
// name on pattern kPattern; the name dialog opened over it, and the dialog
// ended once that is closed.
INT_PTR CALLBACK RenameProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    InitEditorForm(dialog);
    std::memcpy(TheDocument().names[kPattern].text, g_name, kNameSize);
    FillPatternList(dialog);
    TheEditorState().current_pattern = kPattern;
    SetTimer(nullptr, 0, 10, AnswerNameDialog);
    RenamePattern(dialog);
    EndDialog(dialog, 1);
    return TRUE;
}

TEST(NameDialogTest, NamesThatFillTheirBytesOpenWholeAndStayAsTheyWere) {
    const struct {
        const char* what;
        const char* bytes;  // kNameSize of them, and the literal's NUL
        const char* shown;
    } cases[] = {
        {"letters", "Forty letters without any NUL at all...!",
         "Forty letters without any NUL at all...!"},
        {"bytes above 0x7f",
         "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4"
         "\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8",
         "\xb1\xb2\xb3\xb4\xb5\xb6\xb7\xb8\xb9\xba\xbb\xbc\xbd\xbe\xbf\xc0\xc1\xc2\xc3\xc4"
         "\xc5\xc6\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd7\xd8"},
    };
    win::UseDialogTemplates(resources::AllDialogTemplates());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(std::strlen(c.bytes), kNameSize);
        TheEditorState() = EditorState{};
        g_name = c.bytes;
        g_shown.clear();
        ASSERT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids::kEditorDialog),
                                  nullptr, RenameProc, 0),
                  1)
            << "the editor dialog could not be made, error " << GetLastError();
        EXPECT_EQ(g_shown, c.shown);
        EXPECT_EQ(std::string(TheDocument().names[kPattern].text, kNameSize), c.bytes);
    }
}

}  // namespace
}  // namespace velmark
