/*
 * Implements the harness the editor tests use: a guard timer, a shared owner window and RunEditor,
 * which queues test steps into the editor's modal loop. QTest helpers drive the widgets behind
 * Win32 control handles, and readers query those controls with Win32 messages. Other callbacks are
 * queued for the next nested modal loop, such as message boxes, file dialogs and the name dialog.
 * Each such callback has to be queued before the click that opens its dialog, as LoadAsUser and
 * OfferedSavePath do. EditorTest resets the global editor state and works inside a temporary
 * folder as the current directory.
 */
#include "editor_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRect>
#include <QSlider>
#include <QtTest/QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dialog_utils/dialog_utils.h"
#include "editor/editor_dialog.h"
#include "editor/editor_state.h"
#include "editor/undo_redo.h"
#include "resources/control_ids.h"

namespace velmark::test {

//-----------------------------------------------------------------------------
// Running the editor
//-----------------------------------------------------------------------------

LoopGuard::LoopGuard() {
    // Single-shot, so the guard fires at most once for its whole lifetime, 30000 ms after
    // construction.
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [] {
        ADD_FAILURE() << "a message loop did not end in time";
        // Ending every modal loop unblocks the RunModalDialog call, so a stuck test fails instead
        // of hanging.
        testing::AbandonModalLoops();
    });
    timer_.start(30000);
}

