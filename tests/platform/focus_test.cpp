// Where the keyboard goes: back to the control that had it when a modal
// window over its dialog ends, of whatever kind; on to the modal window when
// the disabled window under it is activated; and close requests to a
// disabled window go nowhere. Keys are pressed on the window that has the
// keyboard, as the display delivers them.
#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QtTest/QTest>

#include "resources/control_ids.h"
#include "support.h"

namespace velmark::test {
namespace {

enum class Modal { kMessageBox, kTemplateDialog, kOpenDialog, kSaveDialog };

struct Opener {
    Modal modal = Modal::kMessageBox;
    int opened = 0;
    int close_requests = 0;
};
Opener g_opener;

INT_PTR CALLBACK EndOnCancelProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL)
        EndDialog(dialog, 0);
    return message == WM_INITDIALOG;
}

void OpenModal(HWND dialog) {
    switch (g_opener.modal) {
        case Modal::kMessageBox:
            MessageBoxA(dialog, "Go on?", "Question", MB_OKCANCEL);
            break;
        case Modal::kTemplateDialog:
            DialogBoxParamA(nullptr, MAKEINTRESOURCEA(ids::kNameDialog), dialog, EndOnCancelProc,
                            0);
            break;
        case Modal::kOpenDialog:
        case Modal::kSaveDialog: {
            char file[MAX_PATH] = {};
            OPENFILENAMEA ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = dialog;
            ofn.lpstrFile = file;
            ofn.nMaxFile = sizeof file;
            ofn.Flags = OFN_PATHMUSTEXIST;
            if (g_opener.modal == Modal::kOpenDialog)
                GetOpenFileNameA(&ofn);
            else
                GetSaveFileNameA(&ofn);
            break;
        }
    }
}

// "LOAD" opens the modal window of the case at hand.
INT_PTR CALLBACK OpeningProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_SYSCOMMAND && (wparam & 0xFFF0) == SC_CLOSE)
        ++g_opener.close_requests;
    if (message == WM_COMMAND && LOWORD(wparam) == ids::kLoad) {
        ++g_opener.opened;
        OpenModal(dialog);
    }
    return FALSE;
}

QWidget* FocusedWidget() {
    return QApplication::focusWidget();
}

// Presses a key on the window that has the keyboard, then lets `dialog`
// handle what the key queued, as its loop would.
void Press(HWND dialog, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWindow* window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has the keyboard";
    QTest::keyClick(window, static_cast<Qt::Key>(key), modifiers);
    Pump(dialog);
}

bool FocusComesTo(HWND dialog, int id) {
    QWidget* control = testing::WidgetOf(GetDlgItem(dialog, id));
    return QTest::qWaitFor([control] { return control && FocusedWidget() == control; });
}

bool HasKeyboard(HWND modal) {
    return QTest::qWaitFor([modal] {
        QWidget* widget = testing::WidgetOf(modal);
        return widget && QGuiApplication::focusWindow() == widget->windowHandle() &&
               FocusedWidget() && widget->isAncestorOf(FocusedWidget());
    });
}

// Escape, pressed in the modal window once it has the keyboard, ends it.
void AnswerWithEscape(HWND modal) {
    ASSERT_TRUE(HasKeyboard(modal));
    Press(modal, Qt::Key_Escape);
}

class FocusTest : public LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        g_opener = Opener{};
    }

    // Runs the editor's template with `act` inside its loop, once the
    // keyboard is on its first tab stop.
    void InEditor(std::function<void(HWND)> act) {
        RunTemplate(
            ids::kEditorDialog,
            [&](HWND dialog) {
                ASSERT_TRUE(FocusComesTo(dialog, ids::kClose));
                act(dialog);
            },
            OpeningProc);
    }
};

struct ModalCase {
    const char* name;
    Modal modal;
};
constexpr ModalCase kEveryKindOfModal[] = {
    {"message box", Modal::kMessageBox},
    {"dialog from a template", Modal::kTemplateDialog},
    {"open dialog", Modal::kOpenDialog},
    {"save dialog", Modal::kSaveDialog},
};

