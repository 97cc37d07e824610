// The program's command line: arguments survive the trip through the one
// line that start-up receives, and what they ask for.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/win32.h"

namespace velmark {
namespace {

using Arguments = std::vector<std::string>;
using Kind = CommandLineRequest::Kind;

// Each list is joined into one line and split back, and must return element for element. The cases
// are the ones where a blank, a tab, a quote or a backslash could change how the line is cut: an
// empty list, an empty argument, doubled blanks, embedded quotes, and backslashes in runs, before
// a quote and at the end of an argument. A backslash's meaning depends on what follows it, as the
// hand-written cases below show.
TEST(CommandLine, ArgumentsComeBackExactlyFromTheJoinedLine) {
    const Arguments cases[] = {
        {},
        {"plain.cpf"},
        {"my patterns/boss.cpf"},
        {""},
        {"", "b"},
        {"tab\there", "two  blanks"},
        {"say \"hi\".cpf"},
        {"\""},
        {"back\\slash\\"},
        {"ends in a blank and a backslash \\"},
        {"\\\\server\\share"},
        {"two\\\\\"mixed\\\"", "\\"},
        {"a", "--", "-x", "\t"},
    };
    for (const Arguments& arguments : cases) {
        const std::string line = JoinCommandLine(arguments);
        // The joined line goes into the trace, so a failure shows exactly what the split was
        // given.
        SCOPED_TRACE(line);
        EXPECT_EQ(SplitCommandLine(line), arguments);
    }
}

// Blanks and tabs separate arguments and vanish at the ends. Quotes group text and may sit inside
// a word, so x"a b"y is the one argument xa by. A backslash is literal unless a quote follows it.
// Before a quote, two backslashes give one backslash and the quote still opens a group (a\\"b c"
// gives a\b c), while one backslash makes the quote literal. An unclosed quote runs to the end of
// the line.
TEST(CommandLine, SplitsTheWayLinesAreWrittenByHand) {
    const struct {
        const char* line;
        Arguments arguments;
    } cases[] = {
        {"", {}},
        {"   \t ", {}},
        {"  a   b\tc  ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"a b\"y", {"xa by"}},
        {"\"\"", {""}},
        {"a\\b", {"a\\b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\"b", {"a\"b"}},
        {"\"unclosed quote", {"unclosed quote"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(SplitCommandLine(c.line), c.arguments);
    }
}

// After "--", dash words are files, and a lone "-" is always a file. Help (--help or -h) wins over
// --version in either order and keeps the files already seen. An unknown option wins over help,
// only the first one is recorded (-x, not -y), and the word after it is still a file. "--help=yes"
// counts as unknown, not as help with a value.
TEST(CommandLine, OptionsFilesAndTheirPrecedence) {
    const struct {
        Arguments arguments;
        Kind kind;
        Arguments files;
        const char* unknown;
    } cases[] = {
        {{}, Kind::kRun, {}, ""},
        {{"a.cpf"}, Kind::kRun, {"a.cpf"}, ""},
        {{"a.cpf", "b.cpf"}, Kind::kRun, {"a.cpf", "b.cpf"}, ""},
        {{"-"}, Kind::kRun, {"-"}, ""},
        {{"--", "--help", "-x.cpf"}, Kind::kRun, {"--help", "-x.cpf"}, ""},
        {{"--help"}, Kind::kHelp, {}, ""},
        {{"-h"}, Kind::kHelp, {}, ""},
        {{"a.cpf", "--help"}, Kind::kHelp, {"a.cpf"}, ""},
        {{"--version"}, Kind::kVersion, {}, ""},
        {{"--version", "--help"}, Kind::kHelp, {}, ""},
        {{"--help", "--version"}, Kind::kHelp, {}, ""},
        {{"--verbose"}, Kind::kUnknownOption, {}, "--verbose"},
        {{"-platform", "offscreen"}, Kind::kUnknownOption, {"offscreen"}, "-platform"},
        {{"--help", "-x", "-y"}, Kind::kUnknownOption, {}, "-x"},
        {{"--help=yes"}, Kind::kUnknownOption, {}, "--help=yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JoinCommandLine(c.arguments));
        // In every case here, unknown_option stays "" unless the kind is kUnknownOption.
        const CommandLineRequest request = ParseArguments(c.arguments);
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.files, c.files);
        EXPECT_EQ(request.unknown_option, c.unknown);
    }
}

// Help and version go to the out stream with status 0. An unknown option goes to err with
// kExitUsage, even when a file follows it. A plain run, with files or without, returns -1 and
// writes nothing to either stream.
TEST(CommandLine, AnswersWithoutAWindowOnTheRightStream) {
    const struct {
        Arguments arguments;
        int status;
        const char* out;  // what standard output must hold; "" for nothing
        const char* err;
    } cases[] = {
        {{"--help"}, 0, "Usage: velmark [FILE]\n", ""},
        {{"--version"}, 0, "velmark " VELMARK_TEST_VERSION "\n", ""},
        {{"--bogus", "a.cpf"}, kExitUsage, "", "velmark: unknown option '--bogus'\n"},
        {{"a.cpf"}, -1, "", ""},
        {{}, -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(JoinCommandLine(c.arguments));
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(AnswerWithoutWindow(c.arguments, out, err), c.status);
        // rfind(prefix, 0) can only match at position 0, so this is a prefix test; an empty
        // expected prefix always passes, and the empty() checks below then demand that the stream
        // got nothing.
        EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
        EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
        EXPECT_EQ(out.str().empty(), *c.out == '\0');
        EXPECT_EQ(err.str().empty(), *c.err == '\0');
    }
}

// Every status the program ends with is listed: the entry's own (the Linux
// one's without a display) in the sentence on status 2, and none where the
// entry has none.
TEST(CommandLine, HelpListsTheStatusesOfTheEntry) {
    const struct {
        const char* entry_statuses;
        const char* sentence;
    } cases[] = {
        {" or when no display can be opened",
         "2 for an unknown option or when no display can be opened.\n"},
        {"", "2 for an unknown option.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sentence);
        std::ostringstream out;
        std::ostringstream err;
        // The fourth argument is the entry's own clause, which the help text splices into the
        // sentence on status 2.
        EXPECT_EQ(AnswerWithoutWindow(Arguments{"--help"}, out, err, c.entry_statuses), 0);
        EXPECT_NE(out.str().find("Exit status"), std::string::npos);
        EXPECT_NE(out.str().find(c.sentence), std::string::npos) << out.str();
        // A system without displays reads nothing of them.
        if (*c.entry_statuses == '\0')
            EXPECT_EQ(out.str().find("display"), std::string::npos) << out.str();
    }
}

// FilesToOpen takes the raw start-up line, which may be empty or null. It makes each relative name
// absolute against the current folder, using the system separator, which also replaces the '/'
// inside "my patterns/a.cpf". It returns nothing at all once an option is present.
TEST(CommandLine, FilesToOpenAreFullPaths) {
    char folder[MAX_PATH * 4] = {};
    // A zero return means the call failed; the folder is the prefix of every expected path below.
    ASSERT_NE(GetCurrentDirectoryA(sizeof folder, folder), 0u);
    const std::string here = folder;
    EXPECT_EQ(FilesToOpen(""), Arguments{});
    EXPECT_EQ(FilesToOpen(nullptr), Arguments{});
    const Arguments relative = FilesToOpen("\"my patterns/a.cpf\" b.cpf");
    ASSERT_EQ(relative.size(), 2u);
    // The separator is read at the byte just after the folder prefix, so the path must be longer
    // than the folder.
    ASSERT_GT(relative[1].size(), here.size());
    // The system's own separator follows the folder: '/' on Linux, '\' on Windows.
    const char separator = relative[1][here.size()];
    EXPECT_TRUE(separator == '/' || separator == '\\') << relative[1];
    EXPECT_EQ(relative[0], here + separator + "my patterns" + separator + "a.cpf");
    EXPECT_EQ(relative[1], here + separator + "b.cpf");
    // A full path stays as it is.
    EXPECT_EQ(FilesToOpen(JoinCommandLine(relative).c_str()), relative);
    // The "--" lets a name that starts with a dash through as a file instead of an option.
    EXPECT_EQ(FilesToOpen("-- -dash.cpf"), Arguments{here + separator + "-dash.cpf"});
    // Options were answered before a window: none reach the editor as files.
    EXPECT_EQ(FilesToOpen("--help a.cpf"), Arguments{});
}

}  // namespace
}  // namespace velmark
