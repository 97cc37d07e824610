// Text and numbers crossing the layer through the controls: every byte
// round-trips, another code page is cut whole, integers read and write, a
// read is cut to its buffer.
#include <QLabel>
#include <QLineEdit>
#include <string>

#include "platform/kernel/code_pages.h"
#include "resources/control_ids.h"
#include "tests/platform/controls.h"

namespace velmark::test {
namespace {

TEST_F(ControlsTest, EveryByteRoundTripsThroughEditListComboAndLabel) {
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
    setenv("VELMARK_ANSI_CODEPAGE", "932", 1);
    ResetActiveCodePage();
    const std::string katakana = "\x83\x65\x83\x58\x83\x67";  // three characters
    InEditor([&](HWND dialog) {
        SetDlgItemTextA(dialog, ids::kParam0, katakana.c_str());
        char buffer[16];
        EXPECT_EQ(GetDlgItemTextA(dialog, ids::kParam0, buffer, sizeof buffer), 6u);
        EXPECT_EQ(std::string(buffer), katakana);
        EXPECT_EQ(static_cast<QLineEdit*>(Control(dialog, ids::kParam0))->text().size(), 3);
        EXPECT_EQ(GetDlgItemTextA(dialog, ids::kParam0, buffer, 4), 2u);
        EXPECT_EQ(std::string(buffer), katakana.substr(0, 2));
    });
    unsetenv("VELMARK_ANSI_CODEPAGE");
    ResetActiveCodePage();
}

TEST_F(ControlsTest, DialogIntegerReadAndWrite) {
    struct Case {
        const char* text;
        BOOL is_signed;
        UINT value;
        BOOL translated;
    };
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
            BOOL translated = !c.translated;
            EXPECT_EQ(GetDlgItemInt(dialog, ids::kRangeMin, &translated, c.is_signed), c.value);
            EXPECT_EQ(translated, c.translated);
        }
        SetDlgItemInt(dialog, ids::kRangeMin, static_cast<UINT>(-7), TRUE);
        EXPECT_EQ(WindowText(GetDlgItem(dialog, ids::kRangeMin)), "-7");
        SetDlgItemInt(dialog, ids::kRangeMin, static_cast<UINT>(-7), FALSE);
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
        for (const Case& c : {Case{4, "abc", 3}, Case{7, "abcdef", 6}, Case{1, "", 0}}) {
            char buffer[8];
            std::fill(std::begin(buffer), std::end(buffer), 'x');
            EXPECT_EQ(GetDlgItemTextA(dialog, ids::kParam0, buffer, c.size), c.copied);
            EXPECT_STREQ(buffer, c.text);
        }
    });
}

}  // namespace
}  // namespace velmark::test
