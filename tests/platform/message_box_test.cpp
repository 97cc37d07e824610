// The message box: built by the layer's own dialog machinery and answered
// inside its modal loop while the owner's timer goes on ticking.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest/QTest>

#include "support.h"

namespace velmark::test {
namespace {

struct TickState {
    int ticks_while_open = 0;
    HWND box = nullptr;
    int answer_id = IDNO;
};

// The box's text is its one label.
HWND TextOf(HWND box) {
    return testing::HandleOf(testing::WidgetOf(box)->findChild<QLabel*>());
}

TickState& Ticks() {
    static TickState state;
    return state;
}

// The owner counts the ticks that reach it while the box is open and
// answers it after the third, as a user would, by clicking.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    TickState& s = Ticks();
    if (message == WM_TIMER && IsWindow(s.box) && ++s.ticks_while_open == 3)
        QTest::mouseClick(testing::WidgetOf(GetDlgItem(s.box, s.answer_id)), Qt::LeftButton);
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class MessageBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Ticks() = TickState{};
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = "message box owner";
        RegisterClassA(&wc);
        owner_ = CreateWindowExA(0, "message box owner", "owner",
                                 WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        testing::ResetLayer();
    }

    LoopGuard guard_;
    HWND owner_ = nullptr;
};

TEST_F(MessageBoxTest, AnsweredInsideItsLoopWhileTheOwnersTimerTicks) {
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        Ticks() = TickState{};
        Ticks().answer_id = answer;
        std::string text, caption;
        BOOL owner_enabled = TRUE;
        bool has_close_box = true;
        testing::RunInNextModalLoop([&](HWND box) {
            Ticks().box = box;
            text = WindowText(TextOf(box));
            caption = WindowText(box);
            owner_enabled = IsWindowEnabled(owner_);
            has_close_box = testing::WidgetOf(box)->windowFlags() & Qt::WindowCloseButtonHint;
        });
        SetTimer(owner_, 1, 20, nullptr);
        EXPECT_EQ(MessageBoxA(owner_, "Do you want to exit?", "Quit", MB_YESNO), answer);
        KillTimer(owner_, 1);
        EXPECT_EQ(Ticks().ticks_while_open, 3);
        EXPECT_EQ(caption, "Quit");
        EXPECT_FALSE(owner_enabled);
        EXPECT_TRUE(IsWindowEnabled(owner_));
        // Yes and No leave no way to cancel: no close box.
        EXPECT_FALSE(has_close_box);
    }
}

TEST_F(MessageBoxTest, EscapeAnswersWhatTheButtonsAllow) {
    struct Case {
        UINT type;
        int answer;  // after Escape, then Enter on the default button
    };
    // Yes and No have no answer for Escape: Enter then chooses Yes.
    for (const Case c : {Case{MB_OK, IDOK}, Case{MB_OKCANCEL, IDCANCEL}, Case{MB_YESNO, IDYES}}) {
        SCOPED_TRACE(c.type);
        testing::RunInNextModalLoop([](HWND) {
            QTest::keyClick(testing::WidgetOf(GetFocus()), Qt::Key_Escape);
            QTest::keyClick(testing::WidgetOf(GetFocus()), Qt::Key_Return);
        });
        EXPECT_EQ(MessageBoxA(owner_, "text", nullptr, c.type), c.answer);
    }
}

TEST_F(MessageBoxTest, TheButtonsLetterAloneAnswers) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        int answer;
    };
    const Case cases[] = {
        {"y", {{Qt::Key_Y, Qt::NoModifier}}, IDYES},
        {"n", {{Qt::Key_N, Qt::NoModifier}}, IDNO},
        {"Shift+N", {{Qt::Key_N, Qt::ShiftModifier}}, IDNO},
        // No button has these: nothing happens, and Enter then says Yes.
        {"x, Ctrl+N",
         {{Qt::Key_X, Qt::NoModifier},
          {Qt::Key_N, Qt::ControlModifier},
          {Qt::Key_Return, Qt::NoModifier}},
         IDYES},
        // From the other button as well.
        {"Tab, y", {{Qt::Key_Tab, Qt::NoModifier}, {Qt::Key_Y, Qt::NoModifier}}, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::RunInNextModalLoop([&c](HWND) {
            // The loop takes the keys' messages in order once this returns.
            for (const auto& [key, modifiers] : c.keys)
                QTest::keyClick(testing::WidgetOf(GetFocus()), static_cast<Qt::Key>(key),
                                modifiers);
        });
        EXPECT_EQ(MessageBoxA(owner_, "Do you want to exit?", "Quit", MB_YESNO), c.answer);
    }
}

