// JSON files in UTF-16 with a byte-order mark, as Windows editors and shells
// write them, are read as the UTF-8 text they hold; what cannot be read so
// is refused with a message that says what it is.
#include "tools/cpftool/json_encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cpftool_fixtures.h"
#include "text/utf8.h"
#include "tools/cpftool/commands.h"

namespace velmark::cpftool {
namespace {

using namespace std::string_literals;

// Byte order of the UTF-16 built by the helpers below.
enum class Order { kLittle, kBig };

// One UTF-16 unit as two bytes.
std::string UnitBytes(char16_t unit, Order order) {
    // The mask keeps the unit's low eight bits and the shift gives the high eight. The order picks
    // which goes first, so 0xFEFF becomes FF FE little-endian and FE FF big-endian.
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    return order == Order::kLittle ? std::string{low, high} : std::string{high, low};
}

// `utf8` in UTF-16, after a byte-order mark when `marked`.
std::string Utf16(std::string_view utf8, Order order, bool marked = true) {
    // Output without the mark lets a case build a tail that continues earlier text, or a whole
    // file that has no mark.
    std::string bytes = marked ? UnitBytes(0xFEFF, order) : "";
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        // utf8::Decode moves `at` past one character. Input that is not UTF-8 is reported as a
        // test failure, and the bytes built so far are returned.
        if (!utf8::Decode(utf8, at, code)) {
            ADD_FAILURE() << "not UTF-8 at byte " << at;
            return bytes;
        }
        // Characters above 16 bits become a surrogate pair. For 0x1F600, subtracting 0x10000 gives
        // 0xF600; its top ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
        if (code >= 0x10000) {
            bytes += UnitBytes(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)), order);
            bytes += UnitBytes(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)), order);
        } else {
            bytes += UnitBytes(static_cast<char16_t>(code), order);
        }
    }
    return bytes;
}

const char* OrderName(Order order) {
    return order == Order::kLittle ? "little-endian" : "big-endian";
}

// A dump with names outside ASCII in two code pages.
std::string DumpWithNames(int code_page) {
    // Pattern 3's name is replaced by bytes in the given code page so that the dump holds
    // characters outside ASCII; the last SetName argument is the byte count.
    auto file = RandomImage(7);
    if (code_page == 932)
        SetName(*file, 3, "\x83\x66\x81\x5B\x83\x5E", 6);  // データ
    else
        SetName(*file, 3, "Caf\xE9 \xC4rger", 10);  // Café Ärger
    return DumpText(*file, code_page);
}

TEST(JsonEncoding, Utf16WithAMarkReadsAsItsUtf8Text) {
    // Four-byte UTF-8 characters, each of which needs a surrogate pair in UTF-16.
    const std::string astral = "{\"a\": \"\xF0\x9F\x98\x80 \xF0\x9D\x84\x9E x\"}\n";  // 😀 𝄞
    for (const Order order : {Order::kLittle, Order::kBig}) {
        // Each text, in both byte orders, must come back byte for byte as the UTF-8 it was built
        // from.
        for (const std::string& utf8 : {DumpWithNames(1252), DumpWithNames(932), astral}) {
            SCOPED_TRACE(OrderName(order) + " "s + utf8.substr(0, 60));
            JsonFault fault;
            const auto text = JsonTextAsUtf8(Utf16(utf8, order), fault);
            ASSERT_TRUE(text) << fault.line << ": " << fault.message;
            EXPECT_EQ(*text, utf8);
        }
    }
}

TEST(JsonEncoding, Utf8IsLeftAsItIsWithOrWithoutItsMark) {
    // The second text starts with the UTF-8 mark, and the result keeps it, because only UTF-16 is
    // converted.
    for (const std::string& utf8 : {DumpWithNames(1252), "\xEF\xBB\xBF" + DumpWithNames(1252)}) {
        JsonFault fault;
        const auto text = JsonTextAsUtf8(utf8, fault);
        ASSERT_TRUE(text) << fault.message;
        EXPECT_EQ(*text, utf8);
    }
}

