#include "document/labels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/choice_tables.h"

namespace velmark {
namespace {

PatternName Name(const char* text) {
    PatternName name{};
    std::strncpy(name.text, text, sizeof name.text);
    return name;
}

CommandRecord Row(std::uint8_t type, std::int16_t special_number = 0) {
    CommandRecord row{};
    row.type = type;
    row.params[2] = special_number;
    return row;
}

TEST(Labels, PatternLabels) {
    LabelBuffer out;
    FormatPatternLabel(out, 7, Name("Rush"));
    EXPECT_STREQ(out.data(), "007 : Rush");
    FormatPatternLabel(out, 99, Name(""));
    EXPECT_STREQ(out.data(), "099 : ");

    // A name with no NUL shows its 40 bytes and nothing after them.
    struct {
        PatternName name;
        char after[8];
    } unterminated;
    std::memset(unterminated.name.text, 'n', 40);
    std::memcpy(unterminated.after, "BEYOND!", 8);
    FormatPatternLabel(out, 0, unterminated.name);
    EXPECT_EQ(std::string(out.data()), "000 : " + std::string(40, 'n'));
}

TEST(Labels, CommandLabels) {
    struct Case {
        int row;
        CommandRecord record;
        const char* expected;
    };
    const Case cases[] = {
        {0, Row(0), "00 : Do Nothing"},
        {3, Row(16, 5), "03 : Command 05"},
        {5, Row(16, 123), "05 : Command 123"},
        {3, Row(16, -1), "03 : Command -1"},
        {39, Row(16, -32768), "39 : Command -32768"},
        {12, Row(19), "12 : Other Move"},
        {4, Row(15, 9), "04 : WAIT"},
        {1, Row(20), "01 : Type 20"},
        {2, Row(255), "02 : Type 255"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        LabelBuffer out;
        FormatCommandLabel(out, c.row, c.record);
        EXPECT_STREQ(out.data(), c.expected);
    }
}

TEST(Labels, StatusLabel) {
    LabelBuffer out;
    FormatStatusLabel(out, 5, 3);
    EXPECT_STREQ(out.data(), "EDIT     5- 3");
    FormatStatusLabel(out, 0, 0);
    EXPECT_STREQ(out.data(), "EDIT     0- 0");
    FormatStatusLabel(out, 99, 39);
    EXPECT_STREQ(out.data(), "EDIT    99-39");
}

TEST(ChoiceTables, SizesAndTexts) {
    struct Case {
        const ChoiceTable* table;
        int count;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {&kTypeTable, 20, 16, "Special/EX"},   {&kTypeTable, 20, 0, "Do Nothing"},
        {&kTypeTable, 20, 19, "Other Move"},   {&kDpadTable, 9, 8, "JmBkwd"},
        {&kDpadTable, 9, 6, "Def Cr"},         {&kStatusTable, 5, 4, "Crouching"},
        {&kOpponentStatus2Table, 3, 2, "Not only one"}, {&kHealthTable, 6, 4, "< 1/16"},
        {&kActionTypeTable, 3, 2, "Atk."},     {&kGaugeTable, 6, 5, "0/1/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.table->count, c.count);
        EXPECT_STREQ(ChoiceName(*c.table, c.code), c.name);
        EXPECT_EQ(ChoiceCode(*c.table, c.name), c.code);
        EXPECT_EQ(ChoiceName(*c.table, c.count), nullptr);
        EXPECT_EQ(ChoiceName(*c.table, -1), nullptr);
    }
}

}  // namespace
}  // namespace velmark
