// Message-filter hooks: they see every key pressed in a dialog, on any of
// its controls, before the dialog manager and the control do, with the key
// state of that key; what they take goes no further. And IsChild.
#include <QLineEdit>
#include <QtTest/QTest>

#include "resources/control_ids.h"
#include "support.h"

namespace velmark::test {
namespace {

struct Seen {
    int code;
    UINT message;
    WPARAM key;
    HWND hwnd;
    bool control_down;
    bool shift_down;
};

struct HookState {
    std::vector<Seen> seen;
    WPARAM take_key = 0;  // the key the hook takes; others pass on
    HHOOK hook = nullptr;
    HWND end_dialog_on_take = nullptr;
};

HookState& State() {
    static HookState state;
    return state;
}

LRESULT CALLBACK RecordingHook(int code, WPARAM wparam, LPARAM lparam) {
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    HookState& s = State();
    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) {
        s.seen.push_back({code, msg->message, msg->wParam, msg->hwnd, GetKeyState(VK_CONTROL) < 0,
                          GetKeyState(VK_SHIFT) < 0});
        if (msg->message == WM_KEYDOWN && msg->wParam == s.take_key) {
            if (s.end_dialog_on_take)
                EndDialog(s.end_dialog_on_take, 5);
            return 1;
        }
    }
    return CallNextHookEx(s.hook, code, wparam, lparam);
}

class HooksTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        State() = HookState{};
        State().hook =
            SetWindowsHookExA(WH_MSGFILTER, RecordingHook, nullptr, GetCurrentThreadId());
        ASSERT_NE(State().hook, nullptr);
    }
    void TearDown() override {
        if (State().hook)
            UnhookWindowsHookEx(State().hook);
        LayerTest::TearDown();
    }
    Recorder recorder_;
};

TEST_F(HooksTest, SeesTheKeysOfEveryControlWithTheirStateAndKeepsWhatItTakes) {
    struct Case {
        int control;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool taken;
    };
    const Case cases[] = {
        {ids::kParam0, Qt::Key_Z, Qt::ControlModifier, true},
        {ids::kParam0, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier, false},
        {ids::kCommandList, Qt::Key_Z, Qt::ControlModifier, true},
        {ids::kTypeCombo, Qt::Key_Z, Qt::ShiftModifier, true},
        {ids::kGuardTrackbar, Qt::Key_Z, Qt::NoModifier, true},
        {ids::kSave, Qt::Key_Z, Qt::ControlModifier, true},
    };
    State().take_key = 'Z';
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.control);
            State().seen.clear();
            QWidget* widget = Control(dialog, c.control);
            SetFocus(GetDlgItem(dialog, c.control));
            QTest::keyClick(widget, c.key, c.modifiers);
            Pump(dialog);
            // Down and up (QTest presses the modifier keys around them too).
            std::vector<Seen> of_key;
            for (const Seen& seen : State().seen) {
                if (seen.key == static_cast<WPARAM>(c.key))
                    of_key.push_back(seen);
            }
            ASSERT_EQ(of_key.size(), 2u);
            const Seen& down = of_key[0];
            EXPECT_EQ(down.code, MSGF_DIALOGBOX);
            EXPECT_EQ(down.message, static_cast<UINT>(WM_KEYDOWN));
            EXPECT_EQ(down.key, static_cast<WPARAM>(c.key));  // letters are their own codes
            EXPECT_EQ(down.hwnd, GetDlgItem(dialog, c.control));
            EXPECT_EQ(down.control_down, (c.modifiers & Qt::ControlModifier) != 0);
            EXPECT_EQ(down.shift_down, (c.modifiers & Qt::ShiftModifier) != 0);
            EXPECT_EQ(of_key[1].message, static_cast<UINT>(WM_KEYUP));
        }
        // A taken key never reaches the edit box; a passed one does.
        auto* edit = static_cast<QLineEdit*>(Control(dialog, ids::kParam0));
        SetDlgItemTextA(dialog, ids::kParam0, "");
        SetFocus(GetDlgItem(dialog, ids::kParam0));
        QTest::keyClicks(edit, "12");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);  // the edit's own undo
        EXPECT_EQ(edit->text(), QStringLiteral("12"));
        State().take_key = 0;
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), QString());
    });
}

// Keys that the dialog manager handles come through the dialog's modal loop;
// the hook sees them first.
TEST_F(HooksTest, SeesTheDialogManagersKeysBeforeItDoes) {
    State().take_key = VK_ESCAPE;
    INT_PTR result = 0;
    testing::RunInNextModalLoop([&](HWND dialog) {
        State().end_dialog_on_take = dialog;
        SetFocus(GetDlgItem(dialog, ids::kRangeMin));
        QTest::keyClick(Control(dialog, ids::kRangeMin), Qt::Key_Escape);
    });
    result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids::kEditorDialog),
                             nullptr, RecordingProc, 0);
    EXPECT_EQ(result, 5);
    EXPECT_TRUE(recorder_.Commands(BN_CLICKED).empty());  // no IDCANCEL
}

LRESULT CALLBACK TakingHook(int, WPARAM, LPARAM) {
    return 1;
}

// The newest hook is called first; CallNextHookEx goes on to the older one.
TEST_F(HooksTest, ChainRunsNewestFirstAndUnhookingLeavesIt) {
    EXPECT_EQ(SetWindowsHookExA(4 /* WH_CALLWNDPROC */, RecordingHook, nullptr, 0), nullptr);
    State().take_key = 'Q';
    const HHOOK newer = SetWindowsHookExA(WH_MSGFILTER, TakingHook, nullptr, 0);
    ASSERT_NE(newer, nullptr);
    RunTemplate(ids::kNameDialog, [&](HWND dialog) {
        SetFocus(GetDlgItem(dialog, ids::kNameEdit));
        QTest::keyClick(Control(dialog, ids::kNameEdit), Qt::Key_A);
        EXPECT_TRUE(State().seen.empty());  // the newer one took it
        EXPECT_EQ(WindowText(GetDlgItem(dialog, ids::kNameEdit)), "");
        EXPECT_TRUE(UnhookWindowsHookEx(newer));
        EXPECT_FALSE(UnhookWindowsHookEx(newer));
        QTest::keyClick(Control(dialog, ids::kNameEdit), Qt::Key_A);
        EXPECT_EQ(State().seen.size(), 2u);
        EXPECT_EQ(WindowText(GetDlgItem(dialog, ids::kNameEdit)), "a");
    });
}

TEST_F(HooksTest, IsChildFollowsParentsNotOwners) {
    const HWND owner = CreateOwner("is child owner", DefWindowProcA);
    RunTemplate(
        ids::kEditorDialog,
        [&](HWND dialog) {
            const HWND control = GetDlgItem(dialog, ids::kParam0);
            EXPECT_TRUE(IsChild(dialog, control));
            EXPECT_FALSE(IsChild(control, dialog));
            EXPECT_FALSE(IsChild(dialog, dialog));
            EXPECT_FALSE(IsChild(owner, dialog));  // owned, not a child
            EXPECT_FALSE(IsChild(owner, control));
            EXPECT_FALSE(IsChild(dialog, nullptr));
        },
        RecordingProc, owner);
    DestroyWindow(owner);
}

}  // namespace
}  // namespace velmark::test