TEST(JsonEncoding, WhatIsNoReadableTextIsRefusedSayingWhatItIs) {
    const std::string two_lines = "{\n\"a\": \"x";
    struct Case {
        const char* what;
        std::string bytes;
        int line;
        std::string message;
    };
    const Case cases[] = {
        {"odd length", Utf16("{\n}", Order::kLittle) + "\n", 2,
         "malformed UTF-16: 9 bytes, an odd number: the last character is cut off"},
        {"high surrogate before a letter",
         Utf16(two_lines, Order::kLittle) + UnitBytes(0xD83D, Order::kLittle) +
             Utf16("\"}", Order::kLittle, false),
         2,
         "malformed UTF-16: the high surrogate D83D at byte 20 is not followed by a low one, so "
         "it is half a character"},
        {"high surrogate at the end",
         Utf16(two_lines, Order::kBig) + UnitBytes(0xDBFF, Order::kBig), 2,
         "malformed UTF-16: the high surrogate DBFF at byte 20"},
        {"two high surrogates",
         Utf16("{", Order::kBig) + UnitBytes(0xD800, Order::kBig) + UnitBytes(0xD800, Order::kBig),
         1, "the high surrogate D800 at byte 4 is not followed by a low one"},
        {"low surrogate alone",
         Utf16(two_lines, Order::kBig) + UnitBytes(0xDC00, Order::kBig) +
             Utf16("\"}", Order::kBig, false),
         2,
         "malformed UTF-16: the low surrogate DC00 at byte 20 follows no high one, so it is half a "
         "character"},
        {"UTF-32, little-endian", "\xFF\xFE\0\0{\0\0\0}\0\0\0"s, 1, "UTF-32 text"},
        {"UTF-32, big-endian", "\0\0\xFE\xFF\0\0\0{\0\0\0}"s, 1, "UTF-32 text"},
        {"UTF-16 without a mark, little-endian", Utf16("{\"a\": 1}", Order::kLittle, false), 1,
         "UTF-16 text without a byte-order mark"},
        {"UTF-16 without a mark, big-endian", Utf16("\n {\"a\": 1}", Order::kBig, false), 1,
         "UTF-16 text without a byte-order mark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonFault fault;
        EXPECT_FALSE(JsonTextAsUtf8(c.bytes, fault));
        EXPECT_EQ(fault.line, c.line);
        // A fault in the encoding lies below the JSON, so it has no field path.
        EXPECT_EQ(fault.path, "");
        // Only part of the message is matched, so a case can pin just its opening words.
        EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;
    }
}

// The command reads such a file as it reads the UTF-8 one, and names the
// file and line of a fault.
TEST(JsonEncoding, BuildTakesUtf16FilesAsItTakesUtf8) {
    ScratchFolder folder;
    const std::string utf8 = DumpWithNames(932);
    // Returns the written file's path for the build to read.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    };
    // RunBuild writes the image to `output` in the folder, and its messages stream comes back
    // through err.
    auto build = [&](const std::string& input, const std::string& output, std::string& err) {
        std::ostringstream out;
        std::ostringstream messages;
        BuildRequest request;
        request.input = input;
        request.output = folder / output;
        const int status = RunBuild(request, out, messages);
        err = messages.str();
        return status;
    };
    auto read = [&](const std::string& name) {
        std::ifstream in(folder / name, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    };
    std::string err;
    ASSERT_EQ(build(write("utf8.json", utf8), "utf8.cpf", err), kExitOk) << err;
    const std::string expected = read("utf8.cpf");
    // The UTF-8 build is the reference, and it must be a full pattern file.
    ASSERT_EQ(expected.size(), kPatternFileSize);
    for (const Order order : {Order::kLittle, Order::kBig}) {
        SCOPED_TRACE(OrderName(order));
        EXPECT_EQ(build(write("utf16.json", Utf16(utf8, order)), "utf16.cpf", err), kExitOk) << err;
        EXPECT_EQ(read("utf16.cpf"), expected);
        // Removed so that the next byte order cannot pass on the previous order's output.
        std::filesystem::remove(folder / "utf16.cpf");
    }

    const std::string cut = Utf16("{\n\"code_page\": 932,\n\"x\": \"", Order::kLittle) +
                            UnitBytes(0xDE00, Order::kLittle) + Utf16("\"}", Order::kLittle, false);
    EXPECT_EQ(build(write("bad.json", cut), "bad.cpf", err), kExitFailure);
    // The message is "cpftool: ", then the file path and line, then the decoding fault.
    EXPECT_EQ(err, "cpftool: " + (folder / "bad.json") +
                       ":3: malformed UTF-16: the low surrogate DE00 at byte 54 follows no high "
                       "one, so it is half a character\n");
    // A file that fails to decode leaves no output behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "bad.cpf"));
}

}  // namespace
}  // namespace velmark::cpftool
