// The combo box: a choice by mouse or keyboard is notified, one by the
// program is not; its paging and its size.
#include <QAbstractItemView>
#include <QComboBox>
#include <QtTest/QTest>
#include <utility>
#include <vector>

#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

TEST_F(ControlsTest, ComboBoxSelectionByProgramIsSilentAndOutOfRangeClearsIt) {
    InEditor([&](HWND dialog) {
        const int id = ids::kDpadCombo;
        FillCombo(dialog, id);
        EXPECT_EQ(Send(dialog, id, CB_GETCOUNT), 4);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), CB_ERR);  // adding selects nothing
        char entry[16] = {};
        Send(dialog, id, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(entry));
        EXPECT_STREQ(entry, "One");  // not sorted
        EXPECT_EQ(Send(dialog, id, CB_SETCURSEL, 2), 2);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), 2);
        EXPECT_EQ(Send(dialog, id, CB_SETCURSEL, 25), CB_ERR);
        EXPECT_EQ(Send(dialog, id, CB_GETCURSEL), CB_ERR);
        EXPECT_TRUE(static_cast<QComboBox*>(Control(dialog, id))->currentText().isEmpty());
        Send(dialog, id, CB_RESETCONTENT);
        EXPECT_EQ(Send(dialog, id, CB_GETCOUNT), 0);
        EXPECT_TRUE(recorder_.Commands(CBN_SELCHANGE).empty());
    });
}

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
        QApplication::setDoubleClickInterval(0);
        QTest::mouseClick(combo, Qt::LeftButton);
        QCoreApplication::processEvents();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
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
        EXPECT_EQ(r.bottom - r.top, combo->height());
        // As high as a line of text or a small icon, whichever is higher:
        // what Qt gives a box that keeps room for an icon.
        QComboBox reference;
        reference.setFont(combo->font());
        reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        EXPECT_EQ(combo->height(), reference.sizeHint().height()) << combo->font().pixelSize();

        // Dropped down, its 346 units show all twenty entries of the Type table.
        for (int i = 0; i < 20; ++i)
            Send(dialog, ids::kTypeCombo, CB_ADDSTRING, 0, Text("entry"));
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        ASSERT_TRUE(view->isVisible());
        EXPECT_LE(view->visualRect(view->model()->index(19, 0)).bottom(),
                  view->viewport()->height());
        combo->hidePopup();
    });
}

}  // namespace
}  // namespace velmark::test