TEST_F(FocusTest, KeyboardComesBackAfterEveryKindOfModalWindow) {
    for (const ModalCase& c : kEveryKindOfModal) {
        SCOPED_TRACE(c.name);
        g_opener = Opener{c.modal};
        InEditor([&](HWND dialog) {
            Press(dialog, Qt::Key_Tab);
            Press(dialog, Qt::Key_Tab);
            ASSERT_TRUE(FocusComesTo(dialog, ids::kLoad));
            // Twice: Space must open the window again after the first has gone.
            for (int round = 1; round <= 2; ++round) {
                testing::RunInNextModalLoop(AnswerWithEscape);
                Press(dialog, Qt::Key_Space);
                EXPECT_EQ(g_opener.opened, round);
                EXPECT_TRUE(FocusComesTo(dialog, ids::kLoad));
            }
            // Tab goes on from there in template order.
            Press(dialog, Qt::Key_Tab);
            EXPECT_TRUE(FocusComesTo(dialog, ids::kCommandList));
        });
    }
}

TEST_F(FocusTest, KeyboardComesBackToAnEditWithItsTextSelectedAfterSwitchingAway) {
    const HWND other = CreateOwner("focus test other program", DefWindowProcA, 500, 400);
    ASSERT_NE(other, nullptr);
    InEditor([&](HWND dialog) {
        SetDlgItemTextA(dialog, ids::kParam0, "123");
        SetFocus(GetDlgItem(dialog, ids::kParam0));
        ASSERT_TRUE(FocusComesTo(dialog, ids::kParam0));
        testing::WidgetOf(other)->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == testing::WidgetOf(other); }));
        testing::WidgetOf(dialog)->activateWindow();
        ASSERT_TRUE(FocusComesTo(dialog, ids::kParam0));
        Press(dialog, Qt::Key_7);
        EXPECT_EQ(WindowText(GetDlgItem(dialog, ids::kParam0)), "7");
    });
    DestroyWindow(other);
}

// Coming back to the disabled editor while its question is open, the user
// finds the keyboard in the question.
TEST_F(FocusTest, ActivatingADisabledWindowSendsTheKeyboardToItsModalWindow) {
    const HWND other = CreateOwner("focus test other program", DefWindowProcA, 500, 400);
    ASSERT_NE(other, nullptr);
    InEditor([&](HWND dialog) {
        SetFocus(GetDlgItem(dialog, ids::kLoad));
        testing::RunInNextModalLoop([&](HWND box) {
            ASSERT_TRUE(HasKeyboard(box));
            testing::WidgetOf(other)->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return QApplication::activeWindow() == testing::WidgetOf(other); }));
            testing::WidgetOf(dialog)->activateWindow();
            AnswerWithEscape(box);
        });
        Press(dialog, Qt::Key_Space);
        EXPECT_EQ(g_opener.opened, 1);
        EXPECT_TRUE(FocusComesTo(dialog, ids::kLoad));
    });
    DestroyWindow(other);
}

void RequestClose(HWND hwnd) {
    QCloseEvent close;
    QApplication::sendEvent(testing::WidgetOf(hwnd), &close);
}

TEST_F(FocusTest, CloseRequestToADisabledWindowGoesNowhere) {
    for (const ModalCase& c : kEveryKindOfModal) {
        SCOPED_TRACE(c.name);
        g_opener = Opener{c.modal};
        InEditor([&](HWND dialog) {
            SetFocus(GetDlgItem(dialog, ids::kLoad));
            testing::RunInNextModalLoop([&](HWND modal) {
                ASSERT_TRUE(HasKeyboard(modal));
                RequestClose(dialog);
                Pump(modal);
                EXPECT_TRUE(HasKeyboard(modal));
                AnswerWithEscape(modal);
            });
            Press(dialog, Qt::Key_Space);
            Pump(dialog);
            EXPECT_EQ(g_opener.close_requests, 0);
            // Enabled again, the editor hears the request.
            RequestClose(dialog);
            Pump(dialog);
            EXPECT_EQ(g_opener.close_requests, 1);
        });
    }
}

