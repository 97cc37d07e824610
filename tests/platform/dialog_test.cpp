// Dialogs from templates: creation and its failures, WM_INITDIALOG and the
// first focus, placement over the owner, and the dialog manager's keys.
#include <QApplication>
#include <QCloseEvent>
#include <QImage>
#include <QLineEdit>
#include <QtTest/QTest>

#include "resources/control_ids.h"
#include "support.h"

namespace velmark::test {
namespace {

class DialogTest : public ::testing::Test {
  protected:
    // Every test starts with common controls registered; the first test resets the layer per case
    // so it can choose whether they are registered.
    void SetUp() override { InitCommonControls(); }
    void TearDown() override { testing::ResetLayer(); }

    LoopGuard guard_;
    Recorder recorder_;
};

// Each case creates its template with a queued action that ends the dialog with 7, so 7 means
// creation and the modal loop both ran, and -1 means creation failed.
TEST_F(DialogTest, DialogThatCannotBeCreatedReturnsMinusOne) {
    struct Case {
        const char* name;
        int template_id;
        bool common_controls;
        INT_PTR expected;
    };
    const Case cases[] = {
        {"unknown template", 999, true, -1},
        {"trackbars before InitCommonControls", ids::kEditorDialog, false, -1},
        {"trackbars after InitCommonControls", ids::kEditorDialog, true, 7},
        {"no trackbars, no common controls needed", ids::kNameDialog, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting here undoes the fixture's InitCommonControls, so a case whose common_controls
        // is false really runs without them.
        testing::ResetLayer();
        if (c.common_controls)
            InitCommonControls();
        // Cleared per case so that the check below can tell whether WM_INITDIALOG reached
        // RecordingProc in this case rather than an earlier one.
        recorder_.initial_focus_param = nullptr;
        testing::RunInNextModalLoop([](HWND dialog) { EndDialog(dialog, 7); });
        EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr),
                                  MAKEINTRESOURCEA(static_cast<WORD>(c.template_id)), nullptr,
                                  RecordingProc, 0),
                  c.expected);
        // A dialog that failed was never initialised, and no action was used up.
        if (c.expected == -1) {
            EXPECT_EQ(recorder_.initial_focus_param, nullptr);
            // The action queued at the start of this case is still pending, and resetting drops it
            // so no later dialog is ended by it.
            testing::ResetLayer();
        }
    }
}

// Sets the focus itself and returns FALSE from WM_INITDIALOG, which tells the dialog manager to
// leave that focus in place.
INT_PTR CALLBACK FocusOkButtonProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    SetFocus(GetDlgItem(dialog, IDOK));
    return FALSE;
}

TEST_F(DialogTest, InitDialogNamesFirstTabStopAndItsResultDecidesTheFocus) {
    int named = 0;
    int focus = 0;
    // Reads both the control that WM_INITDIALOG named in its wParam, as RecordingProc kept it, and
    // the control that actually holds the focus once the loop runs.
    auto look = [&](HWND) {
        named = GetDlgCtrlID(recorder_.initial_focus_param);
        focus = GetDlgCtrlID(GetFocus());
    };
    // TRUE: the dialog manager focuses the first tab stop, which WM_INITDIALOG named.
    RunTemplate(ids::kNameDialog, look);
    EXPECT_EQ(named, ids::kNameEdit);
    EXPECT_EQ(focus, ids::kNameEdit);

    // The editor template's first tab stop is kClose; the tab-order test below wraps round to the
    // same control.
    RunTemplate(ids::kEditorDialog, look);
    EXPECT_EQ(named, ids::kClose);
    EXPECT_EQ(focus, ids::kClose);

    // FALSE: the procedure's own choice stands.
    RunTemplate(ids::kNameDialog, look, FocusOkButtonProc);
    EXPECT_EQ(focus, IDOK);
}

// The owner only does default handling, so its procedure does nothing to the dialog's placement or
// to its own enabled state.
LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

TEST_F(DialogTest, ClassicDialogOpensAtOwnersClientAreaWithOwnerDisabled) {
    const HWND owner = CreateOwner("dialog test owner", PlainProc, 120, 70);
    ASSERT_NE(owner, nullptr);
    QPoint dialog_origin, owner_origin;
    BOOL owner_enabled_inside = TRUE;
    RunTemplate(
        ids::kNameDialog,
        [&](HWND dialog) {
            // mapToGlobal of (0, 0) gives the screen position of each widget's top-left corner, so
            // equal points mean the dialog sits on the owner's client origin.
            dialog_origin = testing::WidgetOf(dialog)->mapToGlobal(QPoint(0, 0));
            owner_origin = testing::WidgetOf(owner)->mapToGlobal(QPoint(0, 0));
            // Sampled while the modal loop runs; the check after RunTemplate returns shows the
            // owner is enabled again once the dialog ends.
            owner_enabled_inside = IsWindowEnabled(owner);
        },
        RecordingProc, owner);
    EXPECT_EQ(dialog_origin, owner_origin);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(owner));
    DestroyWindow(owner);
}

