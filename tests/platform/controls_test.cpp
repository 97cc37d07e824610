// The controls of the editor's template, driven as a user drives them:
// what each notifies, what a program's change does not notify, and the
// messages the editor reads and writes them with.
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRect>
#include <QSlider>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/code_pages.h"
#include "resources/control_ids.h"
#include "support.h"

namespace velmark::test {
namespace {

// SetUp and TearDown run around every test. Because gtest builds a new fixture for each test,
// recorder_ starts empty each time and collects what the dialog is told while InEditor runs.
class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { InitCommonControls(); }
    void TearDown() override { testing::ResetLayer(); }

    // Runs the editor's template with `act` inside its loop.
    void InEditor(std::function<void(HWND)> act) {
        RunTemplate(ids::kEditorDialog, std::move(act));
    }

    Recorder recorder_;
};

// Uses the ANSI SendDlgItemMessageA, so the text pointers passed through Text are byte strings in
// the active code page. The control's LRESULT, such as an index, a count or LB_ERR, is returned
// unchanged.
LRESULT Send(HWND dialog, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendDlgItemMessageA(dialog, id, message, wparam, lparam);
}

// Only casts the pointer, so the string must live until the Send returns. Literals do, and so does
// a temporary string, which lasts to the end of the full expression.
LPARAM Text(const char* text) {
    return reinterpret_cast<LPARAM>(text);
}

// Adds the rows in the order given and ignores the returned indices. In a sorted list each row
// lands by its text rather than by its place in this list.
void FillList(HWND dialog, int id, std::initializer_list<const char*> rows) {
    for (const char* row : rows)
        Send(dialog, id, LB_ADDSTRING, 0, Text(row));
}

// The buffer is zero-filled, so if the control writes nothing the result is an empty string. 300
// bytes hold the 255-byte string of the byte round-trip test.
std::string ListText(HWND dialog, int id, int index) {
    char buffer[300] = {};
    Send(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

//-----------------------------------------------------------------------------
// List box
//-----------------------------------------------------------------------------

void ClickRow(HWND dialog, int id, int row) {
    // Mouse input for an item view goes to its viewport. The click lands at the centre of the
    // row's visual rectangle, so the row must exist and be scrolled into view.
    auto* list = static_cast<QListWidget*>(Control(dialog, id));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

// LB_SETCURSEL from the program must stay silent. The click on row 2 gives one LBN_SELCHANGE, then
// a repeat click on row 2 and a Down key add one each, for 3 in all, ending on row 3.
TEST_F(ControlsTest, ListBoxNotifiesEachUserSelectionOnceAndProgramSelectionsNever) {
    InEditor([&](HWND dialog) {
        FillList(dialog, ids::kCommandList, {"00 : a", "01 : b", "02 : c", "03 : d"});
        Send(dialog, ids::kCommandList, LB_SETCURSEL, 1);
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());

        ClickRow(dialog, ids::kCommandList, 2);
        EXPECT_EQ(recorder_.Commands(LBN_SELCHANGE), std::vector<int>{ids::kCommandList});
        // The WM_COMMAND's lparam must be the list's own window handle, which is how a parent
        // tells which control spoke.
        EXPECT_EQ(recorder_.Of(WM_COMMAND)[0].lparam,
                  reinterpret_cast<LPARAM>(GetDlgItem(dialog, ids::kCommandList)));
        EXPECT_EQ(Send(dialog, ids::kCommandList, LB_GETCURSEL), 2);

        // A click on the selected row is a selection too; a key that moves it is one more.
        ClickRow(dialog, ids::kCommandList, 2);
        QTest::keyClick(Control(dialog, ids::kCommandList), Qt::Key_Down);
        EXPECT_EQ(recorder_.Commands(LBN_SELCHANGE).size(), 3u);
        EXPECT_EQ(Send(dialog, ids::kCommandList, LB_GETCURSEL), 3);
    });
}

// Qt would let Ctrl clear a single selection; the user's input never may.
TEST_F(ControlsTest, NoInputLeavesAListWithoutItsSelection) {
    // Each input runs after row 2 has been clicked and the list has been given the keyboard.
    struct Case {
        const char* name;
        std::function<void(HWND, QListWidget*)> input;
    };
    const Case cases[] = {
        {"Ctrl+click on the selected row",
         [](HWND, QListWidget* list) {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                               list->visualItemRect(list->item(2)).center());
         }},
        {"Ctrl+Space on the selected row",
         [](HWND, QListWidget* list) {
             QTest::keyClick(list, Qt::Key_Space, Qt::ControlModifier);
         }},
        {"click below the last row",
         [](HWND, QListWidget* list) {
             // A point 5 pixels in and 2 above the viewport's bottom lies in the empty area,
             // because three rows do not fill the list.
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               QPoint(5, list->viewport()->height() - 2));
         }},
    };
    InEditor([&](HWND dialog) {
        auto* list = static_cast<QListWidget*>(Control(dialog, ids::kCommandList));
        FillList(dialog, ids::kCommandList, {"00 : a", "01 : b", "02 : c"});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each case first clicks row 2, so the outcome of the previous case does not carry
            // over. Focus then moves to the list so that key input reaches it.
            ClickRow(dialog, ids::kCommandList, 2);
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            c.input(dialog, list);
            EXPECT_EQ(Send(dialog, ids::kCommandList, LB_GETCURSEL), 2);
            // Qt's own selection is checked as well as LB_GETCURSEL, so a widget left with no
            // selected item or with more than one is caught even when the index still reads 2.
            EXPECT_EQ(list->selectedItems().size(), 1);
        }
    });
}

