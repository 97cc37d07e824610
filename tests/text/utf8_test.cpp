// UTF-8 as every part of the program reads it: well-formed is the shortest
// form of a scalar value, and nothing else decodes.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace velmark {
namespace {

struct Sequence {
    const char* what;
    std::string bytes;
    std::size_t length;  // of the first character; 0 when malformed
    char32_t code;       // FirstCodePoint
};

TEST(Utf8, OnlyTheShortestFormOfAScalarValueIsWellFormed) {
    const Sequence cases[] = {
        {"ASCII", "A", 1, U'A'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"two bytes", "\xC3\xA9", 2, U'\u00E9'},
        {"three bytes", "\xE3\x83\x91", 3, U'\u30D1'},
        {"four bytes", "\xF0\x9F\x98\x80", 4, U'\U0001F600'},
        {"last scalar value", "\xF4\x8F\xBF\xBF", 4, U'\U0010FFFF'},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0xFFFD},
        {"overlong two bytes", "\xC0\xAF", 0, 0xFFFD},
        {"overlong three bytes", "\xE0\x80\xAF", 0, 0xFFFD},
        {"overlong four bytes", "\xF0\x80\x80\xAF", 0, 0xFFFD},
        {"first surrogate", "\xED\xA0\x80", 0, 0xFFFD},
        {"last surrogate", "\xED\xBF\xBF", 0, 0xFFFD},
        {"just below the surrogates", "\xED\x9F\xBF", 3, U'\uD7FF'},
        {"stray continuation byte", "\x80", 0, 0xFFFD},
        {"cut off", "\xE3\x83", 0, 0xFFFD},
        {"lead byte then ASCII",
         "\xC3"
         "A",
         0, 0xFFFD},
        {"byte FF", "\xFF", 0, 0xFFFD},
        {"empty", "", 0, 0xFFFD},
    };
    for (const Sequence& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf8::CharacterLength(c.bytes), c.length);
        EXPECT_EQ(utf8::FirstCodePoint(c.bytes), c.code);
        EXPECT_EQ(utf8::IsValid(c.bytes), c.length == c.bytes.size());
        if (c.length != 0) {
            std::string encoded;
            utf8::Append(encoded, c.code);
            EXPECT_EQ(encoded, c.bytes);
        }
    }
}

TEST(Utf8, EscapingShowsMalformedBytesAndControlsAsNumbers) {
    const struct {
        std::string text;
        bool in_quotes;
        std::string shown;
    } cases[] = {
        {"Rush", true, "Rush"},
        {"a\"b\\c", true, "a\\\"b\\\\c"},
        {"a\"b\\c", false, "a\"b\\c"},
        {"line\nnext\tcol", false, "line\\nnext\\tcol"},
        {"\x1b[31m", false, "\\u001b[31m"},
        {"\x7f", false, "\\u007f"},
        {"\xC2\x9B", false, "\\u009b"},                     // C1, a terminal's command start
        {"\xC3\xA9t\xC3\xA9", false, "\xC3\xA9t\xC3\xA9"},  // letters stay letters
        {"\xED\xA0\x80", false, "\\xed\\xa0\\x80"},         // a surrogate is no character
        {"\xC0\xAF", false, "\\xc0\\xaf"},                  // nor an overlong slash
        {"\xFF"
         "A",
         false, "\\xffA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        std::string out = "> ";
        EXPECT_EQ(utf8::AppendEscaped(out, c.text, SIZE_MAX, c.in_quotes), c.text.size());
        EXPECT_EQ(out, "> " + c.shown);
    }
}

TEST(Utf8, EscapingStopsAtACharacterBeforeTheLimit) {
    std::string out;
    // "é" would start at output byte 4 of a limit of 4: not taken, never split.
    EXPECT_EQ(utf8::AppendEscaped(out, "abcd\xC3\xA9", 4, false), 4u);
    EXPECT_EQ(out, "abcd");
    out.clear();
    EXPECT_EQ(utf8::AppendEscaped(out, "ab\xC3\xA9xy", 3, false), 4u);
    EXPECT_EQ(out, "ab\xC3\xA9");
}

}  // namespace
}  // namespace velmark
