#include <gtest/gtest.h>

#include <string>

#include "platform/kernel/code_pages.h"

namespace velmark {
namespace {

TEST(CodePage, EveryByteRoundTripsThroughWindows1252) {
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string ansi(1, static_cast<char>(b));
        const auto back = Utf8ToAnsi(AnsiToUtf8(ansi, 1252), 1252);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, ansi);
    }
}

TEST(CodePage, Windows1252MapsTheHighRangeToItsCharacters) {
    EXPECT_EQ(AnsiToUtf8("\x80", 1252), "\u20AC");
    EXPECT_EQ(AnsiToUtf8("\xE9t\xE9", 1252), "\u00E9t\u00E9");
    EXPECT_EQ(Utf8ToAnsi("\u2122", 1252), std::string("\x99"));
    EXPECT_FALSE(Utf8ToAnsi("\u3042", 1252).has_value());  // no such character
    EXPECT_FALSE(Utf8ToAnsi("\xC3", 1252).has_value());    // truncated UTF-8
}

TEST(CodePage, Japanese932GoesThroughIconv) {
    const std::string hiragana_a = "\x82\xA0";  // U+3042 in Shift-JIS
    EXPECT_EQ(AnsiToUtf8(hiragana_a, 932), "\u3042");
    EXPECT_EQ(Utf8ToAnsi("\u3042", 932), hiragana_a);
    // A lone lead byte cannot be decoded: it becomes U+FFFD, never a crash.
    EXPECT_EQ(AnsiToUtf8("A\x82", 932), "A\uFFFD");
}

TEST(CodePage, EnvironmentChoosesTheCodePage) {
    struct Case {
        const char* forced;
        const char* lang;
        int expected;
    };
    // A null `forced` leaves the variable unset.
    const Case cases[] = {{nullptr, "C", 1252},
                          {nullptr, "ja_JP.UTF-8", 932},
                          {"932", "C", 932},
                          {"1251", "ja_JP.UTF-8", 1251},
                          {nullptr, "en_GB.UTF-8", 1252},
                          {nullptr, "ru_RU.UTF-8", 1251}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        if (c.forced != nullptr)
            setenv("VELMARK_ANSI_CODEPAGE", c.forced, 1);
        else
            unsetenv("VELMARK_ANSI_CODEPAGE");
        unsetenv("LC_ALL");
        unsetenv("LC_CTYPE");
        setenv("LANG", c.lang, 1);
        ResetActiveCodePage();
        EXPECT_EQ(ActiveCodePage(), c.expected);
    }
    unsetenv("VELMARK_ANSI_CODEPAGE");
    setenv("LANG", "C", 1);
    ResetActiveCodePage();
}

// A value that names no system code page is reported, never taken for 1252:
// names would be written in bytes the user did not choose.
TEST(CodePage, AnUnacceptedForcedCodePageIsReported) {
    struct Case {
        const char* forced;
        bool accepted;
    };
    const Case cases[] = {{"932", true},    {"1258", true},   {"874", true},    {"", false},
                          {"0932", false},  {"00874", false}, {"cp932", false}, {"99999", false},
                          {"932x", false},  {" 932", false},  {"+932", false},  {"0", false},
                          {"-1252", false}, {"65001", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forced);
        setenv("VELMARK_ANSI_CODEPAGE", c.forced, 1);
        const auto problem = ForcedCodePageProblem();
        EXPECT_EQ(!problem.has_value(), c.accepted);
        if (problem) {
            EXPECT_NE(problem->find(std::string("VELMARK_ANSI_CODEPAGE=") + c.forced),
                      std::string::npos);
            EXPECT_NE(problem->find(AcceptedCodePageList()), std::string::npos) << *problem;
        }
    }
    unsetenv("VELMARK_ANSI_CODEPAGE");
    ResetActiveCodePage();
}

// Every accepted code page must work: one iconv lacks would quietly mean
// 1252 again.
TEST(CodePage, EveryAcceptedCodePageConverts) {
    for (const int code_page : AcceptedCodePages()) {
        SCOPED_TRACE(code_page);
        EXPECT_EQ(AnsiToUtf8("Rush", code_page), "Rush");
        EXPECT_EQ(Utf8ToAnsi("Rush", code_page), std::string("Rush"));
    }
    EXPECT_EQ(AnsiToUtf8("\xE0", 1251), "\u0430");  // Cyrillic a, not 1252's a-grave
}

}  // namespace
}  // namespace velmark