// A file dialog with its own question open is disabled too.
TEST_F(FocusTest, CloseRequestToAFileDialogUnderItsQuestionKeepsBoth) {
    g_opener = Opener{Modal::kSaveDialog};
    int questions = 0;
    InEditor([&](HWND dialog) {
        SetFocus(GetDlgItem(dialog, ids::kLoad));
        testing::RunInNextModalLoop([&](HWND file_dialog) {
            ASSERT_TRUE(HasKeyboard(file_dialog));
            testing::RunInNextModalLoop([&](HWND box) {
                ++questions;
                ASSERT_TRUE(HasKeyboard(box));
                RequestClose(file_dialog);
                Pump(box);
                EXPECT_TRUE(testing::WidgetOf(file_dialog)->isVisible());
                AnswerWithEscape(box);
            });
            // A name without a folder that exists makes the dialog ask.
            QTest::keyClicks(FocusedWidget(), "/no such folder/x.cpf");
            Press(file_dialog, Qt::Key_Return);
            ASSERT_TRUE(HasKeyboard(file_dialog));
            AnswerWithEscape(file_dialog);
        });
        Press(dialog, Qt::Key_Space);
        EXPECT_TRUE(FocusComesTo(dialog, ids::kLoad));
    });
    EXPECT_EQ(questions, 1);
}

LRESULT CALLBACK CountingHostProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SYSCOMMAND || message == WM_CLOSE)
        ++g_opener.close_requests;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A visible top-level window of no area, like a program's host window: it
// has no place on the display, and a dialog it owns stands for the program
// there, as a window of its own rather than a dialog of a window no one sees.
TEST_F(FocusTest, WindowOfNoAreaStaysOffTheScreenAndItsDialogStandsAlone) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountingHostProc;
    wc.lpszClassName = "focus test host";
    RegisterClassA(&wc);
    const HWND host =
        CreateWindowExA(0, "focus test host", " ", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                        0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    ShowWindow(host, SW_SHOWDEFAULT);
    EXPECT_TRUE(IsWindowVisible(host));
    EXPECT_FALSE(testing::WidgetOf(host)->isVisible());

    g_opener = Opener{Modal::kMessageBox};
    Qt::WindowType dialog_type{}, box_type{};
    QWindow* dialog_parent = nullptr;
    QWindow* box_parent = nullptr;
    QWindow* dialog_window = nullptr;
    RunTemplate(
        ids::kEditorDialog,
        [&](HWND dialog) {
            dialog_type = testing::WidgetOf(dialog)->windowType();
            dialog_window = testing::WidgetOf(dialog)->windowHandle();
            dialog_parent = dialog_window ? dialog_window->transientParent() : nullptr;
            // The host is disabled under the editor: its close request goes nowhere.
            RequestClose(host);
            Pump(dialog);
            EXPECT_TRUE(IsWindow(host));
            EXPECT_EQ(g_opener.close_requests, 0);
            testing::RunInNextModalLoop([&](HWND box) {
                box_type = testing::WidgetOf(box)->windowType();
                box_parent = testing::WidgetOf(box)->windowHandle()->transientParent();
                EndDialog(box, IDOK);
            });
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(ids::kLoad, BN_CLICKED), 0);
        },
        OpeningProc, host);
    EXPECT_EQ(testing::WidgetOf(host)->windowHandle(), nullptr);
    EXPECT_EQ(dialog_type, Qt::Window);
    EXPECT_EQ(dialog_parent, nullptr);
    EXPECT_EQ(box_type, Qt::Dialog);
    EXPECT_EQ(box_parent, dialog_window);
    DestroyWindow(host);
}

}  // namespace
}  // namespace velmark::test