// A dialog disabled under a question keeps drawing its controls as they are
// (their palette and pixels), as the platform does, so that the values the
// user is deciding about stay readable; only its input stops. A control
// disabled on its own is still drawn disabled.
TEST_F(DialogTest, ADisabledDialogDrawsItsControlsAsTheyAre) {
    const int controls[] = {ids::kClose,  ids::kSave,    ids::kPatternList, ids::kTypeCombo,
                            ids::kParam0, ids::kFlagEnd, ids::kStatusLabel};
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        // Gives the edit visible text, so the pixel comparison covers drawn content and not only
        // an empty box.
        SetDlgItemTextA(dialog, ids::kParam0, "123");
        std::vector<QImage> before;
        for (int id : controls)
            before.push_back(Control(dialog, id)->grab().toImage());
        // EnableWindow returns zero when the window was enabled before the call, so this also
        // confirms the dialog started out enabled.
        EXPECT_FALSE(EnableWindow(dialog, FALSE));
        EXPECT_FALSE(IsWindowEnabled(dialog));
        for (std::size_t i = 0; i < std::size(controls); ++i) {
            SCOPED_TRACE(controls[i]);
            QWidget* control = Control(dialog, controls[i]);
            // Disabling the dialog leaves each child's Qt widget enabled and in the Active colour
            // group, which is why its grabbed image is unchanged.
            EXPECT_TRUE(control->isEnabled());
            EXPECT_EQ(control->palette().currentColorGroup(), QPalette::Active);
            EXPECT_EQ(control->grab().toImage(), before[i]);
        }
        // No click reaches a control of the disabled dialog.
        recorder_.Clear();
        QTest::mouseClick(Control(dialog, ids::kSave), Qt::LeftButton);
        Pump(dialog);
        EXPECT_TRUE(recorder_.Commands(BN_CLICKED).empty());
        EnableWindow(dialog, TRUE);
        QTest::mouseClick(Control(dialog, ids::kSave), Qt::LeftButton);
        Pump(dialog);
        // The same click after re-enabling yields exactly one BN_CLICKED from kSave, so the empty
        // result above came from the disabled dialog and not from a lost click.
        EXPECT_EQ(recorder_.Commands(BN_CLICKED), std::vector<int>{ids::kSave});
        // A control disabled on its own greys out.
        const QImage enabled_save = Control(dialog, ids::kSave)->grab().toImage();
        // Disabling the child's own handle does reach its widget, which then draws differently
        // from the image taken while it was enabled.
        EnableWindow(GetDlgItem(dialog, ids::kSave), FALSE);
        EXPECT_FALSE(Control(dialog, ids::kSave)->isEnabled());
        EXPECT_NE(Control(dialog, ids::kSave)->grab().toImage(), enabled_save);
    });
}

TEST_F(DialogTest, TitleIsTheWindowTextAndTheFrameIsFixedWithCloseBoxOnly) {
    QString title;
    Qt::WindowFlags flags;
    QSize minimum, maximum;
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        SetWindowTextA(dialog, "Velmark English");
        QWidget* w = testing::WidgetOf(dialog);
        title = w->windowTitle();
        flags = w->windowFlags();
        minimum = w->minimumSize();
        maximum = w->maximumSize();
    });
    EXPECT_EQ(title, QStringLiteral("Velmark English"));
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Neither minimise nor maximise hint is set, and equal minimum and maximum sizes keep the
    // frame from being resized.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(minimum, maximum);
}

// Each step puts the focus on from, presses Tab (Shift+Tab to go back), and expects the next tab
// stop in template order; kParam1 comes before kParam0 in that order.
TEST_F(DialogTest, TabFollowsTemplateOrderOverTabStops) {
    struct Step {
        int from;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    const Step steps[] = {
        {ids::kLoad, Qt::NoModifier, ids::kCommandList},
        {ids::kTypeCombo, Qt::NoModifier, ids::kParam1},
        {ids::kParam1, Qt::NoModifier, ids::kParam0},
        {ids::kParam0, Qt::ShiftModifier, ids::kParam1},
        // The labels between them are skipped; the last tab stop wraps round to the first.
        {ids::kCommandDelete, Qt::NoModifier, ids::kClose},
        {ids::kClose, Qt::ShiftModifier, ids::kCommandDelete},
    };
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.from);
            SetFocus(GetDlgItem(dialog, step.from));
            // The key goes to the focused control's widget, so the dialog manager has to turn it
            // into a focus move.
            QTest::keyClick(Control(dialog, step.from), Qt::Key_Tab, step.modifiers);
            Pump(dialog);
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), step.expected);
        }
    });
}