namespace {

HWND Owner() {
    // The static initialiser registers the class and creates the window on the first call only;
    // every later call and test reuses the same window, which is never destroyed.
    static const HWND owner = [] {
        WNDCLASSA window_class{};
        window_class.lpfnWndProc = DefWindowProcA;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "velmark editor test owner";
        RegisterClassA(&window_class);
        return CreateWindowExA(0, window_class.lpszClassName, "owner",
                               WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 400, 300,
                               nullptr, nullptr, window_class.hInstance, nullptr);
    }();
    return owner;
}

std::string WindowText(HWND hwnd) {
    // Captions longer than 1023 characters are cut; the zeroed buffer keeps the result terminated.
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

}  // namespace

INT_PTR RunEditor(const std::function<void(HWND dialog)>& steps, bool close) {
    // Queued before RunModalDialog starts, so the steps run once the editor's own loop is up; they
    // capture by reference because they run before this function returns.
    testing::RunInNextModalLoop([&](HWND dialog) {
        steps(dialog);
        if (!close) {
            return;
        }
        // An answer prepared for a box that never came would answer the
        // exit question below instead, or a later test's dialog.
        EXPECT_EQ(testing::ModalActionsWaiting(), 0u) << "answers left for dialogs that never came";
        // Cleared even after the expectation fails, so stray answers cannot reach the exit
        // question or a later test.
        testing::ForgetModalActions();
        MessageBoxSeen question;
        // Queued before the click so the answer is waiting when the exit question opens its nested
        // loop.
        AnswerNextMessageBox(IDYES, &question);
        ClickButton(dialog, ids::kClose);
        // Steps that leave unsaved changes get the longer question; Yes ends both.
        EXPECT_TRUE(question.text == kExitQuestion || question.text == kUnsavedExitQuestion)
            << question.text;
    });
    return RunModalDialog(Owner(), ids::kEditorDialog, EditorDialogProc);
}

void EditorTest::SetUp() {
    InitCommonControls();
    // As at program start: the editor dialog is made once per run, and its
    // creation relies on a zero state (the pattern list selects
    // current_pattern before it is reset).
    TheEditorState() = EditorState{};
    ASSERT_TRUE(folder_.isValid());
    // The starting directory is kept so TearDown can return to it after the test ran in the
    // temporary folder.
    char start[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof start, start);
    start_directory_ = start;
    // The temporary folder becomes the current directory, so files named without a path land
    // there.
    ASSERT_TRUE(SetCurrentDirectoryA(folder_.path().toLocal8Bit().constData()));
}

void EditorTest::TearDown() {
    // Restored before ResetLayer, in reverse order of SetUp.
    SetCurrentDirectoryA(start_directory_.c_str());
    testing::ResetLayer();
}

std::string EditorTest::Path(const std::string& name) const {
    return folder_.filePath(QString::fromStdString(name)).toStdString();
}

//-----------------------------------------------------------------------------
// Acting on controls
//-----------------------------------------------------------------------------

QWidget* Control(HWND dialog, int id) {
    return testing::WidgetOf(GetDlgItem(dialog, id));
}

void ClickButton(HWND dialog, int id) {
    QWidget* button = Control(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

void ClickListRow(HWND dialog, int list_id, int row) {
    auto* list = qobject_cast<QListWidget*>(Control(dialog, list_id));
    ASSERT_NE(list, nullptr) << list_id;
    ASSERT_NE(list->item(row), nullptr) << row;
    // Scrolling first keeps the row's rectangle inside the viewport; a row out of view would have
    // a rectangle outside it and the click would miss.
    list->scrollToItem(list->item(row));
    // The click goes to the viewport because visualItemRect is in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

void TypeInto(HWND dialog, int id, const std::string& text) {
    QWidget* edit = Control(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    // The click gives the box focus; Ctrl+A and Delete then empty it, so the typed text replaces
    // rather than joins the old contents.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    // Read as Latin-1, so each byte becomes one character.
    QTest::keyClicks(edit, QString::fromLatin1(text.c_str()));
}

void SetCheck(HWND dialog, int id, bool checked) {
    // Clicking only on a mismatch keeps a box that is already right unchanged; the expectation
    // then checks that one click was enough.
    if (IsChecked(dialog, id) != checked) {
        ClickButton(dialog, id);
    }
    EXPECT_EQ(IsChecked(dialog, id), checked) << id;
}

void ChooseComboEntry(HWND dialog, int id, int index) {
    auto* combo = qobject_cast<QComboBox*>(Control(dialog, id));
    ASSERT_NE(combo, nullptr) << id;
    // The popup ignores a release that comes straight after it opened.
    const int double_click = QApplication::doubleClickInterval();
    // Only EXPECTs follow up to the restore below, so the interval is put back even when the popup
    // fails to open.
    QApplication::setDoubleClickInterval(0);
    QTest::mouseClick(combo, Qt::LeftButton);
    // Lets the popup show before its view is queried and clicked.
    QCoreApplication::processEvents();
    QAbstractItemView* view = combo->view();
    EXPECT_TRUE(view->isVisible());
    const QModelIndex entry = view->model()->index(index, 0);
    // Scrolling makes far entries visible so visualRect falls inside the viewport.
    view->scrollTo(entry);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(entry).center());
    QApplication::setDoubleClickInterval(double_click);
    EXPECT_EQ(ComboSelection(dialog, id), index) << id;
}

void DragTrackbar(HWND dialog, int id, int position) {
    auto* slider = qobject_cast<QSlider*>(Control(dialog, id));
    ASSERT_NE(slider, nullptr) << id;
    // The press starts on the thumb's centre so the slider grabs it.
    QPoint at = testing::TrackbarThumb(GetDlgItem(dialog, id)).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    // The direction is fixed once: asking for 5 from 3 gives step +1, moving right one pixel per
    // move.
    const int step = position > TrackbarPosition(dialog, id) ? 1 : -1;
    // Stops on reaching the position or when the pointer leaves the slider's width; in the second
    // case the ASSERT below fails.
    while (TrackbarPosition(dialog, id) != position && at.x() >= 0 && at.x() < slider->width()) {
        at.rx() += step;
        QTest::mouseMove(slider, at);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    ASSERT_EQ(TrackbarPosition(dialog, id), position) << id;
}

void PressKey(HWND dialog, int id, int qt_key) {
    QWidget* control = Control(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    // Focus is set first so the key event goes to this control.
    control->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(control, static_cast<Qt::Key>(qt_key));
}

void TurnWheelOver(HWND dialog, int id, int notches) {
    ASSERT_NE(Control(dialog, id), nullptr) << id;
    testing::TurnWheelOver(GetDlgItem(dialog, id), notches);
    // Handles what the wheel posted before the caller reads the controls.
    DispatchWaitingMessages();
}

void PressShortcut(HWND dialog, int id, int qt_key, Qt::KeyboardModifiers modifiers) {
    QWidget* control = Control(dialog, id);
    ASSERT_NE(control, nullptr) << id;
    control->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(control, static_cast<Qt::Key>(qt_key), modifiers);
    DispatchWaitingMessages();
}

void DispatchWaitingMessages() {
    MSG message;
    // Keeps dispatching until the queue is empty, including messages posted while dispatching.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

//-----------------------------------------------------------------------------
// Reading controls
//-----------------------------------------------------------------------------

std::string ControlText(HWND dialog, int id) {
    // Text longer than 511 characters is cut.
    char text[512] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

std::string ListRowText(HWND dialog, int list, int row) {
    char text[256] = {};
    if (SendDlgItemMessageA(dialog, list, LB_GETTEXT, static_cast<WPARAM>(row),
                            reinterpret_cast<LPARAM>(text)) == LB_ERR) {
        // Rows that do not exist give this marker, so a failing comparison shows a readable value.
        return "<no row>";
    }
    return text;
}

int ListSelection(HWND dialog, int list) {
    // LB_ERR, which is -1, when no row is selected.
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCURSEL, 0, 0));
}

int ListCount(HWND dialog, int list) {
    return static_cast<int>(SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0));
}

int ComboSelection(HWND dialog, int id) {
    // CB_ERR, which is -1, when no entry is selected.
    return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
}

int TrackbarPosition(HWND dialog, int id) {
    return static_cast<int>(SendDlgItemMessageA(dialog, id, TBM_GETPOS, 0, 0));
}

bool IsChecked(HWND dialog, int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

//-----------------------------------------------------------------------------
// Nested modal loops
//-----------------------------------------------------------------------------

namespace {

void NoteMessageBox(HWND box, MessageBoxSeen* seen) {
    // A null pointer means the caller wants the box answered without notes.
    if (seen == nullptr) {
        return;
    }
    seen->shown = true;
    seen->caption = WindowText(box);
    seen->owner = GetParent(box);
    // Every label's text is joined with no separator, so icons and text labels merge into one
    // string.
    for (const QLabel* label : testing::WidgetOf(box)->findChildren<QLabel*>()) {
        seen->text += label->text().toStdString();
    }
    // The default button's id is in the low word of the reply.
    seen->default_button = LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0));
    // Read when the handler runs, before any key or click, so it records the focus the box opened
    // with.
    seen->focused_button = GetDlgCtrlID(GetFocus());
}

}  // namespace

void PressEnterInNextMessageBox(MessageBoxSeen* seen) {
    testing::RunInNextModalLoop([seen](HWND box) {
        NoteMessageBox(box, seen);
        QWidget* focused = testing::WidgetOf(GetFocus());
        ASSERT_NE(focused, nullptr) << "no control of the message box has the keyboard";
        // Enter goes to the focused control, so which button it presses depends on the box's
        // focus.
        QTest::keyClick(focused, Qt::Key_Return);
    });
}

void AnswerNextMessageBox(int answer, MessageBoxSeen* seen) {
    testing::RunInNextModalLoop([answer, seen](HWND box) {
        NoteMessageBox(box, seen);
        // The buttons' ids are the answer codes, so IDYES finds the Yes button.
        QWidget* button = testing::WidgetOf(GetDlgItem(box, answer));
        ASSERT_NE(button, nullptr) << "the message box has no button " << answer;
        QTest::mouseClick(button, Qt::LeftButton);
    });
}

void ChooseInNextFileDialog(const std::string& path, const std::function<void()>& once_chosen) {
    testing::RunInNextModalLoop([path, once_chosen](HWND modal) {
        QFileDialog* dialog = testing::FileDialogOf(modal);
        ASSERT_NE(dialog, nullptr);
        // Connected before Enter so the callback runs as the dialog accepts.
        if (once_chosen)
            QObject::connect(dialog, &QDialog::accepted, once_chosen);
        auto* name_box = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name_box, nullptr);
        // Set, not typed: typing opens the completion list, which would take the Enter.
        name_box->setText(QString::fromLocal8Bit(path.c_str()));
        QTest::keyClick(name_box, Qt::Key_Return);
    });
}

void LoadAsUser(HWND dialog, const std::string& path) {
    // The answers are queued in the order the editor opens its boxes: unsaved question, file
    // dialog, then the short-file message.
    if (HasUnsavedWork(dialog))
        AnswerNextMessageBox(IDYES);
    ChooseInNextFileDialog(path);
    std::error_code error;
    // The error_code overload does not throw; a missing file queues no short-file answer.
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size < kPatternFileSize)
        AnswerNextMessageBox(IDOK);
    ClickButton(dialog, ids::kLoad);
}

void CancelNextFileDialog() {
    testing::RunInNextModalLoop([](HWND modal) {
        QFileDialog* dialog = testing::FileDialogOf(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
    });
}

std::string OfferedSavePath(HWND dialog) {
    std::string offered;
    testing::RunInNextModalLoop([&](HWND modal) {
        QFileDialog* file_dialog = testing::FileDialogOf(modal);
        ASSERT_NE(file_dialog, nullptr);
        // value(0) gives an empty path when nothing is selected.
        offered = file_dialog->selectedFiles().value(0).toStdString();
        file_dialog->reject();
    });
    // The handler was queued above, so it is ready when SAVE opens its dialog.
    ClickButton(dialog, ids::kSave);
    return offered;
}

void EnterInNextNameDialog(const std::string& text, int qt_key) {
    testing::RunInNextModalLoop([text, qt_key](HWND dialog) {
        TypeInto(dialog, ids::kNameEdit, text);
        QTest::keyClick(Control(dialog, ids::kNameEdit), static_cast<Qt::Key>(qt_key));
    });
}

void WhenEnabled(HWND dialog, std::function<void()> act) {
    // With a zero timeout the check reruns on each pass of the event loop until the window is
    // enabled; the moved callback goes to the next attempt.
    QTimer::singleShot(0, [dialog, act = std::move(act)]() mutable {
        if (IsWindowEnabled(dialog))
            act();
        else
            WhenEnabled(dialog, std::move(act));
    });
}

bool PumpUntil(const std::function<bool()>& done, int bound_ms) {
    QElapsedTimer clock;
    clock.start();
    // done is checked before the first wait, so a condition that already holds returns true at
    // once.
    while (!done()) {
        if (clock.elapsed() > bound_ms) {
            return false;
        }
        // Waits at most 50 ms for Qt events, then drains the Win32 queue too, which is where timer
        // ticks arrive.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    return true;
}

//-----------------------------------------------------------------------------
// Files
//-----------------------------------------------------------------------------

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream's state after the write shows a failed open or a short write.
    ASSERT_TRUE(out.good()) << path;
}

bool FileExists(const std::string& path) {
    // This overload throws on file system errors instead of returning false.
    return std::filesystem::exists(path);
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so results do not depend on directory iteration order; the iterator leaves out . and
    // ..
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ImageOf(const PatternFile& file) {
    const auto image = ImageBytes(file);
    // Copied into a byte vector so it compares directly with ReadBytes.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
    return std::vector<std::uint8_t>(bytes, bytes + image.size());
}

}  // namespace velmark::test