// A key that leaves the selection where it is (Up on the first row, End on
// the last, Home on the first) is no selection change.
TEST_F(ControlsTest, ListBoxKeyThatDoesNotMoveTheSelectionNotifiesNothing) {
    InEditor([&](HWND dialog) {
        const int id = ids::kCommandList;
        FillList(dialog, id, {"00 : a", "01 : b", "02 : c"});
        QWidget* list = Control(dialog, id);
        struct Step {
            int qt_key;
            std::size_t notified;  // selection changes heard so far
            int selected;
        };
        // The click on row 0 is the first notification, so the step counts start at 1.
        ClickRow(dialog, id, 0);
        // The counts are cumulative. From row 0, Up, Home and PageUp stay put (count 1). End moves
        // to row 2 (count 2). Down, End and PageDown on the last row stay. Up then moves to row 1
        // (count 3).
        const Step steps[] = {
            {Qt::Key_Up, 1, 0},       {Qt::Key_Home, 1, 0}, {Qt::Key_PageUp, 1, 0},
            {Qt::Key_End, 2, 2},      {Qt::Key_Down, 2, 2}, {Qt::Key_End, 2, 2},
            {Qt::Key_PageDown, 2, 2}, {Qt::Key_Up, 3, 1},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.qt_key);
            QTest::keyClick(list, static_cast<Qt::Key>(step.qt_key));
            EXPECT_EQ(recorder_.Commands(LBN_SELCHANGE).size(), step.notified);
            EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), step.selected);
        }
    });
}

// "_" (0x5F) sorts before "A" because letters compare folded, and 'a' is 0x61. "A" comes before
// "a" because it was added first and equal strings keep their order of arrival. "C" compares as
// 'c', so it sorts after "b".
TEST_F(ControlsTest, ListBoxMessagesKeepSortedPlaceAndIndices) {
    InEditor([&](HWND dialog) {
        const int id = ids::kPatternList;
        // Sorted by bytes with letters folded to lower case; an equal string goes after.
        FillList(dialog, id, {"b", "A", "a", "C", "_"});
        const char* sorted[] = {"_", "A", "a", "b", "C"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(ListText(dialog, id, i), sorted[i]) << i;
        // Inserting never sorts; -1 is the end.
        EXPECT_EQ(Send(dialog, id, LB_INSERTSTRING, 0, Text("zz")), 0);
        // After "zz" goes in at 0 there are six rows, so -1 appends at index 6. Index 9 lies past
        // the seven rows and fails without adding anything.
        EXPECT_EQ(Send(dialog, id, LB_INSERTSTRING, static_cast<WPARAM>(-1), Text("0")), 6);
        EXPECT_EQ(Send(dialog, id, LB_INSERTSTRING, 9, Text("x")), LB_ERR);
        EXPECT_EQ(ListText(dialog, id, 0), "zz");
        EXPECT_EQ(ListText(dialog, id, 6), "0");
        // "A" moved from index 1 to index 2 when "zz" was inserted in front of it.
        EXPECT_EQ(ListText(dialog, id, 2), "A");
        // The length counts the text's bytes without the terminator.
        EXPECT_EQ(Send(dialog, id, LB_GETTEXTLEN, 0), 2);
        // Index 7 is one past the last of the seven rows.
        EXPECT_EQ(Send(dialog, id, LB_GETTEXT, 7, Text("")), LB_ERR);

        // The rows are now zz, _, A, a, b, C, 0, so row 3 is "a". Deleting row 0 returns the 6
        // rows left and shifts the selection to 2. Deleting row 2, the selected one, leaves 5 rows
        // and no selection.
        Send(dialog, id, LB_SETCURSEL, 3);
        EXPECT_EQ(Send(dialog, id, LB_DELETESTRING, 0), 6);
        EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), 2);  // the selection moves with its row
        EXPECT_EQ(Send(dialog, id, LB_DELETESTRING, 2), 5);
        EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), LB_ERR);
        // An index past the end fails, and the list is still left with no selection.
        EXPECT_EQ(Send(dialog, id, LB_SETCURSEL, 99), LB_ERR);
        EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), LB_ERR);

        Send(dialog, id, LB_RESETCONTENT);
        EXPECT_EQ(Send(dialog, id, LB_GETCOUNT), 0);
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());
    });
}

// A list without a selection keeps none through deletions, whichever row
// the widget's keyboard caret stood on.
TEST_F(ControlsTest, ListBoxWithoutSelectionGainsNoneByDeletion) {
    InEditor([&](HWND dialog) {
        const int id = ids::kCommandList;
        // Carets 0, 1 and 3 cover the first, a middle and the last row. The index deleted is
        // min(caret, left), so the caret's row goes while it still exists, and otherwise the last
        // row goes. For caret 3 that deletes index 3, then 2, then 1. Each call returns the rows
        // left: 3, 2, then 1.
        for (const int caret : {0, 1, 3}) {
            SCOPED_TRACE(caret);
            Send(dialog, id, LB_RESETCONTENT);
            FillList(dialog, id, {"0 a", "1 b", "2 c", "3 d"});
            // Selecting a row and then none leaves the widget's caret on the row.
            Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(caret));
            // An index of -1 selects nothing, and here it leaves the caret where the previous call
            // put it.
            Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(-1));
            for (int left = 3; left > 0; --left) {
                EXPECT_EQ(
                    Send(dialog, id, LB_DELETESTRING, static_cast<WPARAM>(std::min(caret, left))),
                    left);
                EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), LB_ERR) << left;
            }
        }
        // None of the program's messages in the loop may notify.
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());

        // The caret stays at the deleted row's index: the next key goes on from there.
        Send(dialog, id, LB_RESETCONTENT);
        FillList(dialog, id, {"0 a", "1 b", "2 c", "3 d"});
        // Deleting the selected row 1 leaves no selection, but the caret stays at index 1, which
        // now holds "2 c". Down therefore selects index 2, "3 d", rather than index 0 or 1.
        Send(dialog, id, LB_SETCURSEL, 1);
        Send(dialog, id, LB_DELETESTRING, 1);
        QTest::keyClick(Control(dialog, id), Qt::Key_Down);
        EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), 2);
        EXPECT_EQ(ListText(dialog, id, 2), "3 d");
    });
}

