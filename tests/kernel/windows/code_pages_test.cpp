// Code pages on Windows: the system's ANSI code page is the default, and
// the system's converters serve the others without best-fit guesses.
#include "platform/kernel/code_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/kernel/system_code_pages.h"
#include "platform/win32.h"

namespace velmark {
namespace {

TEST(WindowsCodePages, TheSystemsAnsiCodePageIsTheDefaultAndTheSettingWins) {
    EXPECT_EQ(kernel::SystemCodePage(), static_cast<int>(GetACP()));
    ASSERT_EQ(_putenv_s("VELMARK_ANSI_CODEPAGE", ""), 0);
    ResetActiveCodePage();
    EXPECT_EQ(ActiveCodePage(), IsAcceptedCodePage(GetACP()) ? static_cast<int>(GetACP()) : 1252);
    ASSERT_EQ(_putenv_s("VELMARK_ANSI_CODEPAGE", "932"), 0);
    ResetActiveCodePage();
    EXPECT_EQ(ActiveCodePage(), 932);
    _putenv_s("VELMARK_ANSI_CODEPAGE", "");
    ResetActiveCodePage();
}

TEST(WindowsCodePages, OtherCodePagesGoThroughTheSystem) {
    const std::string hiragana_a = "\x82\xA0";  // U+3042 in Shift-JIS
    EXPECT_EQ(AnsiToUtf8(hiragana_a, 932), "\u3042");
    EXPECT_EQ(Utf8ToAnsi("\u3042", 932), hiragana_a);
    // A lone lead byte cannot be decoded: it becomes U+FFFD, the rest stays.
    EXPECT_EQ(AnsiToUtf8("A\x82", 932), "A\uFFFD");
    EXPECT_EQ(AnsiToUtf8("\xC0\xEB\xE0", 1251), "\u0410\u043B\u0430");
    EXPECT_EQ(Utf8ToAnsi("\u0410\u043B\u0430", 1251), std::string("\xC0\xEB\xE0"));
    // A character the code page lacks is refused, not replaced by a look-alike.
    EXPECT_FALSE(Utf8ToAnsi("caf\u00E9", 1251).has_value());
    EXPECT_FALSE(Utf8ToAnsi("\u3042", 1251).has_value());
    EXPECT_FALSE(Utf8ToAnsi("\xC3", 932).has_value());  // truncated UTF-8
}

}  // namespace
}  // namespace velmark
