// cpftool find: what matches, how each match is addressed, and that the
// paths it gives are the ones set takes.
#include <gtest/gtest.h>

#include <string>

#include "cpftool_binary.h"
#include "cpftool_fixtures.h"
#include "tools/cpftool/commands.h"

namespace velmark::cpftool {
namespace {

// Runs the cpftool find command on two work files and checks its output, exit status and error
// text. SetUp writes z.cpf, a zeroed image with a few planted values, and e.cpf, which is all
// zeros. Each test then calls Run with "find" plus its arguments and reads the RunResult's status,
// out and err. One test pins the one-line-per-match text form, one the failing runs, and one the
// --json form, whose value paths are fed back to set --dry-run to show that each path names a
// settable field holding the value found.
class CpftoolFind : public CpftoolBinary {
  protected:
    void SetUp() override {
        // Starting from an all-zero image means only the values set below tell the patterns apart,
        // while e.cpf keeps every field at zero.
        auto file = ZeroImage();
        // The last argument is the name's length in bytes, nine for "Rush Down".
        SetName(*file, 2, "Rush Down", 9);
        file->patterns[2].rows[4].type = 17;  // Throw
        file->patterns[2].rows[4].dpad = 1;   // Fw
        // Pattern 5 row 0 is a second Throw with dpad left at zero, so type=Throw alone gives two
        // matches and adding dpad=Fw narrows them to pattern 2 row 4.
        file->patterns[5].rows[0].type = 17;  // Throw, D-pad Neutral
        file->patterns[2].conditions.range_max = 80;
        file->patterns[7].conditions.range_max = 150;
        // Row 39 of pattern 9 holds the only negative param and the only FLAG_HOLD_BUTTON, which
        // the flags and params cases look for.
        file->patterns[9].rows[39].params[2] = -5;
        file->patterns[9].rows[39].flags = FLAG_END | FLAG_HOLD_BUTTON;
        WriteFile(WorkFile("z.cpf"), ImageText(*file));
        WriteFile(WorkFile("e.cpf"), ImageText(*ZeroImage()));
    }
};

TEST_F(CpftoolFind, OneLinePerMatchWithItsFileAndAddress) {
    struct Case {
        const char* args;
        int status;
        const char* out;
    };
    // Status is kExitFound when any file matches and kExitOk when none does. name~ matches
    // case-insensitively inside the name ("RUSH d" finds "Rush Down"), while name= needs the whole
    // name. 'flags!=FLAG_END' rejects row 39 because FLAG_END is among its bits. Files are
    // reported in argument order, and a file-level field such as guard_percent has no address
    // before it.
    const Case cases[] = {
        {"type=Throw dpad=Fw z.cpf e.cpf", kExitFound,
         "z.cpf: patterns[2].rows[4]: type=\"Throw\" dpad=\"Fw\"\n"},
        {"'range_max>=100' z.cpf", kExitFound, "z.cpf: patterns[7].conditions: range_max=150\n"},
        {"'range_max>0' 'range_max<100' z.cpf", kExitFound,
         "z.cpf: patterns[2].conditions: range_max=80\n"},
        {"'name~RUSH d' z.cpf", kExitFound, "z.cpf: patterns[2].name: name=\"Rush Down\"\n"},
        {"'name=Rush' z.cpf", kExitOk, ""},
        {"flags=FLAG_HOLD_BUTTON 'params<0' z.cpf", kExitFound,
         "z.cpf: patterns[9].rows[39]: flags=[\"FLAG_END\",\"FLAG_HOLD_BUTTON\"] params[2]=-5\n"},
        {"'flags!=FLAG_END' 'params[2]=-5' z.cpf", kExitOk, ""},
        // A row with a condition on its pattern: the pattern's value is shown
        // by its whole path.
        {"type=17 'name~rush' z.cpf", kExitFound,
         "z.cpf: patterns[2].rows[4]: type=\"Throw\" patterns[2].name=\"Rush Down\"\n"},
        // A path chooses where to look.
        {"'patterns[3-9].rows[*].type=Throw' z.cpf", kExitFound,
         "z.cpf: patterns[5].rows[0]: type=\"Throw\"\n"},
        {"'rows[0].type=Throw' 'range_max<1' z.cpf", kExitFound,
         "z.cpf: patterns[5].rows[0]: type=\"Throw\" patterns[5].conditions.range_max=0\n"},
        {"guard_percent=0 e.cpf z.cpf", kExitFound,
         "e.cpf: guard_percent=0\nz.cpf: guard_percent=0\n"},
        {"type=Throw e.cpf", kExitOk, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(std::string("find ") + c.args);
        // Streaming err into the failure shows the command's own complaint when the status is
        // wrong.
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        // With or without matches, a good run writes nothing to stderr.
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CpftoolFind, WrongConditionsAndUnreadableFilesAreTrouble) {
    struct Case {
        const char* args;
        const char* message;
        const char* out;  // what the files that could be read still give
    };
    // Every case must exit kExitFailure. A file that cannot be read does not stop the others, so
    // z.cpf's two Throw rows are still printed after missing.cpf fails. A lone file and a lone
    // condition get the same message.
    const Case cases[] = {
        {"typo=1 z.cpf", "\"typo=1\": typo: no field of the file is so named", ""},
        {"'name<x' z.cpf", "< does not compare names", ""},
        {"type=Nothing z.cpf", "\"Nothing\" is not in the Type table", ""},
        {"'patterns[100].name=x' z.cpf", "there are patterns 0 to 99", ""},
        {"z.cpf", "give one or more conditions", ""},
        {"type=Throw", "give one or more conditions", ""},
        {"type=Throw missing.cpf z.cpf", "missing.cpf",
         "z.cpf: patterns[2].rows[4]: type=\"Throw\"\nz.cpf: patterns[5].rows[0]: "
         "type=\"Throw\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(std::string("find ") + c.args);
        EXPECT_EQ(run.status, kExitFailure);
        // Only a substring is checked, so the expected words may sit inside a longer line that
        // names the argument.
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// The JSON form holds every value by the path set takes: setting each to
// the value found changes nothing.
TEST_F(CpftoolFind, JsonGivesThePathsSetTakes) {
    // Only pattern 2 row 4 is a Throw without FLAG_END in a pattern whose name contains "rush",
    // and e.cpf adds nothing.
    const RunResult run = Run("find --json type=Throw 'flags!=FLAG_END' 'name~rush' z.cpf e.cpf");
    EXPECT_EQ(run.status, kExitFound) << run.err;
    // Every value is keyed by its full path, even the row's own fields, and a flag word with no
    // bits set is an empty array.
    const Json expected = {{"matches",
                            {{{"file", "z.cpf"},
                              {"path", "patterns[2].rows[4]"},
                              {"values",
                               {{"patterns[2].rows[4].type", "Throw"},
                                {"patterns[2].rows[4].flags", Json::array()},
                                {"patterns[2].name", "Rush Down"}}}}}}};
    // The false argument turns a parse failure into a discarded value instead of an exception, so
    // bad output shows up as a failed comparison with the text printed.
    const Json got = Json::parse(run.out, nullptr, false);
    EXPECT_EQ(got, expected) << run.out;

    int values = 0;
    // The first query hits pattern 9 row 39 and the second hits pattern 2 row 4 together with its
    // pattern's name and conditions, so numbers, strings and flag arrays are all turned back into
    // set's text.
    for (const char* query :
         {"flags=FLAG_END 'params<0'", "type=Throw 'name~rush' 'range_max>0'"}) {
        const Json found =
            Json::parse(Run(std::string("find --json ") + query + " z.cpf").out, nullptr, false);
        // ASSERT ends the test when a query gave no report, since counting values would then mean
        // nothing.
        ASSERT_TRUE(found.contains("matches")) << query;
        for (const Json& match : found["matches"]) {
            for (const auto& [path, value] : match["values"].items()) {
                std::string text;
                if (value.is_string()) {
                    text = value.get<std::string>();
                } else if (value.is_array()) {
                    // Flag names are joined with commas, the form set reads for a flag word; an
                    // empty array gives empty text.
                    for (const Json& flag : value)
                        text += (text.empty() ? "" : ",") + flag.get<std::string>();
                } else {
                    // Numbers go out through dump, so -5 becomes "-5".
                    text = value.dump();
                }
                SCOPED_TRACE(path + "=" + text);
                // Setting a field to the value it already holds must exit kExitOk and print
                // nothing, which ties the path to the very field find read.
                const RunResult set = Run("set --dry-run '" + path + "=" + text + "' z.cpf");
                EXPECT_EQ(set.status, kExitOk) << set.err;
                EXPECT_EQ(set.out, "");
                // The count makes the final check fail if a query matched nothing and the loops
                // never ran.
                ++values;
            }
        }
    }
    // params[2] and flags; type, name and range_max.
    EXPECT_EQ(values, 5);
}

}  // namespace
}  // namespace velmark::cpftool