// Deleting a string and inserting one at the same index is how a program
// rewrites it; the pair must read and show as the two calls one by one would.
TEST_F(ControlsTest, ListBoxStringRewrittenInPlaceReadsAndShowsAsDeleteThenInsert) {
    InEditor([&](HWND dialog) {
        const int id = ids::kCommandList;
        // qobject_cast yields null for any widget that is not a QListWidget. The ASSERT then
        // returns from the lambda before the pointer is used.
        auto* list = qobject_cast<QListWidget*>(testing::WidgetOf(GetDlgItem(dialog, id)));
        ASSERT_NE(list, nullptr);
        struct Case {
            int selected, rewritten, selection_after;
        };
        // Fields are {selected, rewritten, selection_after}. Rewriting the selected row drops the
        // selection, as in 1,1 and 3,3. Rewriting another row keeps the selection's index, whether
        // the rewritten row lies above it (2,1: the delete shifts the selection to 1 and the
        // insert moves it back to 2) or below it (0,3).
        for (const Case c :
             {Case{1, 1, LB_ERR}, Case{2, 1, 2}, Case{0, 3, 0}, Case{3, 3, LB_ERR}}) {
            SCOPED_TRACE(::testing::Message() << c.selected << " " << c.rewritten);
            Send(dialog, id, LB_RESETCONTENT);
            FillList(dialog, id, {"0 a", "1 b", "2 c", "3 d"});
            Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(c.selected));
            // UserRole data marks the old Qt item, so that the final check shows the new row is a
            // fresh item, not the old one with its text replaced.
            list->item(c.rewritten)->setData(Qt::UserRole, 7);
            // The delete returns the 3 rows left out of four.
            EXPECT_EQ(Send(dialog, id, LB_DELETESTRING, static_cast<WPARAM>(c.rewritten)), 3);
            EXPECT_EQ(
                Send(dialog, id, LB_INSERTSTRING, static_cast<WPARAM>(c.rewritten), Text("new")),
                c.rewritten);
            EXPECT_EQ(Send(dialog, id, LB_GETCOUNT), 4);
            EXPECT_EQ(ListText(dialog, id, c.rewritten), "new");
            EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), c.selection_after);
            // Asserted before item() is used, since item() returns null for an index past the end.
            ASSERT_EQ(list->count(), 4);
            EXPECT_EQ(list->item(c.rewritten)->text(), "new");
            EXPECT_FALSE(list->item(c.rewritten)->data(Qt::UserRole).isValid());
        }
        // A deletion alone takes the row out of the widget at once.
        Send(dialog, id, LB_DELETESTRING, 0);
        EXPECT_EQ(Send(dialog, id, LB_GETCOUNT), 3);
        EXPECT_EQ(list->count(), 3);
        // The last case left "0 a", "1 b", "2 c", "new". Deleting row 0 brings "1 b" to the top,
        // and deleting row 2 then removes "new".
        EXPECT_EQ(list->item(0)->text(), "1 b");
        Send(dialog, id, LB_DELETESTRING, 2);
        EXPECT_EQ(list->count(), 2);
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());
    });
}

//-----------------------------------------------------------------------------
// Combo box
//-----------------------------------------------------------------------------

void FillCombo(HWND dialog, int id) {
    // The entries are not in alphabetical order, so a sorting combo box would move "One" away from
    // index 1.
    for (const char* entry : {"Zero", "One", "Two", "Three"})
        Send(dialog, id, CB_ADDSTRING, 0, Text(entry));
}

TEST_F(ControlsTest, ComboBoxSelectionByProgramIsSilentAndOutOfRangeClearsIt) {
    InEditor([&](HWND dialog) {
        const int id = ids::kDpadCombo;
        FillCombo(dialog, id);
        EXPECT_EQ(Send(dialog, id, CB_GETCOUNT), 4);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), CB_ERR);  // adding selects nothing
        char entry[16] = {};
        Send(dialog, id, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
        EXPECT_STREQ(entry, "One");  // not sorted
        // CB_SETCURSEL returns the index it selected.
        EXPECT_EQ(Send(dialog, id, CB_SETCURSEL, 2), 2);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), 2);
        // 25 lies past the four entries. The call returns CB_ERR and clears the selection, so the
        // box shows empty text.
        EXPECT_EQ(Send(dialog, id, CB_SETCURSEL, 25), CB_ERR);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), CB_ERR);
        EXPECT_TRUE(static_cast<QComboBox*>(Control(dialog, id))->currentText().isEmpty());
        Send(dialog, id, CB_RESETCONTENT);
        EXPECT_EQ(Send(dialog, id, CB_GETCOUNT), 0);
        // None of the program's changes in this test may notify.
        EXPECT_TRUE(recorder_.Commands(CBN_SELCHANGE).empty());
    });
}

