// The list box as a user and a program drive it: what it notifies, and the
// messages that keep its sorted places and indices.
#include <QListWidget>
#include <QtTest/QTest>
#include <functional>
#include <vector>

#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

void ClickRow(HWND dialog, int id, int row) {
    auto* list = static_cast<QListWidget*>(Control(dialog, id));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

TEST_F(ControlsTest, ListBoxNotifiesEachUserSelectionOnceAndProgramSelectionsNever) {
    InEditor([&](HWND dialog) {
        FillList(dialog, ids::kCommandList, {"00 : a", "01 : b", "02 : c", "03 : d"});
        Send(dialog, ids::kCommandList, LB_SETCURSEL, 1);
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());

        ClickRow(dialog, ids::kCommandList, 2);
        EXPECT_EQ(recorder_.Commands(LBN_SELCHANGE), std::vector<int>{ids::kCommandList});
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
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               QPoint(5, list->viewport()->height() - 2));
         }},
    };
    InEditor([&](HWND dialog) {
        auto* list = static_cast<QListWidget*>(Control(dialog, ids::kCommandList));
        FillList(dialog, ids::kCommandList, {"00 : a", "01 : b", "02 : c"});
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ClickRow(dialog, ids::kCommandList, 2);
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            c.input(dialog, list);
            EXPECT_EQ(Send(dialog, ids::kCommandList, LB_GETCURSEL), 2);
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
        ClickRow(dialog, id, 0);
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
        EXPECT_EQ(Send(dialog, id, LB_INSERTSTRING, static_cast<WPARAM>(-1), Text("0")), 6);
        EXPECT_EQ(Send(dialog, id, LB_INSERTSTRING, 9, Text("x")), LB_ERR);
        EXPECT_EQ(ListText(dialog, id, 0), "zz");
        EXPECT_EQ(ListText(dialog, id, 6), "0");
        EXPECT_EQ(ListText(dialog, id, 2), "A");
        EXPECT_EQ(Send(dialog, id, LB_GETTEXTLEN, 0), 2);
        EXPECT_EQ(Send(dialog, id, LB_GETTEXT, 7, Text("")), LB_ERR);

        Send(dialog, id, LB_SETCURSEL, 3);
        EXPECT_EQ(Send(dialog, id, LB_DELETESTRING, 0), 6);
        EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), 2);  // the selection moves with its row
        EXPECT_EQ(Send(dialog, id, LB_DELETESTRING, 2), 5);
        EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), LB_ERR);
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
        for (const int caret : {0, 1, 3}) {
            SCOPED_TRACE(caret);
            Send(dialog, id, LB_RESETCONTENT);
            FillList(dialog, id, {"0 a", "1 b", "2 c", "3 d"});
            // Selecting a row and then none leaves the widget's caret on the row.
            Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(caret));
            Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(-1));
            for (int left = 3; left > 0; --left) {
                EXPECT_EQ(
                    Send(dialog, id, LB_DELETESTRING, static_cast<WPARAM>(std::min(caret, left))),
                    left);
                EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), LB_ERR) << left;
            }
        }
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());

        // The caret stays at the deleted row's index: the next key goes on from there.
        Send(dialog, id, LB_RESETCONTENT);
        FillList(dialog, id, {"0 a", "1 b", "2 c", "3 d"});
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
        auto* list = qobject_cast<QListWidget*>(testing::WidgetOf(GetDlgItem(dialog, id)));
        ASSERT_NE(list, nullptr);
        struct Case {
            int selected, rewritten, selection_after;
        };
        for (const Case c :
             {Case{1, 1, LB_ERR}, Case{2, 1, 2}, Case{0, 3, 0}, Case{3, 3, LB_ERR}}) {
            SCOPED_TRACE(::testing::Message() << c.selected << " " << c.rewritten);
            Send(dialog, id, LB_RESETCONTENT);
            FillList(dialog, id, {"0 a", "1 b", "2 c", "3 d"});
            Send(dialog, id, LB_SETCURSEL, static_cast<WPARAM>(c.selected));
            list->item(c.rewritten)->setData(Qt::UserRole, 7);
            EXPECT_EQ(Send(dialog, id, LB_DELETESTRING, static_cast<WPARAM>(c.rewritten)), 3);
            EXPECT_EQ(
                Send(dialog, id, LB_INSERTSTRING, static_cast<WPARAM>(c.rewritten), Text("new")),
                c.rewritten);
            EXPECT_EQ(Send(dialog, id, LB_GETCOUNT), 4);
            EXPECT_EQ(ListText(dialog, id, c.rewritten), "new");
            EXPECT_EQ(Send(dialog, id, LB_GETCURSEL), c.selection_after);
            ASSERT_EQ(list->count(), 4);
            EXPECT_EQ(list->item(c.rewritten)->text(), "new");
            EXPECT_FALSE(list->item(c.rewritten)->data(Qt::UserRole).isValid());
        }
        // A deletion alone takes the row out of the widget at once.
        Send(dialog, id, LB_DELETESTRING, 0);
        EXPECT_EQ(Send(dialog, id, LB_GETCOUNT), 3);
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), "1 b");
        Send(dialog, id, LB_DELETESTRING, 2);
        EXPECT_EQ(list->count(), 2);
        EXPECT_TRUE(recorder_.Commands(LBN_SELCHANGE).empty());
    });
}

}  // namespace
}  // namespace velmark::test