// "Do you want to exit?" and the like stay on one line; a text too long for
// one line wraps inside the screen.
TEST_F(MessageBoxTest, TheBoxIsSizedToItsText) {
    std::string words;
    for (int i = 0; i < 80; ++i)
        words += "word ";
    for (const std::string& text : {std::string("Do you want to exit?"), words}) {
        SCOPED_TRACE(text);
        int lines = 0;
        QSize box_size;
        testing::RunInNextModalLoop([&](HWND box) {
            QWidget* label = testing::WidgetOf(TextOf(box));
            const QFontMetrics metrics(label->font());
            const QRect laid_out = metrics.boundingRect(QRect(0, 0, label->width(), 100000),
                                                        Qt::AlignLeft | Qt::TextWordWrap,
                                                        QString::fromStdString(text));
            lines = laid_out.height() / metrics.height();
            box_size = testing::WidgetOf(box)->frameGeometry().size();
            EXPECT_LE(laid_out.height(), label->height());
            EndDialog(box, IDNO);
        });
        MessageBoxA(owner_, text.c_str(), "Q", MB_YESNO);
        if (text == words)
            EXPECT_GT(lines, 1);
        else
            EXPECT_EQ(lines, 1);
        EXPECT_LE(box_size.width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    }
}

TEST_F(MessageBoxTest, ABoxTallerThanTheScreenKeepsItsTopOnIt) {
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "a line of its own\n";
    QRect box_rect;
    testing::RunInNextModalLoop([&](HWND box) {
        box_rect = testing::WidgetOf(box)->frameGeometry();
        EndDialog(box, IDOK);
    });
    MessageBoxA(owner_, lines.c_str(), "Tall", MB_OK);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_GT(box_rect.height(), screen.height());
    EXPECT_EQ(box_rect.top(), screen.top());
    EXPECT_GE(box_rect.left(), screen.left());
}

// A box fits the area the screen leaves windows whatever its text: a path of
// 255 bytes without a blank breaks inside itself instead of widening the box
// past the screen, the label keeps the whole text, and every button lies
// wholly inside the box. A narrow box is wide enough for its own title.
TEST_F(MessageBoxTest, LongPathsBreakAndTitlesFit) {
    const std::string name(251, 'n');
    const std::string path = "/home/user/" + std::string(120, 'd') + "/" + name + ".cpf";
    struct Case {
        std::string caption, text;
        UINT type;
    };
    const Case cases[] = {
        {"Save As", name + ".cpf already exists.\nDo you want to replace it?", MB_YESNO},
        {"Velmark English",
         "The pattern file could not be loaded.\n\n" + path + "\n\nThe file was not found.", MB_OK},
        {"Velmark English", "Saved.", MB_OK},
        {std::string(300, 'T'), "Short.", MB_OK},
    };
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.substr(0, 20) + ": " + c.text.substr(0, 40));
        QRect box_rect;
        QString label_text;
        int label_lines = 0;
        std::vector<QRect> buttons;
        testing::RunInNextModalLoop([&](HWND box) {
            QWidget* widget = testing::WidgetOf(box);
            box_rect = widget->frameGeometry();
            auto* label = qobject_cast<QLabel*>(testing::WidgetOf(TextOf(box)));
            label_text = label->text();
            label_lines = label->height() / QFontMetrics(label->font()).height();
            for (int id : {IDOK, IDYES, IDNO}) {
                if (QWidget* button = testing::WidgetOf(GetDlgItem(box, id)))
                    buttons.push_back(QRect(button->mapTo(widget, QPoint(0, 0)), button->size()));
            }
            for (const QRect& b : buttons)
                EXPECT_TRUE(widget->rect().contains(b)) << b.x() << "," << b.width();
            EndDialog(box, IDOK);
        });
        MessageBoxA(owner_, c.text.c_str(), c.caption.c_str(), c.type);
        EXPECT_FALSE(buttons.empty());
        EXPECT_EQ(label_text.toStdString(), c.text);
        EXPECT_LE(box_rect.width(), area.width());
        EXPECT_TRUE(area.contains(box_rect)) << box_rect.x() << "," << box_rect.y();
        if (c.text.size() > 200)
            EXPECT_GE(label_lines, 3);
        // A title bar holds the caption in a bold face and a close box.
        QFont title = testing::DialogFontOfPixels(12);
        title.setBold(true);
        const int caption_need =
            std::min(QFontMetrics(title).horizontalAdvance(QString::fromStdString(c.caption)) + 40,
                     area.width() - 32);
        EXPECT_GE(box_rect.width(), caption_need);
    }
}

TEST_F(MessageBoxTest, TextFitsAndButtonsCarryThePlatformsTexts) {
    std::vector<std::string> texts;
    QSize text_hint, text_size;
    testing::RunInNextModalLoop([&](HWND box) {
        for (int id : {IDYES, IDNO})
            texts.push_back(WindowText(GetDlgItem(box, id)));
        QWidget* label = testing::WidgetOf(TextOf(box));
        text_hint = label->sizeHint();
        text_size = label->size();
        EndDialog(box, IDNO);
    });
    MessageBoxA(owner_, "A longer question\non two lines?", "Q", MB_YESNO);
    EXPECT_EQ(texts, (std::vector<std::string>{"&Yes", "&No"}));
    EXPECT_LE(text_hint.width(), text_size.width());
    EXPECT_LE(text_hint.height(), text_size.height());
}

// The default button is the one Enter presses, and it has the keyboard when
// the box opens; MB_DEFBUTTON2 picks the second where there is one.
TEST_F(MessageBoxTest, TheDefaultButtonHasTheKeyboardAndEnterPressesIt) {
    struct Case {
        UINT type;
        int default_id;
    };
    const Case cases[] = {
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OK | MB_DEFBUTTON2, IDOK},  // no second button
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        int default_id = 0;
        int focused_id = 0;
        testing::RunInNextModalLoop([&](HWND box) {
            default_id = LOWORD(SendMessageA(box, DM_GETDEFID, 0, 0));
            focused_id = GetDlgCtrlID(GetFocus());
            QTest::keyClick(testing::WidgetOf(GetFocus()), Qt::Key_Return);
        });
        EXPECT_EQ(MessageBoxA(owner_, "Go on?", "Q", c.type), c.default_id);
        EXPECT_EQ(default_id, c.default_id);
        EXPECT_EQ(focused_id, c.default_id);
    }
}

}  // namespace
}  // namespace velmark::test