// The silent CB_SETCURSEL puts the selection on 0. Down moves it to 1 and notifies once. Opening
// the popup with the mouse and picking row 3 is the second notification, and the window text
// follows the choice.
TEST_F(ControlsTest, ComboBoxNotifiesChoiceByMouseAndByKeyboard) {
    InEditor([&](HWND dialog) {
        const int id = ids::kTypeCombo;
        FillCombo(dialog, id);
        Send(dialog, id, CB_SETCURSEL, 0);
        auto* combo = static_cast<QComboBox*>(Control(dialog, id));

        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(recorder_.Commands(CBN_SELCHANGE), std::vector<int>{id});
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), 1);

        // The popup ignores a release that comes straight after it opened.
        const int double_click = QApplication::doubleClickInterval();
        // The saved interval is put back once the pick is made, so the rest of the test sees the
        // application's usual value.
        QApplication::setDoubleClickInterval(0);
        QTest::mouseClick(combo, Qt::LeftButton);
        // Pending events run so that the popup has shown before its visibility is checked.
        QCoreApplication::processEvents();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        // Clicks the centre of the fourth entry, model row 3, in the popup's viewport.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(3, 0)).center());
        QApplication::setDoubleClickInterval(double_click);
        EXPECT_EQ(recorder_.Commands(CBN_SELCHANGE).size(), 2u);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), 3);
        char text[16] = {};
        GetDlgItemTextA(dialog, id, text, sizeof text);
        EXPECT_STREQ(text, "Three");
    });
}

// Closed, PageDown and PageUp go a page of the dropped-down list at a time:
// to the last or first entry of a list the drop-down shows whole, less far
// in a longer one. Each move is a choice the parent hears of; none past the
// end.
TEST_F(ControlsTest, ComboBoxPagesThroughItsListWhenClosed) {
    InEditor([&](HWND dialog) {
        // Each entry is a temporary string that lives until its CB_ADDSTRING returns.
        const auto add = [&](int id, int count) {
            for (int i = 0; i < count; ++i)
                Send(dialog, id, CB_ADDSTRING, 0, Text(("entry " + std::to_string(i)).c_str()));
        };
        add(ids::kTypeCombo, 20);         // its 346 units show all twenty
        add(ids::kDpadCombo, 9);          // 160 units: more than nine rows
        add(ids::kGaugeStatusCombo, 60);  // far more than 160 units show
        const auto page = [&](int id, Qt::Key key) {
            recorder_.Clear();
            QTest::keyClick(Control(dialog, id), key);
            return std::pair{Send(dialog, id, CB_GETCURSEL),
                             recorder_.Commands(CBN_SELCHANGE).size()};
        };
        // For the two boxes whose drop-down shows every entry, PageDown from 2 goes to the last
        // index (19 or 8) and notifies once. A second PageDown at the end changes nothing and says
        // nothing, and PageUp behaves the same way towards 0.
        for (const auto& [id, last] : {std::pair{ids::kTypeCombo, 19}, {ids::kDpadCombo, 8}}) {
            SCOPED_TRACE(id);
            Send(dialog, id, CB_SETCURSEL, 2);
            EXPECT_EQ(page(id, Qt::Key_PageDown), (std::pair<LRESULT, std::size_t>{last, 1}));
            EXPECT_EQ(page(id, Qt::Key_PageDown), (std::pair<LRESULT, std::size_t>{last, 0}));
            EXPECT_EQ(page(id, Qt::Key_PageUp), (std::pair<LRESULT, std::size_t>{0, 1}));
            EXPECT_EQ(page(id, Qt::Key_PageUp), (std::pair<LRESULT, std::size_t>{0, 0}));
        }
        const int id = ids::kGaugeStatusCombo;
        Send(dialog, id, CB_SETCURSEL, 0);
        // In the 60-entry box a page is some n rows, between 2 and 58 depending on how many rows
        // 160 units show. From 0, PageDown gives n, then 2n, and PageUp returns to n, so a page is
        // a fixed step rather than a jump to the end.
        const LRESULT one_page = page(id, Qt::Key_PageDown).first;
        EXPECT_GT(one_page, 1);
        EXPECT_LT(one_page, 59);
        EXPECT_EQ(page(id, Qt::Key_PageDown).first, 2 * one_page);
        EXPECT_EQ(page(id, Qt::Key_PageUp).first, one_page);
    });
}

TEST_F(ControlsTest, ComboBoxIsOneLineHighAndDropsDownToItsRectangle) {
    InEditor([&](HWND dialog) {
        QWidget* edit = Control(dialog, ids::kParam0);
        auto* combo = static_cast<QComboBox*>(Control(dialog, ids::kTypeCombo));
        // Closed, it stays above the edit boxes the template puts 20 units below it.
        EXPECT_LT(combo->geometry().bottom(), edit->geometry().top());
        RECT r;
        GetWindowRect(GetDlgItem(dialog, ids::kTypeCombo), &r);
        // The window rectangle the program reads is the closed box's height, not the template's
        // drop-down height.
        EXPECT_EQ(r.bottom - r.top, combo->height());
        // As high as a line of text or a small icon, whichever is higher:
        // what Qt gives a box that keeps room for an icon.
        QComboBox reference;
        reference.setFont(combo->font());
        reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The reference box has the same font and the icon-keeping size policy, so its size hint
        // is the expected height. The pixel size is printed on failure.
        EXPECT_EQ(combo->height(), reference.sizeHint().height()) << combo->font().pixelSize();

        // Dropped down, its 346 units show all twenty entries of the Type table.
        for (int i = 0; i < 20; ++i)
            Send(dialog, ids::kTypeCombo, CB_ADDSTRING, 0, Text("entry"));
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        // The twentieth entry's bottom fits within the viewport, so all twenty show without
        // scrolling.
        EXPECT_LE(view->visualRect(view->model()->index(19, 0)).bottom(),
                  view->viewport()->height());
        // The popup is closed so that it does not outlive the test's dialog.
        combo->hidePopup();
    });
}