TEST_F(DialogTest, TabIntoEditSelectsItsText) {
    QString selected;
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        SetDlgItemTextA(dialog, ids::kParam1, "123");
        SetFocus(GetDlgItem(dialog, ids::kTypeCombo));
        QTest::keyClick(Control(dialog, ids::kTypeCombo), Qt::Key_Tab);
        Pump(dialog);
        // The whole text "123" must be selected, not just the caret placed in the edit.
        selected = static_cast<QLineEdit*>(Control(dialog, ids::kParam1))->selectedText();
    });
    EXPECT_EQ(selected, QStringLiteral("123"));
}

TEST_F(DialogTest, EnterAndEscapeSendTheDialogManagersCommands) {
    struct Case {
        int focus;
        Qt::Key key;
        int expected_id;
        bool from_control;  // lParam names the button
    };
    // Enter on an edit or list sends the default button kClose, and a focused push button sends
    // its own id; Escape sends IDCANCEL with a null lParam.
    const Case cases[] = {
        {ids::kParam0, Qt::Key_Return, ids::kClose, true},   // the default button
        {ids::kRangeMin, Qt::Key_Enter, ids::kClose, true},  // keypad Enter too
        {ids::kCommandList, Qt::Key_Return, ids::kClose, true},
        {ids::kSave, Qt::Key_Return, ids::kSave, true},   // a focused push button's own
        {ids::kParam0, Qt::Key_Escape, IDCANCEL, false},  // no control carries 2
    };
    RunTemplate(ids::kEditorDialog, [&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.focus);
            recorder_.Clear();
            SetFocus(GetDlgItem(dialog, c.focus));
            QTest::keyClick(Control(dialog, c.focus), c.key);
            Pump(dialog);
            const auto commands = recorder_.Of(WM_COMMAND);
            // Exactly one WM_COMMAND per key, so the key is neither dropped nor also handled by
            // the focused control.
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_EQ(LOWORD(commands[0].wparam), c.expected_id);
            EXPECT_EQ(HIWORD(commands[0].wparam), BN_CLICKED);
            EXPECT_EQ(reinterpret_cast<HWND>(commands[0].lparam),
                      c.from_control ? GetDlgItem(dialog, c.expected_id) : nullptr);
        }
    });
}

TEST_F(DialogTest, CloseBoxAsksTheProcedureFirstThenSendsCancel) {
    RunTemplate(ids::kNameDialog, [&](HWND dialog) {
        QCloseEvent close;
        QApplication::sendEvent(testing::WidgetOf(dialog), &close);
        Pump(dialog);
    });
    ASSERT_EQ(recorder_.messages.size(), 2u);
    EXPECT_EQ(recorder_.messages[0].message, static_cast<UINT>(WM_SYSCOMMAND));
    // The system uses the low four bits of an SC_ value, so they are masked off before comparing
    // with SC_CLOSE.
    EXPECT_EQ(recorder_.messages[0].wparam & 0xFFF0, SC_CLOSE);
    EXPECT_EQ(recorder_.messages[1].message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(LOWORD(recorder_.messages[1].wparam), IDCANCEL);
}

// Returns TRUE only for WM_INITDIALOG, so the dialog manager sets the first focus, and the loop
// returns 5 once OK is clicked.
INT_PTR CALLBACK EndOnOkProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK)
        EndDialog(dialog, 5);
    return message == WM_INITDIALOG;
}

// The click comes while the loop waits for input, and queues no message:
// the dialog must still end at once, not at the next message.
TEST_F(DialogTest, DialogEndedFromANotificationWhileWaitingClosesAtOnce) {
    // The zero-delay timer fires from inside the loop's wait, so the click and EndDialog happen
    // while no message is queued.
    testing::RunInNextModalLoop([](HWND dialog) {
        QTimer::singleShot(0,
                           [dialog] { QTest::mouseClick(Control(dialog, IDOK), Qt::LeftButton); });
    });
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(ids::kNameDialog), nullptr, EndOnOkProc, 0),
              5);
}

TEST_F(DialogTest, ModalLoopEndsWithTheValueGivenToEndDialog) {
    testing::RunInNextModalLoop([](HWND dialog) {
        // Ended from inside a command, as a procedure does.
        PostMessageA(dialog, WM_USER, 0, 0);
        EndDialog(dialog, 42);
    });
    EXPECT_EQ(
        DialogBoxParamA(nullptr, MAKEINTRESOURCEA(ids::kNameDialog), nullptr, RecordingProc, 0),
        42);
}

}  // namespace
}  // namespace velmark::test
