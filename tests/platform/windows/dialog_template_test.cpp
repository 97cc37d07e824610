// Our templates as the system's dialog manager makes them: every control of
// the table, in its order, with its class, style, text and rectangle; the
// dialog font chosen for the screen; and the template-id call of the shell
// reaching the table.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/windows/dialog_box.h"
#include "platform/windows/template_bytes.h"
#include "resources/dialog_templates.h"

namespace velmark::win {
namespace {

INT_PTR CALLBACK QuietProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A dialog made from our bytes by the system, destroyed at the end.
class MadeDialog {
  public:
    MadeDialog(const resources::DialogTemplate& tmpl, WORD points) {
        EXPECT_TRUE(TrackbarClassReady());
        const auto bytes = BuildTemplateBytes(tmpl, TemplateFont{u"MS Shell Dlg", points});
        hwnd_ = CreateDialogIndirectParamA(GetModuleHandleA(nullptr),
                                           reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data()), nullptr,
                                           QuietProc, 0);
    }
    ~MadeDialog() {
        if (hwnd_)
            DestroyWindow(hwnd_);
    }
    MadeDialog(const MadeDialog&) = delete;
    MadeDialog& operator=(const MadeDialog&) = delete;
    HWND hwnd() const { return hwnd_; }
    SIZE WindowSize() const {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    }

  private:
    HWND hwnd_ = nullptr;
};

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string ClassOf(HWND hwnd) {
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return Lower(name);
}

std::string TextOf(HWND hwnd) {
    char text[128] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The control's rectangle in the dialog's client area.
RECT RectInDialog(HWND dialog, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class TemplateTest : public testing::TestWithParam<int> {};

// The children in the system's order, which is the creation order and the
// tab order, are the table's items one for one.
TEST_P(TemplateTest, SystemMakesEveryItemOfTheTableInItsOrder) {
    UseDialogTemplates(resources::AllDialogTemplates());
    const resources::DialogTemplate* tmpl = resources::FindDialogTemplate(GetParam());
    ASSERT_NE(tmpl, nullptr);
    MadeDialog dialog(*tmpl, kFullDialogFontPoints);
    ASSERT_NE(dialog.hwnd(), nullptr) << "error " << GetLastError();
    HWND child = GetWindow(dialog.hwnd(), GW_CHILD);
    for (const resources::DialogItemTemplate& item : tmpl->items) {
        SCOPED_TRACE("item " + std::to_string(item.order) + " id " + std::to_string(item.id));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(ClassOf(child), Lower(item.class_name));
        EXPECT_EQ(GetDlgCtrlID(child), item.id);
        // The controls change two of our bits themselves: a border becomes
        // the sunken edge of the dialog's 3D look, and a list shows its
        // scroll bar only while its entries need one.
        constexpr DWORD kControlsOwn = WS_BORDER | WS_VSCROLL;
        const auto style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        EXPECT_EQ(style & ~kControlsOwn, item.style & ~kControlsOwn);
        EXPECT_EQ(TextOf(child), item.text);
        // The system converts the place and the size, each on its own.
        RECT expected{item.x, item.y, item.cx, item.cy};
        MapDialogRect(dialog.hwnd(), &expected);
        const RECT actual = RectInDialog(dialog.hwnd(), child);
        EXPECT_EQ(actual.left, expected.left);
        EXPECT_EQ(actual.top, expected.top);
        EXPECT_EQ(actual.right - actual.left, expected.right);
        // A drop-down list's height is that of its list dropped down.
        if (item.class_atom != kAtomComboBox) {
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
        }
        child = GetWindow(child, GW_HWNDNEXT);
    }
    EXPECT_EQ(child, nullptr) << "more children than the table has items";
    RECT client{};
    GetClientRect(dialog.hwnd(), &client);
    RECT expected{0, 0, tmpl->cx, tmpl->cy};
    MapDialogRect(dialog.hwnd(), &expected);
    EXPECT_EQ(client.right, expected.right);
    EXPECT_EQ(client.bottom, expected.bottom);
    const auto style = static_cast<DWORD>(GetWindowLongA(dialog.hwnd(), GWL_STYLE));
    EXPECT_EQ(style & tmpl->style, tmpl->style);
}

INSTANTIATE_TEST_SUITE_P(Templates, TemplateTest, testing::Values(101, 102));

// The size worked out from the font is the size of the dialog the dialog
// manager makes, at every size of the font the editor may take.
TEST(DialogFontTest, WorkedOutSizeIsTheMadeDialogsSize) {
    for (const int id : {101, 102}) {
        const resources::DialogTemplate& tmpl = *resources::FindDialogTemplate(id);
        for (WORD points = kSmallestDialogFontPoints; points <= kFullDialogFontPoints; ++points) {
            SCOPED_TRACE(testing::Message() << "dialog " << id << " at " << points << " points");
            const SIZE made = MadeDialog(tmpl, points).WindowSize();
            const SIZE worked_out = DialogWindowSize(tmpl, points);
            EXPECT_EQ(worked_out.cx, made.cx);
            EXPECT_EQ(worked_out.cy, made.cy);
        }
    }
}

// The font's size for a work area: the largest at which the editor with its
// frame fits, the full size where there is room, the smallest where even
// that does not fit.
TEST(DialogFontTest, LargestSizeAtWhichTheEditorFitsTheWorkArea) {
    UseDialogTemplates(resources::AllDialogTemplates());
    const resources::DialogTemplate& editor = *resources::FindDialogTemplate(101);
    const struct {
        const char* screen;
        RECT work_area;
    } cases[] = {
        {"1366x768 laptop, taskbar below", {0, 0, 1366, 728}},
        {"1280x720, taskbar left", {60, 0, 1280, 720}},
        {"1600x900", {0, 0, 1600, 860}},
        {"1920x1080", {0, 0, 1920, 1040}},
        {"2560x1440", {0, 0, 2560, 1400}},
        {"800x600", {0, 0, 800, 560}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        const LONG room_x = c.work_area.right - c.work_area.left;
        const LONG room_y = c.work_area.bottom - c.work_area.top;
        const WORD points = DialogFontPointsFor(c.work_area);
        ASSERT_GE(points, kSmallestDialogFontPoints);
        ASSERT_LE(points, kFullDialogFontPoints);
        const SIZE at = MadeDialog(editor, points).WindowSize();
        if (points > kSmallestDialogFontPoints) {
            EXPECT_LE(at.cx, room_x);
            EXPECT_LE(at.cy, room_y);
        }
        if (points < kFullDialogFontPoints) {
            const SIZE larger = MadeDialog(editor, points + 1).WindowSize();
            EXPECT_TRUE(larger.cx > room_x || larger.cy > room_y)
                << "a " << points + 1 << "-point editor of " << larger.cx << "x" << larger.cy
                << " would fit";
        }
    }
    // Room for the full size at any scaling, and too little for any size.
    EXPECT_EQ(DialogFontPointsFor(RECT{0, 0, 7680, 4320}), kFullDialogFontPoints);
    EXPECT_EQ(DialogFontPointsFor(RECT{0, 0, 320, 200}), kSmallestDialogFontPoints);
}

struct Seen {
    std::string trackbar_class;
    std::string name_box_class;
};
Seen seen;

INT_PTR CALLBACK RecordingProc(HWND dialog, UINT message, WPARAM, LPARAM param) {
    if (message != WM_INITDIALOG)
        return FALSE;
    if (HWND trackbar = GetDlgItem(dialog, 1111))
        seen.trackbar_class = ClassOf(trackbar);
    if (HWND box = GetDlgItem(dialog, 1103))
        seen.name_box_class = ClassOf(box);
    EndDialog(dialog, param);
    return TRUE;
}

// The shell's call, by the system's name with a template identifier, runs
// our table's dialog modally and gives EndDialog's value back; an
// identifier the table lacks goes to the program's resources, which have
// no dialogs.
TEST(DialogBoxTest, TemplateIdentifierCallRunsTheTablesDialog) {
    UseDialogTemplates(resources::AllDialogTemplates());
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    seen = {};
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(101), nullptr, RecordingProc, 7), 7);
    EXPECT_EQ(seen.trackbar_class, "msctls_trackbar32");
    seen = {};
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(102), nullptr, RecordingProc, 0), 0);
    EXPECT_EQ(seen.name_box_class, "edit");
    EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(103), nullptr, RecordingProc, 5), -1);
}