//-----------------------------------------------------------------------------
// Trackbar
//-----------------------------------------------------------------------------

std::vector<WORD> ScrollCodes(const Recorder& recorder) {
    // Returns the TB_ codes from each WM_HSCROLL's low word, in order. The high word's position is
    // left out.
    std::vector<WORD> codes;
    for (const Received& r : recorder.Of(WM_HSCROLL))
        codes.push_back(LOWORD(r.wparam));
    return codes;
}

// One move by a third of the width should give one TB_THUMBTRACK, then TB_THUMBPOSITION when the
// button is released, then TB_ENDTRACK.
TEST_F(ControlsTest, TrackbarDragReportsTrackingWithTheNewPositionThenReleaseAndEnd) {
    InEditor([&](HWND dialog) {
        auto* slider = static_cast<QSlider*>(Control(dialog, ids::kFrequencyTrackbar));
        const QPoint grip =
            testing::TrackbarThumb(GetDlgItem(dialog, ids::kFrequencyTrackbar)).center();
        QTest::mousePress(slider, Qt::LeftButton, {}, grip);
        QTest::mouseMove(slider, grip + QPoint(slider->width() / 3, 0));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, grip + QPoint(slider->width() / 3, 0));

        const auto scrolls = recorder_.Of(WM_HSCROLL);
        ASSERT_EQ(ScrollCodes(recorder_),
                  (std::vector<WORD>{TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}));
        const LRESULT position = Send(dialog, ids::kFrequencyTrackbar, TBM_GETPOS);
        EXPECT_GT(position, 20);
        EXPECT_LT(position, 50);
        // The position is in place when the parent hears of it, and in the high word.
        EXPECT_EQ(scrolls[0].position, position);
        EXPECT_EQ(HIWORD(scrolls[0].wparam), position);
        EXPECT_EQ(HIWORD(scrolls[1].wparam), position);
        EXPECT_EQ(scrolls[0].lparam,
                  reinterpret_cast<LPARAM>(GetDlgItem(dialog, ids::kFrequencyTrackbar)));
    });
}

// From 50 each time: a line key moves by 1, a page key by 20, and Home and End go to 0 and 100.
// Left shares TB_LINEUP with Up.
TEST_F(ControlsTest, TrackbarKeysSendTheirCodesAfterMovingThenEndTrack) {
    struct Case {
        Qt::Key key;
        WORD code;
        LRESULT position;  // from 50
    };
    const Case cases[] = {
        {Qt::Key_Left, TB_LINEUP, 49},    {Qt::Key_Up, TB_LINEUP, 49},
        {Qt::Key_Right, TB_LINEDOWN, 51}, {Qt::Key_Down, TB_LINEDOWN, 51},
        {Qt::Key_PageUp, TB_PAGEUP, 30},  {Qt::Key_PageDown, TB_PAGEDOWN, 70},
        {Qt::Key_Home, TB_TOP, 0},        {Qt::Key_End, TB_BOTTOM, 100},
    };
    InEditor([&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            // The recorder is cleared after this reset, so only the key's own messages are
            // checked.
            Send(dialog, ids::kWeightTrackbar, TBM_SETPOS, TRUE, 50);
            recorder_.Clear();
            QTest::keyClick(Control(dialog, ids::kWeightTrackbar), c.key);
            EXPECT_EQ(ScrollCodes(recorder_), (std::vector<WORD>{c.code, TB_ENDTRACK}));
            ASSERT_FALSE(recorder_.messages.empty());
            // The first recorded message already sees the new value, so the control moves before
            // it notifies.
            EXPECT_EQ(recorder_.messages[0].position, c.position);
        }
    });
}

TEST_F(ControlsTest, TrackbarRangeDefaultsAndClamps) {
    InEditor([&](HWND dialog) {
        const int id = ids::kWeightTrackbar;
        EXPECT_EQ(Send(dialog, id, TBM_GETRANGEMIN), 0);
        EXPECT_EQ(Send(dialog, id, TBM_GETRANGEMAX), 100);
        Send(dialog, id, TBM_SETPOS, TRUE, 150);
        EXPECT_EQ(Send(dialog, id, TBM_GETPOS), 100);
        // The low word holds the minimum and the high word the maximum. Shrinking the range clamps
        // 100 down to 40, and a later 3 clamps up to 10, all without a WM_HSCROLL.
        Send(dialog, id, TBM_SETRANGE, FALSE, MAKELONG(10, 40));
        EXPECT_EQ(Send(dialog, id, TBM_GETPOS), 40);
        Send(dialog, id, TBM_SETPOS, TRUE, 3);
        EXPECT_EQ(Send(dialog, id, TBM_GETPOS), 10);
        EXPECT_TRUE(recorder_.Of(WM_HSCROLL).empty());
    });
}

