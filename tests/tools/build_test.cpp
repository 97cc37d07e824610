#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cpftool_fixtures.h"

namespace velmark::cpftool {
namespace {

// A file whose dump has a unique line to edit for each kind of field.
const std::string& BaseText() {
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

// Replaces the one occurrence of `find` in the base text.
Edit EditBase(const std::string& find, const std::string& replace) {
    std::string text = BaseText();
    const auto at = text.find(find);
    EXPECT_NE(at, std::string::npos) << find;
    EXPECT_EQ(text.find(find, at + 1), std::string::npos) << "not unique: " << find;
    if (at == std::string::npos)
        return {text, 0};
    text.replace(at, find.size(), replace);
    return {text, LineAt(text, at)};
}

TEST(Build, RefusesWrongJsonNamingPathAndLine) {
    const std::string kName40(40, 'n');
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
        {"missing field", ",\n          \"extra_value\": 201", "",
         "patterns[80].rows[9].extra_value", "missing", -5},
        {"repeated field", "\"extra_value\": 201", "\"extra_value\": 201, \"extra_value\": 3",
         "patterns[80].rows[9].extra_value", "appears twice"},
        {"choice name not in its table", "{\"name\": \"A\", \"code\": 7}", "{\"name\": \"Z\"}",
         "patterns[60].rows[2].type.name", "\"Z\" is not in the Type table"},
        {"choice name and code disagree", "{\"name\": \"A\", \"code\": 7}",
         "{\"name\": \"A\", \"code\": 8}", "patterns[60].rows[2].type.code",
         "code 8 does not match name \"A\", which is code 7"},
        {"choice code out of width", "{\"name\": \"A\", \"code\": 7}", "{\"code\": 256}",
         "patterns[60].rows[2].type.code", "from 0 to 255"},
        {"choice with neither", "{\"name\": \"A\", \"code\": 7}", "{}", "patterns[60].rows[2].type",
         "give \"name\", \"code\" or both"},
        {"unknown flag", "[\"FLAG_HOLD_BUTTON\"]", "[\"FLAG_HOLD\"]",
         "patterns[61].rows[3].flags.set[0]", "\"FLAG_HOLD\" is not a flag"},
        {"flags and word disagree", "\"word\": \"0x00000010\"", "\"word\": \"0x00000011\"",
         "patterns[61].rows[3].flags.set", "does not match word 0x00000011"},
        {"flag word not hex", "\"word\": \"0x00000010\"", "\"word\": \"16h\"",
         "patterns[61].rows[3].flags.word", "expected a word like"},
        {"check box word as text", "\"y_axis_ref\": true", "\"y_axis_ref\": \"yes\"",
         "patterns[71].conditions.y_axis_ref", "expected true, false or an integer"},
        {"name too long", "\"name\": \"Rush\"", "\"name\": \"" + kName40 + "\"",
         "patterns[42].name", "is 40 bytes in code page 1252; a name holds at most 39"},
        {"name outside the code page", "\"name\": \"Rush\"", "\"name\": \"\\u3042\"",
         "patterns[42].name", "cannot store"},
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
        EXPECT_NE(fault.message.find(c.message), std::string::npos) << fault.message;
    }
}

TEST(Build, RefusesTextThatIsNoDumpAtAll) {
    struct Case {
        const char* what;
        std::string text;
        int line;
        const char* message;
    };
    // `levels` arrays, one inside the other, as the value of guard_percent.
    const auto nested = [](std::size_t levels) {
        return "{\"guard_percent\": " + std::string(levels, '[') + std::string(levels, ']') + "}";
    };
    const Case cases[] = {
        {"empty", "", 1, "malformed JSON"},
        {"cut short", "{\n  \"guard_percent\": 0,\n  \"patterns\": [\n", 4, "malformed JSON"},
        {"an array", "[1, 2]", 1, "expected an object"},
        {"no patterns", "{\n  \"guard_percent\": 0\n}", 1, "patterns: this field is missing"},
        {"too few patterns", "{\n  \"guard_percent\": 0,\n  \"patterns\": []\n}", 3,
         "expected 100 entries, got 0"},
        {"nested as deep as allowed", nested(63), 1, "expected an integer"},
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

// A modder may give a name or a code alone, flags by name or by word, and
// any reserved area; the built image holds what was asked for.
TEST(Build, AcceptsEitherHalfOfAPair) {
    struct Case {
        const char* what;
        std::string find;
        std::string replace;
        std::function<bool(const PatternFile&)> holds;
    };
    const Case cases[] = {
        {"choice by name", "{\"name\": \"A\", \"code\": 7}", "{\"name\": \"Throw\"}",
         [](const PatternFile& f) { return f.patterns[60].rows[2].type == 17; }},
        {"choice by code outside the table", "{\"name\": \"A\", \"code\": 7}", "{\"code\": 200}",
         [](const PatternFile& f) { return f.patterns[60].rows[2].type == 200; }},
        {"flags by name", "\"set\": [\"FLAG_HOLD_BUTTON\"], \"word\": \"0x00000010\"",
         "\"set\": [\"FLAG_END\", \"FLAG_EXTRA_COMMAND\"]",
         [](const PatternFile& f) { return f.patterns[61].rows[3].flags == 0x80000001; }},
        {"flags by word as a number", "\"set\": [\"FLAG_HOLD_BUTTON\"], \"word\": \"0x00000010\"",
         "\"word\": 64", [](const PatternFile& f) { return f.patterns[61].rows[3].flags == 64; }},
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
        ASSERT_NE(built, nullptr) << fault.path << ": " << fault.message;
        EXPECT_TRUE(c.holds(*built));
    }
}

}  // namespace
}  // namespace velmark::cpftool
