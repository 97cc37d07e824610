// The edit box: every change notified at once, a read-only box refuses
// typing, text from the program starts afresh, and a number too wide for
// its box is never shown cut without a sign.
#include <QAccessible>
#include <QLineEdit>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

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
                SetDlgItemTextA(dialog, ids::kParam0, "57");
                make_state();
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
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            SetDlgItemInt(dialog, c.id, static_cast<UINT>(c.value), TRUE);
            const std::string whole = std::to_string(c.value);

            const std::string shown = testing::EditShownText(box);
            EXPECT_NE(shown, whole);
            EXPECT_TRUE(QString::fromStdString(shown).endsWith(QChar(0x2026))) << shown;
            EXPECT_EQ(edit->toolTip().toStdString(), whole);
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(edit);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Value).toStdString(), whole);
            BOOL translated = FALSE;
            EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, c.id, &translated, TRUE)), c.value);
            EXPECT_TRUE(translated);
            EXPECT_EQ(WindowText(box), whole);

            SetFocus(box);
            EXPECT_EQ(testing::EditShownText(box), whole);
            QTest::keyClick(edit, Qt::Key_End);
            EXPECT_EQ(edit->cursorPosition(), static_cast<int>(whole.size()));
            SetFocus(GetDlgItem(dialog, ids::kCommandList));
            EXPECT_EQ(testing::EditShownText(box), shown);

            SetDlgItemInt(dialog, c.id, 7, TRUE);
            EXPECT_EQ(testing::EditShownText(box), "7");
            EXPECT_TRUE(edit->toolTip().isEmpty());
        }
    });
}

}  // namespace
}  // namespace velmark::test