//-----------------------------------------------------------------------------
// The wheel
//-----------------------------------------------------------------------------

// A combo box or a trackbar moves with the wheel only while it has the
// keyboard, and tells its parent then as for a key; under a pointer that
// only passes it stays as it is and says nothing.
TEST_F(ControlsTest, WheelMovesOnlyTheComboBoxOrTrackbarThatHasTheKeyboard) {
    // position_message reads the control's current value, and notification is the message kind
    // whose absence or presence is checked.
    struct Case {
        int id;
        UINT position_message;
        UINT notification;  // WM_COMMAND's CBN_SELCHANGE, or WM_HSCROLL
    };
    const Case cases[] = {
        {ids::kTypeCombo, CB_GETCURSEL, WM_COMMAND},
        {ids::kWeightTrackbar, TBM_GETPOS, WM_HSCROLL},
    };
    InEditor([&](HWND dialog) {
        FillCombo(dialog, ids::kTypeCombo);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            // wparam 1 serves both controls: for CB_SETCURSEL it is the index, and for TBM_SETPOS
            // it is TRUE, the redraw flag, while lparam 1 is the position.
            Send(dialog, c.id, c.id == ids::kTypeCombo ? CB_SETCURSEL : TBM_SETPOS, 1, 1);
            // With the list holding the keyboard, neither control has it. Opposite turns could
            // leave the value at 1 even if both moved, so the empty notification list is what
            // shows nothing moved.
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            recorder_.Clear();
            testing::TurnWheelOver(GetDlgItem(dialog, c.id), -1);
            testing::TurnWheelOver(GetDlgItem(dialog, c.id), 1);
            EXPECT_EQ(Send(dialog, c.id, c.position_message), 1);
            EXPECT_TRUE(recorder_.Of(c.notification).empty());

            SetFocus(GetDlgItem(dialog, c.id));
            // One notch of -1 counts as a step forward: the index goes from 1 to 2, and so does
            // the position.
            testing::TurnWheelOver(GetDlgItem(dialog, c.id), -1);
            EXPECT_EQ(Send(dialog, c.id, c.position_message), 2);
            EXPECT_FALSE(recorder_.Of(c.notification).empty());
        }
    });
}

//-----------------------------------------------------------------------------
// Buttons and edits
//-----------------------------------------------------------------------------

TEST_F(ControlsTest, ButtonsNotifyClicksAndSpaceAndCheckBoxesToggleThemselves) {
    // Save is clicked, Load gets Space and the FlagEnd check box is clicked, giving three
    // BN_CLICKED in that order, and the check box checks itself. CheckDlgButton from the program
    // then produces no message of any kind.
    InEditor([&](HWND dialog) {
        QTest::mouseClick(Control(dialog, ids::kSave), Qt::LeftButton);
        QTest::keyClick(Control(dialog, ids::kLoad), Qt::Key_Space);
        QTest::mouseClick(Control(dialog, ids::kFlagEnd), Qt::LeftButton);
        EXPECT_EQ(recorder_.Commands(BN_CLICKED),
                  (std::vector<int>{ids::kSave, ids::kLoad, ids::kFlagEnd}));
        EXPECT_EQ(IsDlgButtonChecked(dialog, ids::kFlagEnd), BST_CHECKED);

        recorder_.Clear();
        CheckDlgButton(dialog, ids::kFlagEnd, BST_UNCHECKED);
        CheckDlgButton(dialog, ids::kYAxisRef, BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, ids::kFlagEnd), BST_UNCHECKED);
        EXPECT_EQ(IsDlgButtonChecked(dialog, ids::kYAxisRef), BST_CHECKED);
        EXPECT_TRUE(recorder_.messages.empty());
    });
}

// Giving the same text twice notifies twice, and typing "12" notifies once per key. On the
// read-only status box the program's "EDIT" notifies once, the typed "xy" is refused, and
// EM_SETSEL still selects "ED" while the box keeps the keyboard.
TEST_F(ControlsTest, EditNotifiesEveryChangeAtOnceAndReadOnlyEditRefusesTyping) {
    InEditor([&](HWND dialog) {
        SetDlgItemTextA(dialog, ids::kParam0, "5");
        SetDlgItemTextA(dialog, ids::kParam0, "5");  // the same text still counts
        EXPECT_EQ(recorder_.Commands(EN_CHANGE), (std::vector<int>{ids::kParam0, ids::kParam0}));

        recorder_.Clear();
        QWidget* edit = Control(dialog, ids::kParam0);
        SetFocus(GetDlgItem(dialog, ids::kParam0));
        QTest::keyClicks(edit, "12");
        EXPECT_EQ(recorder_.Commands(EN_CHANGE).size(), 2u);

        recorder_.Clear();
        SetDlgItemTextA(dialog, ids::kStatusLabel, "EDIT");
        auto* status = static_cast<QLineEdit*>(Control(dialog, ids::kStatusLabel));
        SetFocus(GetDlgItem(dialog, ids::kStatusLabel));
        QTest::keyClicks(status, "xy");
        SendDlgItemMessageA(dialog, ids::kStatusLabel, EM_SETSEL, 0, 2);
        char text[16];
        GetDlgItemTextA(dialog, ids::kStatusLabel, text, sizeof text);
        EXPECT_STREQ(text, "EDIT");
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), ids::kStatusLabel);
        EXPECT_EQ(status->selectedText(), QStringLiteral("ED"));
        EXPECT_EQ(recorder_.Commands(EN_CHANGE).size(), 1u);  // the program's text only
    });
}

