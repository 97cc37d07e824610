/*
 * These tests cover turning a JSON dump back into a pattern image. BaseText dumps an image that
 * holds one telling value for each kind of field. EditText and EditBase change one spot that
 * occurs only once and record its line, and each test builds the edited text, then checks either
 * the JsonFault (path, line, message) or the bytes built. Three builds are compared. BuildText
 * reads the patterns while it reads the text, and BuildWhole parses the whole text first and then
 * builds. FillImageFromEvents fills an image from the parser's events and may decline a text. The
 * tests require that the two refusing builds fault alike, and that a text the event fill takes
 * gives the same bytes as the refusing build.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "cpftool_fixtures.h"
#include "tools/cpftool/image_from_events.h"

namespace velmark::cpftool {
namespace {

// A file whose dump has a unique line to edit for each kind of field.
const std::string& BaseText() {
    // The lambda runs once, on first use. Each value set here shows up once in the dump, so an
    // edit can find it. Type 7 appears as "A", as the choice refusal naming "A" as code 7 shows.
    // y_axis_ref 1 appears as true, and reserved_34[0] 5 leads the "34" byte string.
    static const std::string text = [] {
        auto file = ZeroImage();
        file->guard_percent = 50;
        SetName(*file, 42, "Rush", 4);
        file->patterns[57].rows[21].params[3] = 1234;
        file->patterns[60].rows[2].type = 7;
        file->patterns[61].rows[3].flags = FLAG_HOLD_BUTTON;
        file->patterns[70].conditions.frequency = 77;
        file->patterns[71].conditions.y_axis_ref = 1;
        file->patterns[72].rows[4].reserved_34[0] = 5;
        file->patterns[80].rows[9].extra_value = 201;
        return DumpText(*file);
    }();
    return text;
}

int LineAt(const std::string& text, std::size_t offset) {
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

struct Edit {
    std::string text;
    int line;  // of the edit
};

// Replaces the one occurrence of `find` in `text`.
Edit EditText(std::string text, const std::string& find, const std::string& replace) {
    const auto at = text.find(find);
    EXPECT_NE(at, std::string::npos) << find;
    EXPECT_EQ(text.find(find, at + 1), std::string::npos) << "not unique: " << find;
    if (at == std::string::npos)
        return {text, 0};
    text.replace(at, find.size(), replace);
    // This is the line where the replacement starts. A replacement holding newlines can place its
    // fault further down, which the cases' line_offset adds.
    return {text, LineAt(text, at)};
}

// Replaces the one occurrence of `find` in the base text.
Edit EditBase(const std::string& find, const std::string& replace) {
    return EditText(BaseText(), find, replace);
}

// Places to change in the base text, in order: what to find, what to put there.
using Edits = std::vector<std::pair<std::string, std::string>>;

// The closing of the patterns and of the document, where a root field can be added.
const std::string kEnd = "\n  ]\n}\n";

// Each edit applies to the text the previous edits left, so every later find must occur exactly
// once in that edited text. The line numbers are dropped.
std::string EditBase(const Edits& edits) {
    std::string text = BaseText();
    for (const auto& [find, replace] : edits)
        text = EditText(text, find, replace).text;
    return text;
}

// The image as the refusing build makes it of the whole parsed text; null
// with `fault` set when it refuses.
std::unique_ptr<PatternFile> BuildWhole(const std::string& text, JsonFault& fault) {
    const auto doc = ParseLocatedJson(text, fault);
    // A failed parse leaves fault as the parser set it. 1252 is the same third argument the event
    // fill gets below, so their images can be compared.
    return doc ? BuildFromJson(*doc, fault, 1252) : nullptr;
}

// Each case makes one edit to BaseText, and BuildText must refuse it. The fault names the JSON
// path of the offending value, the line of the edit plus line_offset, and a message holding the
// given part. The cases cover integers outside their field's width, fractions, unknown, missing
// and repeated fields, choices by name and code, flags by name and word, names against their
// length and code page, name_bytes, reserved areas, index numbers, array lengths and malformed
// JSON.
TEST(Build, RefusesWrongJsonNamingPathAndLine) {
    // 40 bytes, one past the 39 a name holds according to the "name too long" message.
    const std::string kName40(40, 'n');
    // Together with the leading byte 41, these 39 pairs make 40 name_bytes, the length the
    // "name_bytes too short" case demands.
    std::string kZeroBytes39;
    for (int i = 0; i < 39; ++i)
        kZeroBytes39 += " 00";
    struct Case {
        const char* what;
        std::string find;
        std::string replace;
        std::string path;
        std::string message;  // a part of it
        int line_offset = 0;  // from the line of the edit
    };
    const Case cases[] = {
        {"param out of width", "1234", "40000", "patterns[57].rows[21].params[3]",
         "from -32768 to 32767, got 40000"},
        {"param on its own line", "0, 0, 0, 1234, 0", "0, 0, 0,\n40000\n, 0",
         "patterns[57].rows[21].params[3]", "got 40000", 1},
        {"byte out of width", "\"extra_value\": 201", "\"extra_value\": 256",
         "patterns[80].rows[9].extra_value", "from 0 to 255, got 256"},
        {"float", "\"frequency\": 77", "\"frequency\": 77.5", "patterns[70].conditions.frequency",
         "got 77.5"},
        {"unknown row field", "\"extra_value\": 201", "\"extra_value\": 201, \"colour\": 1",
         "patterns[80].rows[9].colour", "unknown field \"colour\""},
        {"unknown condition", "\"frequency\": 77", "\"frequncy\": 77",
         "patterns[70].conditions.frequncy", "unknown field \"frequncy\""},
        {"missing field", ", \"extra_value\": 201", "", "patterns[80].rows[9].extra_value",
         "missing"},
        {"repeated field", "\"extra_value\": 201", "\"extra_value\": 201, \"extra_value\": 3",
         "patterns[80].rows[9].extra_value", "appears twice"},
        {"choice name not in its table", "\"type\": \"A\"", "\"type\": \"Z\"",
         "patterns[60].rows[2].type", "\"Z\" is not in the Type table"},
        {"choice name and code disagree", "\"type\": \"A\"",
         "\"type\": {\"name\": \"A\", \"code\": 8}", "patterns[60].rows[2].type",
         "name \"A\" is code 7, but code is 8; change both, or remove one"},
        {"choice code out of width", "\"type\": \"A\"", "\"type\": 256",
         "patterns[60].rows[2].type", "from 0 to 255"},
        {"choice object code out of width", "\"type\": \"A\"", "\"type\": {\"code\": -1}",
         "patterns[60].rows[2].type.code", "from 0 to 255"},
        {"choice with neither", "\"type\": \"A\"", "\"type\": {}", "patterns[60].rows[2].type",
         "give \"name\" or \"code\""},
        {"choice neither name nor code", "\"type\": \"A\"", "\"type\": true",
         "patterns[60].rows[2].type", "expected a name of the Type table, a code"},
        {"unknown flag", "[\"FLAG_HOLD_BUTTON\"]", "[\"FLAG_HOLD\"]",
         "patterns[61].rows[3].flags[0]", "\"FLAG_HOLD\" is not a flag"},
        {"bit past the word", "[\"FLAG_HOLD_BUTTON\"]", "[\"bit 32\"]",
         "patterns[61].rows[3].flags[0]", "\"bit 32\" is not a flag"},
        {"set and word disagree", "[\"FLAG_HOLD_BUTTON\"]",
         "{\"set\": [\"FLAG_HOLD_BUTTON\"], \"word\": \"0x00000011\"}",
         "patterns[61].rows[3].flags",
         "set FLAG_HOLD_BUTTON and word 0x00000011 (FLAG_END, FLAG_HOLD_BUTTON) disagree; change "
         "both, or remove one"},
        {"set names an unknown bit the word lacks", "[\"FLAG_HOLD_BUTTON\"]",
         "{\"set\": [\"FLAG_HOLD_BUTTON\", \"bit 9\"], \"word\": \"0x00000010\"}",
         "patterns[61].rows[3].flags", "disagree"},
        {"flag word not hex", "[\"FLAG_HOLD_BUTTON\"]", "{\"word\": \"16h\"}",
         "patterns[61].rows[3].flags.word", "expected a word like"},
        {"check box word as text", "\"y_axis_ref\": true", "\"y_axis_ref\": \"yes\"",
         "patterns[71].conditions.y_axis_ref", "expected true, false or an integer"},
        {"name too long", "\"name\": \"Rush\"", "\"name\": \"" + kName40 + "\"",
         "patterns[42].name", "is 40 bytes in code page 1252; a name holds at most 39"},
        {"name outside the code page", "\"name\": \"Rush\"", "\"name\": \"R\\u3042h\"",
         "patterns[42].name",
         "the name of pattern 42, \"R\u3042h\", holds the character \"\u3042\" (U+3042), which "
         "code page 1252 cannot store"},
        {"a long value is cut in the message", "\"name\": \"Rush\"",
         "\"name\": \"" + std::string(100000, 'r') + "\"", "patterns[42].name",
         "\"" + std::string(60, 'r') + "\"... (100000 bytes)"},
        {"control characters are escaped in the message", "\"name\": \"Rush\"",
         "\"name\": \"\\u009d\\u001b" + kName40 + "\"", "patterns[42].name",
         "\"\\u009d\\u001b" + std::string(38, 'n')},
        {"code page not accepted", "\"code_page\": 1252", "\"code_page\": 99999", "code_page",
         "expected one of 874, 932, 936, 949, 950, 1250, 1251, 1252"},
        {"code page as text", "\"code_page\": 1252", "\"code_page\": \"cp932\"", "code_page",
         "got \"cp932\""},
        {"name with a NUL", "\"name\": \"Rush\"", "\"name\": \"Ru\\u0000sh\"", "patterns[42].name",
         "holds a NUL"},
        {"name and name_bytes disagree", "\"name\": \"Rush\"",
         "\"name\": \"Rush\", \"name_bytes\": \"41" + kZeroBytes39 + "\"", "patterns[42].name",
         "\"Rush\" does not match name_bytes, which hold \"A\""},
        {"name_bytes too short", "\"name\": \"Rush\"", "\"name_bytes\": \"41 00\"",
         "patterns[42].name_bytes", "expected 40 bytes, got 2"},
        {"name_bytes not hex", "\"name\": \"Rush\"", "\"name\": \"Rush\", \"name_bytes\": \"zz\"",
         "patterns[42].name_bytes", "pairs of hex digits"},
        {"reserved area of the wrong length", "\"34\": \"05 00 00 00 00 00 00 00 00 00\"",
         "\"34\": \"05\"", "patterns[72].rows[4].reserved.34", "expected 10 bytes, got 1"},
        {"reserved area unknown", "\"34\": \"05 00 00 00 00 00 00 00 00 00\"",
         "\"35\": \"05 00 00 00 00 00 00 00 00 00\"", "patterns[72].rows[4].reserved.35",
         "unknown field \"35\""},
        {"index out of order", "\"index\": 42", "\"index\": 41", "patterns[42].index",
         "is 41 but this is entry 42"},
        {"params not an array", "[0, 0, 0, 1234, 0, 0, 0, 0, 0, 0]", "1234",
         "patterns[57].rows[21].params", "expected an array"},
        {"nine params", "[0, 0, 0, 1234, 0, 0, 0, 0, 0, 0]", "[0, 0, 0, 1234, 0, 0, 0, 0, 0]",
         "patterns[57].rows[21].params", "expected 10 entries, got 9"},
        {"guard below its width", "\"guard_percent\": 50", "\"guard_percent\": -1", "guard_percent",
         "from 0 to 4294967295"},
        {"malformed: a number glued to what follows", "[0, 0, 0, 1234,", "[0x10, 0, 0, 1234,",
         "patterns[57].rows[21].params[0]", "malformed JSON"},
        {"malformed: two commas", "\"frequency\": 77,", "\"frequency\": 77,,",
         "patterns[70].conditions", "malformed JSON"},
        {"malformed: missing comma", "\"frequency\": 77,", "\"frequency\": 77",
         "patterns[70].conditions", "malformed JSON", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Edit edit = EditBase(c.find, c.replace);
        JsonFault fault;
        EXPECT_EQ(BuildText(edit.text, fault), nullptr);
        EXPECT_EQ(fault.path, c.path);
        EXPECT_EQ(fault.line, edit.line + c.line_offset);
        // Only a part of the message is matched, so its wording around that part may change.
        EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;
    }
}

std::string Repeat(const std::string& text, std::size_t times) {
    std::string repeated;
    // Reserving once avoids repeated growth: 999998 copies of ",0" make about 2 MB.
    repeated.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        repeated += text;
    return repeated;
}

// These whole texts are no dump at all. The cases test the limits of the reader: a key repeated in
// objects below, at and far above the size where the search for repeats changes; nesting around 64
// levels; about a million values; and a NUL after the document.
TEST(Build, RefusesTextThatIsNoDumpAtAll) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* message;
    };
    // `levels` arrays, one inside the other, as the value of guard_percent.
    const auto nested = [](std::size_t levels) {
        // This makes levels '[' and then levels ']' inside the root object. With the object
        // counted, nested(63) is 64 levels, the most allowed, and nested(64) is 65.
        return "{\"guard_percent\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    // An object of `count` distinct keys, then `key` again.
    const auto keys_then = [](int count, const std::string& key) {
        // Keys k0 through k(count-1) get 0, then key comes again with 1. keys_then(15, "k0")
        // repeats k0 as the 16th member.
        std::string text = "{";
        for (int i = 0; i < count; ++i)
            text += "\"k" + std::to_string(i) + "\": 0, ";
        return text + "\"" + key + "\": 1}";
    };
    // The value limit counts the object, the array and every number. A leading 0 plus 999997
    // copies of ",0" gives 999998 numbers and 1000000 values, which is taken. One more copy gives
    // 1000001, refused at index 999998, the last number.
    const Case cases[] = {
        {"empty", "", 1, "malformed JSON"},
        // Short objects are looked through, long ones hashed: a repeat is
        // found on either side of the change and far beyond it.
        {"a key repeated as the 16th member", keys_then(15, "k0"), 1,
         "k0: this field appears twice"},
        {"a key repeated as the 17th member", keys_then(16, "k15"), 1,
         "k15: this field appears twice"},
        {"a key repeated after 5,000", keys_then(5000, "k17"), 1, "k17: this field appears twice"},
        {"cut short", "{\n  \"guard_percent\": 0,\n  \"patterns\": [\n", 4, "malformed JSON"},
        {"an array", "[1, 2]", 1, "expected an object"},
        {"no patterns", "{\n  \"guard_percent\": 0\n}", 1, "patterns: this field is missing"},
        {"too few patterns", "{\n  \"guard_percent\": 0,\n  \"patterns\": []\n}", 3,
         "expected 100 entries, got 0"},
        {"nested as deep as allowed", nested(63), 1, "expected an integer"},
        // The object, the array and its numbers: a million values in all.
        {"as many values as a dump may hold",
         "{\"guard_percent\": [0" + Repeat(",0", 999997) + "]}", 1, "expected an integer"},
        {"more values than any dump", "{\"guard_percent\": [0" + Repeat(",0", 999998) + "]}", 1,
         "guard_percent[999998]: more than 1000000 values"},
        // The parser would end the text at the NUL and take what came before.
        {"a NUL byte after the document", std::string("{\"guard_percent\": 0}\n\0{", 23), 2,
         "a NUL byte"},
        {"nested one level too deep", nested(64), 1, "nested more than 64 levels deep"},
        // Deep enough to exhaust the stack if the refusal quoted the value.
        {"nested far too deep", nested(200000), 1, "nested more than 64 levels deep"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JsonFault fault;
        EXPECT_EQ(BuildText(c.text, fault), nullptr);
        EXPECT_EQ(fault.line, c.line);
        const std::string whole = fault.path + ": " + fault.message;
        EXPECT_NE(whole.find(c.message), std::string::npos) << whole;
    }
}

// A refusal caused by a key repeats the key in its path: a huge or hostile
// key is cut and escaped there as in the message.
TEST(Build, PathsInRefusalsAreCutAndEscaped) {
    const std::string key = "\\u009b" + std::string(100000, 'k');
    // The first text holds the key once and the second repeats it, so both a refusal of the key
    // and a refusal of its repeat are tried.
    for (const std::string& text :
         {"{\"" + key + "\": 1}", "{\"" + key + "\": 1, \"" + key + "\": 2}"}) {
        JsonFault fault;
        EXPECT_EQ(BuildText(text, fault), nullptr);
        // The whole fault stays under 500 bytes although the key alone is 100000.
        EXPECT_LT(fault.path.size() + fault.message.size(), 500u) << fault.message;
        EXPECT_EQ(fault.path.substr(0, 10), "\\u009bkkkk");
        EXPECT_EQ(fault.path.find("\xC2\x9B"), std::string::npos);
        EXPECT_EQ(fault.message.find("\xC2\x9B"), std::string::npos);
    }
}

// The parser quotes the token it stopped at, which may be most of the
// input: the message holds a cut of it, with no raw control byte.
TEST(Build, TheParsersOwnQuotesAreCut) {
    // Each string value ends in a byte that stops the parser: the raw control byte 0x01, or 0x9b
    // with no lead byte, which the UTF-8 rules reject as a stray continuation byte.
    const std::string tails[] = {std::string(100000, 'a') + "\x01",
                                 std::string(100000, 'a') + "\x9b"};
    for (const std::string& tail : tails) {
        JsonFault fault;
        EXPECT_EQ(BuildText("{\"guard_percent\": \"" + tail + "\"}", fault), nullptr);
        EXPECT_LT(fault.message.size(), 400u) << fault.message;
        EXPECT_NE(fault.message.find("malformed JSON"), std::string::npos);
        EXPECT_NE(fault.message.find("last read: '\"aaaa"), std::string::npos) << fault.message;
        // Every byte of the message must be printable ASCII, 0x20 through 0x7E.
        EXPECT_TRUE(std::none_of(fault.message.begin(), fault.message.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F;
        })) << fault.message;
    }
}

// Removes every match of `pattern`.
std::string Erase(const std::string& text, const std::string& pattern) {
    return std::regex_replace(text, std::regex(pattern), "");
}

// A modder may give a choice by name or code, flags by name or by word, and
// leave out the row and index numbers; the built image holds what was asked
// for. Forms that older dumps wrote keep their meaning.
TEST(Build, AcceptsEveryFormOfAValue) {
    struct Case {
        const char* what;
        std::string find;
        std::string replace;
        std::function<bool(const PatternFile&)> holds;
    };
    // Pattern 60 row 2 is the row whose "A" type each choice edit replaces.
    const auto type_is = [](int code) {
        return [code](const PatternFile& f) { return f.patterns[60].rows[2].type == code; };
    };
    const auto flags_are = [](std::uint32_t word) {
        return [word](const PatternFile& f) { return f.patterns[61].rows[3].flags == word; };
    };
    const std::string kType = "\"type\": \"A\"";
    const std::string kFlags = "\"flags\": [\"FLAG_HOLD_BUTTON\"]";
    // The codes are worked out like this. FLAG_END is 1 (the set alone gives 1), and
    // FLAG_HOLD_BUTTON is 0x10 (the refusal reads word 0x11 as FLAG_END and FLAG_HOLD_BUTTON). So
    // bit 9, FLAG_END and bit 31 give 0x200 + 1 + 0x80000000 = 0x80000201, and FLAG_HOLD_BUTTON
    // with bit 9 gives 0x210. A code up to 255 is kept even outside the table.
    const Case cases[] = {
        {"choice by name", kType, "\"type\": \"Throw\"", type_is(17)},
        {"choice by code", kType, "\"type\": 17", type_is(17)},
        {"choice by code outside the table", kType, "\"type\": 200", type_is(200)},
        {"choice as an object with the name", kType, "\"type\": {\"name\": \"Throw\"}",
         type_is(17)},
        {"choice as an object with the code", kType, "\"type\": {\"code\": 200}", type_is(200)},
        {"choice as an object with both", kType, "\"type\": {\"name\": \"B\", \"code\": 8}",
         type_is(8)},
        {"flags by name", kFlags, "\"flags\": [\"FLAG_END\", \"FLAG_EXTRA_COMMAND\"]",
         flags_are(0x80000001)},
        {"flags by name with bits the editor does not know", kFlags,
         "\"flags\": [\"bit 9\", \"FLAG_END\", \"bit 31\"]", flags_are(0x80000201)},
        {"flags as a set alone", kFlags, "\"flags\": {\"set\": [\"FLAG_END\"]}", flags_are(1)},
        {"flags as a word alone", kFlags, "\"flags\": {\"word\": 64}", flags_are(64)},
        {"flags as an older dump wrote them: unknown bits only in the word", kFlags,
         "\"flags\": {\"set\": [\"FLAG_HOLD_BUTTON\"], \"word\": \"0x00000210\"}",
         flags_are(0x210)},
        {"flags with every bit in both", kFlags,
         "\"flags\": {\"set\": [\"FLAG_HOLD_BUTTON\", \"bit 9\"], \"word\": \"0x00000210\"}",
         flags_are(0x210)},
        {"check box as a number", "\"y_axis_ref\": true", "\"y_axis_ref\": 2",
         [](const PatternFile& f) { return f.patterns[71].conditions.y_axis_ref == 2; }},
        {"name in the code page", "\"name\": \"Rush\"", "\"name\": \"R\\u00e9\"",
         [](const PatternFile& f) { return std::string(f.names[42].text) == "R\xE9"; }},
        {"reserved area", "\"extra_value\": 201",
         "\"extra_value\": 201, \"reserved\": {\"1\": \"7f\"}",
         [](const PatternFile& f) { return f.patterns[80].rows[9].reserved_1 == 0x7F; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        JsonFault fault;
        const auto built = BuildText(EditBase(c.find, c.replace).text, fault);
        // The ASSERT stops the case before a null image is used.
        ASSERT_NE(built, nullptr) << fault.path << ": " << fault.message;
        EXPECT_TRUE(c.holds(*built));
    }
}

// Inserting a row by hand: without the numbers, the position decides.
TEST(Build, RowAndIndexNumbersMayBeLeftOut) {
    JsonFault fault;
    const auto numbered = BuildText(BaseText(), fault);
    ASSERT_NE(numbered, nullptr) << fault.message;
    // Every "row" and "index" entry is removed, and the ASSERTs confirm none is left. An image
    // equal to the numbered build therefore takes its numbers from position alone.
    const std::string bare = Erase(Erase(BaseText(), "\"row\": \\d+, "), "\"index\": \\d+,");
    ASSERT_EQ(bare.find("\"row\""), std::string::npos);
    ASSERT_EQ(bare.find("\"index\""), std::string::npos);
    const auto built = BuildText(bare, fault);
    ASSERT_NE(built, nullptr) << fault.path << ": " << fault.message;
    EXPECT_TRUE(ImageText(*built) == ImageText(*numbered));

    // A row numbered 5 in place 4 means an entry was moved or lost.
    const auto refused =
        BuildText(std::regex_replace(BaseText(), std::regex("\"row\": 4, "), "\"row\": 5, ",
                                     std::regex_constants::format_first_only),
                  fault);
    // format_first_only changes only the first "row": 4, which lies in pattern 0; that is why the
    // fault path is patterns[0].rows[4].row.
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(fault.path, "patterns[0].rows[4].row");
    EXPECT_NE(fault.message.find("is 5 but this is entry 4"), std::string::npos) << fault.message;
}

// The code page a dump records is the one its names are read in, whatever
// the environment says; a JSON without one follows the environment.
TEST(Build, NamesAreReadInTheRecordedCodePage) {
    const std::string degree = EditBase("\"name\": \"Rush\"", "\"name\": \"\\u00b0\"").text;
    // The ASSERT confirms the exact line the Erase below removes, including its comma and newline,
    // so what remains is still valid JSON.
    ASSERT_NE(degree.find("\"code_page\": 1252,\n"), std::string::npos);
    JsonFault fault;
    const auto recorded = BuildText(degree, fault, 932);
    ASSERT_NE(recorded, nullptr) << fault.message;
    // With 1252 recorded, the passed 932 is ignored, and the degree sign becomes the single byte
    // 0xB0.
    EXPECT_EQ(std::string(recorded->names[42].text), "\xB0");

    const std::string unrecorded = Erase(degree, "\"code_page\": 1252,\n");
    const auto from_environment = BuildText(unrecorded, fault, 932);
    ASSERT_NE(from_environment, nullptr) << fault.message;
    // With no code page recorded, the passed 932 applies, and the same name becomes the two bytes
    // given here.
    EXPECT_EQ(std::string(from_environment->names[42].text), "\x81\x8B");
}

// A whole file's patterns are read while the text is; what is refused, and
// in which order, is as when the whole text is parsed first and then read.
TEST(Build, PatternsReadWhileTheTextIsReadAreRefusedInTheSameOrder) {
    // The cases fix which fault wins. Malformed JSON anywhere, and faults in root fields (an
    // unknown field, guard_percent, code_page, the pattern count), win over a bad value inside a
    // pattern, even when they come after it. Between two bad patterns, the earlier one's fault is
    // reported. A code_page placed after the patterns still decides how the names before it are
    // read.
    const std::pair<std::string, std::string> bad_param{"1234", "40000"};
    struct Case {
        const char* what;
        Edits edits;
        std::string path;  // of the fault; "" for a built image
        std::string message;
    };
    const Case cases[] = {
        {"malformed text after a bad value",
         {bad_param, {"\"frequency\": 77,", "\"frequency\": 77,,"}},
         "patterns[70].conditions",
         "malformed JSON"},
        {"an unknown root field after the patterns",
         {bad_param, {kEnd, "\n  ],\n  \"colour\": 1\n}\n"}},
         "colour",
         "unknown field"},
        {"a bad guard",
         {bad_param, {"\"guard_percent\": 50", "\"guard_percent\": -1"}},
         "guard_percent",
         "from 0 to"},
        {"a code page not accepted",
         {bad_param, {"\"code_page\": 1252", "\"code_page\": 99999"}},
         "code_page",
         "expected one of"},
        {"one pattern too many",
         {bad_param, {kEnd, ",\n    {}\n  ]\n}\n"}},
         "patterns",
         "expected 100 entries, got 101"},
        {"the first of two bad patterns",
         {{"\"type\": \"A\"", "\"type\": \"Z\""}, bad_param},
         "patterns[57].rows[21].params[3]",
         "got 40000"},
        {"a name whose code page comes after the patterns",
         {{"\"code_page\": 1252,\n", ""},
          {"\"name\": \"Rush\"", "\"name\": \"\\u3042\""},
          {kEnd, "\n  ],\n  \"code_page\": 932\n}\n"}},
         "",
         ""},
        {"a name not in the code page that comes after the patterns",
         {{"\"code_page\": 1252,\n", ""},
          {"\"name\": \"Rush\"", "\"name\": \"\\u00e9\""},
          {kEnd, "\n  ],\n  \"code_page\": 932\n}\n"}},
         "patterns[42].name",
         "code page 932 cannot store"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = EditBase(c.edits);
        JsonFault fault;
        const auto built = BuildText(text, fault);
        // An empty expected path means the build must succeed.
        EXPECT_EQ(built == nullptr, !c.path.empty());
        EXPECT_EQ(fault.path, c.path);
        EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;

        JsonFault whole_fault;
        const auto whole = BuildWhole(text, whole_fault);
        EXPECT_EQ(whole_fault.path, fault.path);
        EXPECT_EQ(whole_fault.line, fault.line);
        EXPECT_EQ(whole_fault.message, fault.message);
        // The ASSERT keeps the comparison below from dereferencing a null image.
        ASSERT_EQ(whole == nullptr, built == nullptr);
        if (built) {
            EXPECT_EQ(ImageText(*built), ImageText(*whole));
            EXPECT_EQ(std::string(built->names[42].text), "\x82\xA0");
        }
    }
}

// The image filled from the parser's events must take what a dump writes,
// and may take a text only where the refusing build takes it too, into the
// same bytes; whatever it declines is left to that build.
TEST(Build, EventsFillTheImageOnlyWhereTheRefusingBuildAgrees) {
    // kEither marks texts the fill may take or decline; only the agreement check below applies to
    // them.
    enum Expect { kTakes, kDeclines, kEither };
    struct Case {
        const char* what;
        Edits edits;
        Expect expect;
    };
    const std::string kType = "\"type\": \"A\"";
    // The fill takes a dump as written, codes up to 255, rows without their number, bits given by
    // number, check boxes as any integer, reserved hex grouped in any way, and name_bytes that
    // match their name. It declines choice objects, flag words, null, and every value the refusing
    // build refuses.
    const Case cases[] = {
        {"the dump as written", {}, kTakes},
        {"choice by code", {{kType, "\"type\": 17"}}, kTakes},
        {"choice by code outside the table", {{kType, "\"type\": 200"}}, kTakes},
        {"choice by code beyond the byte", {{kType, "\"type\": 256"}}, kDeclines},
        {"choice by a name not in the table", {{kType, "\"type\": \"Thrown\""}}, kDeclines},
        {"choice as an object", {{kType, "\"type\": {\"code\": 8}"}}, kDeclines},
        {"members of a row in another order",
         {{"\"extra_value\": 201", "\"extra_value\": 201, \"row\": 9"}},
         kDeclines},  // "row" twice
        {"a row without its number",
         {{"{\"row\": 9, \"type\": \"Do Nothing\", \"dpad\": \"Neutral\", \"params\": [0, 0, 0, 0, "
           "0, 0, 0, 0, 0, 0], \"flags\": [], \"extra_value\": 201",
           "{\"type\": \"Do Nothing\", \"dpad\": \"Neutral\", \"params\": [0, 0, 0, 0, 0, 0, 0, 0, "
           "0, 0], \"flags\": [], \"extra_value\": 201"}},
         kTakes},
        {"a member given twice",
         {{"\"extra_value\": 201", "\"extra_value\": 201, \"extra_value\": 3"}},
         kDeclines},
        {"an unknown member",
         {{"\"extra_value\": 201", "\"extra_value\": 201, \"colour\": 3"}},
         kDeclines},
        {"a missing member", {{", \"extra_value\": 201", ""}}, kDeclines},
        {"a number one past its width",
         {{"\"extra_value\": 201", "\"extra_value\": 256"}},
         kDeclines},
        {"a negative number in an unsigned field",
         {{"\"extra_value\": 201", "\"extra_value\": -1"}},
         kDeclines},
        {"a fraction", {{"\"extra_value\": 201", "\"extra_value\": 2.5"}}, kDeclines},
        {"a number beyond int64",
         {{"\"extra_value\": 201", "\"extra_value\": 18446744073709551615"}},
         kDeclines},
        {"a check box as a number", {{"\"y_axis_ref\": true", "\"y_axis_ref\": -7"}}, kTakes},
        {"a check box as null", {{"\"y_axis_ref\": true", "\"y_axis_ref\": null"}}, kDeclines},
        {"params one short",
         {{"\"params\": [0, 0, 0, 1234,", "\"params\": [0, 0, 1234,"}},
         kDeclines},
        {"params at the edge of i16",
         {{"\"params\": [0, 0, 0, 1234,", "\"params\": [-32768, 32767, 0, 1234,"}},
         kTakes},
        {"params past the edge of i16",
         {{"\"params\": [0, 0, 0, 1234,", "\"params\": [-32769, 0, 0, 1234,"}},
         kDeclines},
        {"an unknown flag", {{"[\"FLAG_HOLD_BUTTON\"]", "[\"FLAG_HOLD\"]"}}, kDeclines},
        {"bits by number", {{"[\"FLAG_HOLD_BUTTON\"]", "[\"bit 9\", \"FLAG_END\"]"}}, kTakes},
        {"flags as a word", {{"[\"FLAG_HOLD_BUTTON\"]", "{\"word\": 16}"}}, kDeclines},
        {"reserved bytes",
         {{"\"reserved\": {\"34\": \"05 00 00 00 00 00 00 00 00 00\"}",
           "\"reserved\": {\"34\": \"05000000 00000000 00ff\", \"1\": \"7f\"}"}},
         kTakes},
        {"reserved bytes one short",
         {{"\"34\": \"05 00 00 00 00 00 00 00 00 00\"", "\"34\": \"05 00 00 00 00 00 00 00 00\""}},
         kDeclines},
        {"reserved bytes not hex",
         {{"\"34\": \"05 00 00 00 00 00 00 00 00 00\"",
           "\"34\": \"05 00 00 00 00 00 00 00 00 0g\""}},
         kDeclines},
        {"a reserved key that is a field",
         {{"\"34\": \"05 00 00 00 00 00 00 00 00 00\"",
           "\"34\": \"05 00 00 00 00 00 00 00 00 00\", \"type\": 1"}},
         kDeclines},
        {"a name the code page cannot store",
         {{"\"name\": \"Rush\"", "\"name\": \"\\u3042\""}},
         kDeclines},
        {"a name 40 bytes long",
         {{"\"name\": \"Rush\"", "\"name\": \"0123456789012345678901234567890123456789\""}},
         kDeclines},
        {"name bytes with the name they hold",
         {{"\"name\": \"Rush\"",
           "\"name\": \"Ru\", \"name_bytes\": \"52 75 00 68 00 00 00 00 00 00 00 00 00 00 00 00 00 "
           "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\""}},
         kTakes},
        {"name bytes with another name",
         {{"\"name\": \"Rush\"",
           "\"name\": \"Rush\", \"name_bytes\": \"52 75 00 68 00 00 00 00 00 00 00 00 00 00 00 00 "
           "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00\""}},
         kDeclines},
        {"a pattern index out of place", {{"\"index\": 42,", "\"index\": 43,"}}, kDeclines},
        {"a code page the build does not know",
         {{"\"code_page\": 1252", "\"code_page\": 12345"}},
         kDeclines},
        {"a code page that is no integer",
         {{"\"code_page\": 1252", "\"code_page\": 1253.5"}},
         kDeclines},
        {"a code page after the patterns",
         {{"\"code_page\": 1252,\n", ""}, {kEnd, "\n  ]\n,\n  \"code_page\": 1252\n}\n"}},
         kEither},
        {"a NUL byte", {{"\"Rush\"", std::string("\"Ru\0sh\"", 7)}}, kDeclines},
        {"text after the document", {{kEnd, kEnd + "{}"}}, kEither},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = EditBase(c.edits);
        PatternFile filled{};
        const bool took = FillImageFromEvents(text, filled, 1252);
        if (c.expect != kEither) {
            EXPECT_EQ(took, c.expect == kTakes);
        }

        JsonFault fault;
        const auto refusing = BuildWhole(text, fault);
        // Only a taken text binds the refusing build to succeed with the same bytes; a declined
        // text asserts nothing about it.
        if (took) {
            ASSERT_NE(refusing, nullptr) << fault.path << ": " << fault.message;
            EXPECT_TRUE(ImageText(filled) == ImageText(*refusing));
        }
    }
}

// Every byte of random images, names that need their bytes and names in a
// double-byte code page come back through the events alone.
TEST(Build, EventsTakeEveryDumpWhole) {
    // The dumps are written in 932 and 1252, but the fill always gets 1252. It must still return
    // every byte, because a dump records its own code page.
    for (const unsigned seed : {1u, 2u, 3u}) {
        for (const int code_page : {1252, 932}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", code page " << code_page);
            const auto image = RandomImage(seed);
            PatternFile filled{};
            // The ASSERT ends the case before comparing an image the fill declined.
            ASSERT_TRUE(FillImageFromEvents(DumpText(*image, code_page), filled, 1252));
            EXPECT_TRUE(ImageText(filled) == ImageText(*image));
        }
    }
}

}  // namespace
}  // namespace velmark::cpftool