struct Styles {
    LONG_PTR dialog = 0;
    LONG_PTR owner = 0;
    bool owner_visible = false;
};
Styles styles;

INT_PTR CALLBACK StyleProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    styles.dialog = GetWindowLongPtrW(dialog, GWL_EXSTYLE);
    if (HWND owner = GetWindow(dialog, GW_OWNER)) {
        styles.owner = GetWindowLongPtrW(owner, GWL_EXSTYLE);
        styles.owner_visible = IsWindowVisible(owner) != FALSE;
    }
    EndDialog(dialog, 1);
    return TRUE;
}

// The taskbar and Alt+Tab list visible windows that are unowned and no
// tool windows, and those marked as application windows. A dialog over an
// owner that shows nothing (the shell's host window of no size) is what the
// user sees of the program: it is listed, with its own title, and the owner
// is not while the dialog runs. A dialog over a window on the screen stays
// that window's dialog.
TEST(DialogBoxTest, DialogOverAnOwnerOfNoSizeIsTheProgramsEntryInTheTaskbar) {
    UseDialogTemplates(resources::AllDialogTemplates());
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = instance;
    window_class.lpszClassName = "velmark owner test";
    RegisterClassA(&window_class);
    const struct {
        const char* owner;
        int size;
        bool listed;
    } cases[] = {{"host of no size", 0, true}, {"window on the screen", 300, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.owner);
        const HWND owner = CreateWindowExA(0, window_class.lpszClassName, "owner",
                                           WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0,
                                           c.size, c.size, nullptr, nullptr, instance, nullptr);
        ASSERT_NE(owner, nullptr);
        const LONG_PTR before = GetWindowLongPtrW(owner, GWL_EXSTYLE);
        styles = {};
        EXPECT_EQ(DialogBoxParamA(instance, MAKEINTRESOURCEA(101), owner, StyleProc, 0), 1);
        EXPECT_EQ((styles.dialog & WS_EX_APPWINDOW) != 0, c.listed);
        EXPECT_EQ((styles.owner & WS_EX_TOOLWINDOW) != 0, c.listed);
        EXPECT_TRUE(styles.owner_visible);
        EXPECT_EQ(GetWindowLongPtrW(owner, GWL_EXSTYLE), before) << "the owner's style came back";
        EXPECT_TRUE(IsWindowVisible(owner));
        DestroyWindow(owner);
    }
}

}  // namespace
}  // namespace velmark::win