// Whatever state the box is in, text the program gives it shows from its
// start, with nothing selected, modified or to undo, and is announced; the
// same text as before included.
TEST_F(ControlsTest, EditGivenTextStartsAfreshWhateverItsState) {
    InEditor([&](HWND dialog) {
        auto* edit = static_cast<QLineEdit*>(Control(dialog, ids::kParam0));
        const HWND hwnd = GetDlgItem(dialog, ids::kParam0);
        // The last state types "8" at the end and erases it again, which leaves the text at "57"
        // but with the box modified and an undo available.
        const std::vector<std::pair<const char*, std::function<void()>>> states = {
            {"as the program left it", [] {}},
            {"caret at the end", [&] { edit->setCursorPosition(2); }},
            {"all selected", [&] { SendMessageA(hwnd, EM_SETSEL, 0, -1); }},
            {"typed and typed back",
             [&] {
                 SetFocus(hwnd);
                 edit->setCursorPosition(2);
                 QTest::keyClicks(edit, "8");
                 QTest::keyClick(edit, Qt::Key_Backspace);
             }},
        };
        for (const char* text : {"57", "123"}) {
            for (const auto& [name, make_state] : states) {
                SCOPED_TRACE(std::string(name) + ", then " + text);
                // Each state starts from the same "57", so giving "57" again tests the same-text
                // case.
                SetDlgItemTextA(dialog, ids::kParam0, "57");
                make_state();
                // Cleared after the state is made, so that only the next SetDlgItemTextA's
                // notification is checked.
                recorder_.Clear();
                SetDlgItemTextA(dialog, ids::kParam0, text);
                EXPECT_EQ(edit->text(), QString::fromLatin1(text));
                EXPECT_EQ(edit->cursorPosition(), 0);
                EXPECT_FALSE(edit->hasSelectedText());
                EXPECT_FALSE(edit->isModified());
                EXPECT_FALSE(edit->isUndoAvailable());
                EXPECT_EQ(recorder_.Commands(EN_CHANGE), (std::vector<int>{ids::kParam0}));
            }
        }
    });
}

//-----------------------------------------------------------------------------
// Text and numbers
//-----------------------------------------------------------------------------

TEST_F(ControlsTest, EveryByteRoundTripsThroughEditListComboAndLabel) {
    // Bytes 1 to 255 make 255 characters. 0 is left out because it would end the string, and 255
    // bytes plus the terminator fit the 300-byte buffers.
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    InEditor([&](HWND dialog) {
        char buffer[300];
        SetDlgItemTextA(dialog, ids::kParam0, all.c_str());
        GetDlgItemTextA(dialog, ids::kParam0, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), all) << "edit";

        Send(dialog, ids::kPatternList, LB_ADDSTRING, 0, Text(all.c_str()));
        EXPECT_EQ(ListText(dialog, ids::kPatternList, 0), all) << "list";

        Send(dialog, ids::kTypeCombo, CB_ADDSTRING, 0, Text(all.c_str()));
        Send(dialog, ids::kTypeCombo, CB_SETCURSEL, 0);
        GetDlgItemTextA(dialog, ids::kTypeCombo, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer), all) << "combo";

        // Takes the first QLabel under the dialog's widget and its handle. The ASSERT stops the
        // test if there is none.
        const HWND label = testing::HandleOf(testing::WidgetOf(dialog)->findChild<QLabel*>());
        ASSERT_NE(label, nullptr);
        SetWindowTextA(label, all.c_str());
        EXPECT_EQ(WindowText(label), all) << "label";
        // What shows is the Windows-1252 reading: 0x80 is the euro sign.
        EXPECT_TRUE(static_cast<QLabel*>(testing::WidgetOf(label))->text().contains(QChar(0x20AC)));
    });
}

// In a double-byte code page a read cut to the buffer never splits a character.
TEST_F(ControlsTest, TextInAnotherCodePageRoundTripsAndIsCutWhole) {
    // The variable selects a double-byte ANSI code page, and ResetActiveCodePage makes it take
    // effect. Both are undone after the dialog closes.
    setenv("VELMARK_ANSI_CODEPAGE", "932", 1);
    ResetActiveCodePage();
    const std::string katakana = "\x83\x65\x83\x58\x83\x67";  // three characters
    InEditor([&](HWND dialog) {
        SetDlgItemTextA(dialog, ids::kParam0, katakana.c_str());
        char buffer[16];
        // Six bytes come back while the QLineEdit holds three characters, two bytes each.
        EXPECT_EQ(GetDlgItemTextA(dialog, ids::kParam0, buffer, sizeof buffer), 6u);
        EXPECT_EQ(std::string(buffer), katakana);
        EXPECT_EQ(static_cast<QLineEdit*>(Control(dialog, ids::kParam0))->text().size(), 3);
        // A buffer of 4 leaves 3 bytes for text. Taking 3 would split the second character, so
        // only its first whole character, 2 bytes, is copied.
        EXPECT_EQ(GetDlgItemTextA(dialog, ids::kParam0, buffer, 4), 2u);
        EXPECT_EQ(std::string(buffer), katakana.substr(0, 2));
    });
    unsetenv("VELMARK_ANSI_CODEPAGE");
    ResetActiveCodePage();
}

