#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cpftool_fixtures.h"
#include "document/choice_tables.h"
#include "tools/cpftool/diff.h"

namespace velmark::cpftool {
namespace {

// Dump to text, parse, build: the bytes must come back exactly.
void ExpectRoundTrip(const PatternFile& file, int code_page) {
    JsonFault fault;
    const auto built = BuildText(DumpText(file, code_page), fault, code_page);
    ASSERT_NE(built, nullptr) << fault.path << " line " << fault.line << ": " << fault.message;
    const auto differences = DiffImages(file, *built, code_page);
    EXPECT_TRUE(ImageText(*built) == ImageText(file))
        << "first difference: " << (differences.empty() ? "none" : differences.front());
}

TEST(RoundTrip, RandomFilesComeBackByteForByte) {
    for (const int code_page : {1252, 932}) {
        for (const unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE("code page " + std::to_string(code_page) + ", seed " +
                         std::to_string(seed));
            ExpectRoundTrip(*RandomImage(seed), code_page);
        }
    }
}

TEST(RoundTrip, CraftedFilesComeBackByteForByte) {
    struct Case {
        const char* what;
        void (*craft)(PatternFile&);
    };
    const Case cases[] = {
        {"all zero", [](PatternFile&) {}},
        {"all 0xff", [](PatternFile& f) { std::memset(&f, 0xFF, sizeof f); }},
        {"name filling all 40 bytes, no NUL",
         [](PatternFile& f) { std::memset(f.names[99].text, 'x', kNameSize); }},
        {"39 characters and the NUL",
         [](PatternFile& f) { std::memset(f.names[0].text, 'y', kNameSize - 1); }},
        {"codes outside their tables",
         [](PatternFile& f) {
             f.patterns[3].rows[5].type = 25;
             f.patterns[3].rows[5].dpad = 255;
             f.patterns[3].conditions.my_status = -1;
             f.patterns[3].conditions.gauge_status = 1000;
         }},
        {"check words and sliders out of range",
         [](PatternFile& f) {
             f.patterns[0].conditions.y_axis_ref = 2;
             f.patterns[0].conditions.comflg_use = -1;
             f.patterns[0].conditions.frequency = 150;
             f.guard_percent = 0xFFFFFFFF;
         }},
        {"unknown flag bits and reserved words",
         [](PatternFile& f) {
             f.patterns[7].rows[0].flags = 0x7FFFFFC0;
             f.patterns[7].conditions.reserved_26[6] = -5;
             f.reserved_4[183] = 1;
         }},
    };
    for (const auto& c : cases) {
        auto file = ZeroImage();
        c.craft(*file);
        SCOPED_TRACE(c.what);
        ExpectRoundTrip(*file, 1252);
    }
}

// Whether a name's text is enough depends on the code page: the same bytes
// may decode and encode back in one and not in the other.
TEST(RoundTrip, NamesComeBackInEitherCodePage) {
    auto file = ZeroImage();
    SetName(*file, 0, "Rush\0tail", 9);
    std::memset(file->names[1].text, 'x', kNameSize);
    SetName(*file, 2, "\x80\x81\xE9\xFF", 4);
    SetName(*file, 3, "A\x82", 2);             // a lead byte without its trail byte
    SetName(*file, 4, "\x82\xA0\x93\xFA", 4);  // two characters in 932
    for (const int code_page : {1252, 932}) {
        SCOPED_TRACE(code_page);
        ExpectRoundTrip(*file, code_page);
    }
}

// The schema a modder edits: names, compact where nothing is stored.
TEST(Dump, WritesReadableFieldsAndOmitsEmptyReservedAreas) {
    auto file = ZeroImage();
    CommandRecord& row = file->patterns[12].rows[3];
    row.type = kTypeSpecial;
    row.params[2] = 5;
    row.flags = FLAG_END | FLAG_HOLD_BUTTON | 0x200;
    row.dpad = 200;
    file->patterns[12].rows[4].reserved_22[1] = 0xAB;
    file->patterns[12].conditions.y_axis_ref = 1;
    file->patterns[12].conditions.comflg_use = 7;
    file->patterns[12].conditions.reserved_15 = 9;
    file->patterns[12].conditions.gauge_status = -1;
    SetName(*file, 12, "Rush", 4);
    SetName(*file, 13, "Rush\0x", 6);

    const Json json = DumpToJson(*file, 932);
    EXPECT_EQ(json["code_page"], 932);
    EXPECT_FALSE(json.contains("reserved"));
    const Json& pattern = json["patterns"][12];
    EXPECT_EQ(pattern["index"], 12);
    EXPECT_EQ(pattern["name"], "Rush");
    EXPECT_FALSE(pattern.contains("name_bytes"));
    EXPECT_EQ(json["patterns"][13]["name_bytes"],
              "52 75 73 68 00 78 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00 00 00 00 00 00 00 00 00");
    const Json& dumped = pattern["rows"][3];
    EXPECT_EQ(dumped["row"], 3);
    EXPECT_EQ(dumped["type"], "Special/EX");
    EXPECT_EQ(dumped["dpad"], 200);
    EXPECT_EQ(dumped["params"], Json({0, 0, 5, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(dumped["flags"], Json({"FLAG_END", "FLAG_HOLD_BUTTON", "bit 9"}));
    EXPECT_FALSE(dumped.contains("reserved"));
    EXPECT_EQ(pattern["rows"][4]["reserved"], Json({{"22", "00 ab"}}));
    const Json& conditions = pattern["conditions"];
    EXPECT_EQ(conditions["y_axis_ref"], true);
    EXPECT_EQ(conditions["comflg_use"], 7);
    EXPECT_EQ(conditions["reserved"], Json({{"15", 9}}));
    EXPECT_EQ(conditions["my_status"], "Any");
    EXPECT_EQ(conditions["gauge_status"], -1);
}

// A dump printed on a terminal cannot send it commands: C0 and C1 control
// characters in names are escaped, and read back as the same bytes.
TEST(Dump, EscapesControlCharactersInNames) {
    auto file = ZeroImage();
    SetName(*file, 8, "a\x9D\x1B]0;x\x07", 8);
    const std::string text = DumpText(*file);
    EXPECT_NE(text.find("\"name\": \"a\\u009d\\u001b]0;x\\u0007\""), std::string::npos);
    EXPECT_EQ(text.find('\x1B'), std::string::npos);
    EXPECT_EQ(text.find("\xC2\x9D"), std::string::npos);
    ExpectRoundTrip(*file, 1252);
}

// The dump is written one pattern at a time; the text is the whole tree's.
TEST(Dump, TextMadeAPatternAtATimeIsTheWholeTreesText) {
    std::vector<std::pair<std::string, std::unique_ptr<PatternFile>>> images;
    images.emplace_back("zero", ZeroImage());
    images.emplace_back("all 0xff", ZeroImage());
    std::memset(images.back().second.get(), 0xFF, sizeof(PatternFile));
    for (const unsigned seed : {1u, 2u})
        images.emplace_back("random " + std::to_string(seed), RandomImage(seed));
    for (const auto& [what, image] : images) {
        for (const int code_page : {1252, 932}) {
            SCOPED_TRACE(what + ", code page " + std::to_string(code_page));
            EXPECT_TRUE(DumpToText(*image, code_page) == PrettyJson(DumpToJson(*image, code_page)));
        }
    }
}

// One row a line: a changed field shows in a line diff together with its row.
TEST(Dump, TextKeepsARowOnOneLine) {
    const std::string text = DumpText(*ZeroImage());
    EXPECT_NE(text.find("\n        {\"row\": 39, \"type\": \"Do Nothing\", \"dpad\": \"Neutral\", "
                        "\"params\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 0], \"flags\": [], "
                        "\"extra_value\": 0}\n"),
              std::string::npos);
}

// One pattern alone, dumped and put into another file at another place:
// only that pattern and its name change there.
TEST(Dump, OnePatternGoesIntoAnotherFile) {
    const auto source = RandomImage(21);
    const auto target = RandomImage(22);
    const Json json = DumpPatternToJson(*source, 17, 1252);
    EXPECT_FALSE(json.contains("index"));
    EXPECT_FALSE(json.contains("patterns"));
    JsonFault fault;
    const auto doc = ParseLocatedJson(PrettyJson(json), fault);
    ASSERT_TRUE(doc.has_value()) << fault.message;

    auto built = std::make_unique<PatternFile>(*target);
    ASSERT_TRUE(BuildPatternInto(*doc, *built, 60, fault, 1252))
        << fault.path << ": " << fault.message;
    auto expected = std::make_unique<PatternFile>(*target);
    expected->patterns[60] = source->patterns[17];
    expected->names[60] = source->names[17];
    EXPECT_TRUE(ImageText(*built) == ImageText(*expected))
        << DiffImages(*expected, *built, 1252).front();

    // A whole dump is no pattern, and a refusal leaves the file alone.
    const auto whole = ParseLocatedJson(DumpText(*source), fault);
    ASSERT_TRUE(whole.has_value());
    EXPECT_FALSE(BuildPatternInto(*whole, *built, 60, fault, 1252));
    EXPECT_NE(fault.message.find("holds a whole pattern file"), std::string::npos);
    EXPECT_TRUE(ImageText(*built) == ImageText(*expected));
    EXPECT_EQ(BuildFromJson(*doc, fault, 1252), nullptr);
    EXPECT_NE(fault.message.find("holds one pattern; put it into a pattern file with --into"),
              std::string::npos);
}

// Dumps written by earlier versions of cpftool, kept as they were written:
// whatever build learns, it must keep reading them to the same bytes.
TEST(Build, ReadsDumpsOfEarlierVersions) {
    const std::string folder = CPFTOOL_FIXTURES;
    const std::string expected = GunzipFile(folder + "/crafted.cpf.gz");
    ASSERT_EQ(expected.size(), kPatternFileSize);
    struct Case {
        const char* dump;
        int code_page;  // the environment's when it was written; the dump does not say
    };
    for (const Case& c : {Case{"old-dump-1252.json.gz", 1252}, Case{"old-dump-932.json.gz", 932}}) {
        SCOPED_TRACE(c.dump);
        const std::string text = GunzipFile(folder + "/" + c.dump);
        ASSERT_FALSE(text.empty());
        JsonFault fault;
        const auto built = BuildText(text, fault, c.code_page);
        ASSERT_NE(built, nullptr) << fault.path << ": " << fault.message;
        EXPECT_TRUE(ImageText(*built) == expected);
    }
}

}  // namespace
}  // namespace velmark::cpftool