// A number wider than its box is never shown cut without a sign: without
// the keyboard the box ends it in an ellipsis and has the whole number as
// its tooltip and its accessible value; with the keyboard it shows the
// number itself, to the last digit once the caret goes there. What the
// program reads is the whole number either way; a number that fits shows
// as it is, with no tooltip.
TEST_F(ControlsTest, NumberWiderThanItsBoxShowsItIsCut) {
    struct Case {
        int id;
        int value;
    };
    const Case cases[] = {
        {ids::kParam0, -20547},         // 25 units wide
        {ids::kRangeMin, 46183},        // 20 units
        {ids::kAtComLevel, 16820},      // 20 units
        {ids::kRangeMax, -2147483647},  // as wide as a word gets
    };
    InEditor([&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.value);
            const HWND box = GetDlgItem(dialog, c.id);
            auto* edit = static_cast<QLineEdit*>(Control(dialog, c.id));
            // The keyboard is moved elsewhere first so that the box shows its cut form.
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            // Signed formatting turns the UINT cast back into its negative value.
            SetDlgItemInt(dialog, c.id, static_cast<UINT>(c.value), TRUE);
            const std::string whole = std::to_string(c.value);

            const std::string shown = testing::EditShownText(box);
            EXPECT_NE(shown, whole);
            // U+2026 is the horizontal ellipsis.
            EXPECT_TRUE(QString::fromStdString(shown).endsWith(QChar(0x2026))) << shown;
            EXPECT_EQ(edit->toolTip().toStdString(), whole);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), whole);
            BOOL translated = FALSE;
            // The program reads the whole number even though the box shows it cut.
            EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, c.id, &translated, TRUE)), c.value);
            EXPECT_TRUE(translated);
            EXPECT_EQ(WindowText(box), whole);

            SetFocus(box);
            EXPECT_EQ(testing::EditShownText(box), whole);
            // With the keyboard, End puts the caret after the last digit.
            QTest::keyClick(edit, Qt::Key_End);
            EXPECT_EQ(edit->cursorPosition(), static_cast<int>(whole.size()));
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            // Losing the keyboard brings back the same cut form as before.
            EXPECT_EQ(testing::EditShownText(box), shown);

            // 7 fits, so it shows as it is and the tooltip is cleared.
            SetDlgItemInt(dialog, c.id, 7, TRUE);
            EXPECT_EQ(testing::EditShownText(box), "7");
            EXPECT_TRUE(edit->toolTip().isEmpty());
        }
    });
}

TEST_F(ControlsTest, DialogIntegerReadAndWrite) {
    struct Case {
        const char* text;
        BOOL is_signed;
        UINT value;
        BOOL translated;
    };
    // Leading spaces are accepted but trailing ones are not, and "+" and a lone "-" are refused.
    // Unsigned reads cover 0..4294967295 and signed reads cover -2147483648..2147483647. Every
    // failure returns 0.
    const Case cases[] = {
        {"123", TRUE, 123, TRUE},        {"  -45", TRUE, static_cast<UINT>(-45), TRUE},
        {"-45", FALSE, 0, FALSE},        {"12a", TRUE, 0, FALSE},
        {"12 ", TRUE, 0, FALSE},         {"", TRUE, 0, FALSE},
        {"   ", FALSE, 0, FALSE},        {"-", TRUE, 0, FALSE},
        {"+5", TRUE, 0, FALSE},          {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE}, {"2147483647", TRUE, 2147483647u, TRUE},
        {"2147483648", TRUE, 0, FALSE},  {"-2147483648", TRUE, 0x80000000u, TRUE},
        {"-2147483649", TRUE, 0, FALSE}, {"99999999999999999999", FALSE, 0, FALSE},
    };
    InEditor([&](HWND dialog) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            SetDlgItemTextA(dialog, ids::kRangeMin, c.text);
            // translated starts as the opposite of the expected value, so the check proves the
            // call wrote it.
            BOOL translated = !c.translated;
            EXPECT_EQ(GetDlgItemInt(dialog, ids::kRangeMin, &translated, c.is_signed), c.value);
            EXPECT_EQ(translated, c.translated);
        }
        SetDlgItemInt(dialog, ids::kRangeMin, static_cast<UINT>(-7), TRUE);
        EXPECT_EQ(WindowText(GetDlgItem(dialog, ids::kRangeMin)), "-7");
        SetDlgItemInt(dialog, ids::kRangeMin, static_cast<UINT>(-7), FALSE);
        // Unsigned formatting of the cast -7 gives 2^32 - 7, which is 4294967289.
        EXPECT_EQ(WindowText(GetDlgItem(dialog, ids::kRangeMin)), "4294967289");
    });
}

TEST_F(ControlsTest, TextReadIsCutToTheBuffer) {
    InEditor([&](HWND dialog) {
        SetDlgItemTextA(dialog, ids::kParam0, "abcdef");
        struct Case {
            int size;
            const char* text;
            UINT copied;
        };
        // The size counts the terminator. 4 gives "abc", 3 bytes copied; 7 holds all six bytes; 1
        // holds only the terminator, with 0 copied.
        for (const Case& c : {Case{4, "abc", 3}, Case{7, "abcdef", 6}, Case{1, "", 0}}) {
            char buffer[8];
            // Filling with 'x' makes a missing terminator show up in the string comparison.
            std::fill(std::begin(buffer), std::end(buffer), 'x');
            EXPECT_EQ(GetDlgItemTextA(dialog, ids::kParam0, buffer, c.size), c.copied);
            EXPECT_STREQ(buffer, c.text);
        }
    });
}

}  // namespace
}  // namespace velmark::test
