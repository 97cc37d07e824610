// The real cpftool binary: exit statuses, messages, and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <sstream>

#include "cpftool_binary.h"
#include "cpftool_fixtures.h"
#include "tools/cpftool/check.h"
#include "tools/cpftool/commands.h"
#include "tools/cpftool/diff.h"
#include "tools/cpftool/show.h"

namespace velmark::cpftool {
#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ under AddressSanitizer and Clang reports it through
// __has_feature, so both branches set the same flag; InputsPastTheirLargestSizeAreRefused reads it
// to pick its memory limit.
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
// Clang without AddressSanitizer lands here; a compiler with neither macro falls to the last
// branch and also reads false.
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

namespace {

TEST_F(CpftoolBinary, DumpThenBuildGivesTheSameBytes) {
    const std::string original = ImageText(*RandomImage(11));
    WriteFile(WorkFile("in.cpf"), original);

    // The same dump is made twice, into a file and onto standard output, so the next check proves
    // both paths write identical text.
    EXPECT_EQ(Run("dump in.cpf -o in.json").status, kExitOk);
    const RunResult to_stdout = Run("dump in.cpf");
    EXPECT_EQ(to_stdout.status, kExitOk);
    EXPECT_EQ(to_stdout.out, ReadFile(WorkFile("in.json")));

    const RunResult built = Run("build in.json -o out.cpf");
    EXPECT_EQ(built.status, kExitOk) << built.err;
    // EXPECT_TRUE with == keeps gtest from printing two 193388-byte binary strings when the images
    // differ.
    EXPECT_TRUE(ReadFile(WorkFile("out.cpf")) == original);
    // The exact set of names proves no temporary or stray file was left beside the outputs.
    EXPECT_EQ(FilesIn(work_), (std::set<std::string>{"in.cpf", "in.json", "out.cpf"}));
}

TEST_F(CpftoolBinary, NamesAreTextInTheEnvironmentsCodePage) {
    auto file = ZeroImage();
    SetName(*file, 0, "\x82\xA0", 2);  // U+3042 in code page 932
    WriteFile(WorkFile("in.cpf"), ImageText(*file));

    // Run's second argument is shell text placed before the command, so this sets the code page
    // for that one run only.
    const std::string japanese = "VELMARK_ANSI_CODEPAGE=932 ";
    const RunResult dump = Run("dump in.cpf -o in.json", japanese);
    EXPECT_EQ(dump.status, kExitOk) << dump.err;
    const std::string json = ReadFile(WorkFile("in.json"));
    // The two bytes come back as one decoded character in the name field, and no name_bytes field
    // is written because the name decoded.
    EXPECT_NE(json.find("\"name\": \"\u3042\""), std::string::npos);
    EXPECT_EQ(json.find("name_bytes"), std::string::npos);

    EXPECT_EQ(Run("build in.json -o out.cpf", japanese).status, kExitOk);
    // Building under the same code page encodes the character back to the same two bytes, so the
    // rebuilt image equals the original.
    EXPECT_TRUE(ReadFile(WorkFile("out.cpf")) == ImageText(*file));
}

TEST_F(CpftoolBinary, RefusedJsonLeavesNoOutputFile) {
    // Each case edits this clean dump with a single find-and-replace, so exactly one fault is
    // present per case.
    const std::string good = DumpText(*ZeroImage());
    struct Case {
        const char* what;
        std::string find;
        std::string replace;
        std::string message;  // file, line and path
    };
    const Case cases[] = {
        {"unknown field", "\"extra_value\": 0", "\"extra_valu\": 0",
         "bad.json:9: patterns[0].rows[0].extra_valu: unknown field"},
        {"value out of its width", "\"guard_percent\": 0", "\"guard_percent\": 4294967296",
         "bad.json:3: guard_percent: expected an integer from 0 to 4294967295"},
        {"name too long", "\"name\": \"\"", "\"name\": \"" + std::string(40, 'x') + "\"",
         "bad.json:7: patterns[0].name: the name of pattern 0, \"" + std::string(40, 'x') +
             "\", is 40 bytes"},
        {"code name not in its table", "\"Do Nothing\"", "\"Nothing\"",
         "bad.json:9: patterns[0].rows[0].type: \"Nothing\" is not in the Type table"},
        {"malformed", "\"guard_percent\": 0,", "\"guard_percent\": 0",
         "bad.json:4: malformed JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = good;
        // The find text must occur in the dump: std::string::find would give npos and replace
        // would then throw std::out_of_range.
        text.replace(text.find(c.find), c.find.size(), c.replace);
        WriteFile(WorkFile("bad.json"), text);

        const RunResult run = Run("build bad.json -o out.cpf");
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_NE(run.err.find("cpftool: " + c.message), std::string::npos) << run.err;
        // Only the input may remain: a refused build creates neither out.cpf nor any temporary.
        EXPECT_EQ(FilesIn(work_), std::set<std::string>{"bad.json"});
    }
}

// An output that is a link or no regular file is filled, never replaced by a
// new file: `-o /dev/stdout` run as root once turned that link into a file.
TEST_F(CpftoolBinary, OutputThroughALinkOrIntoAPipeKeepsWhatThePathIs) {
    const std::string original = ImageText(*RandomImage(13));
    WriteFile(WorkFile("in.cpf"), original);
    // The dump on standard output is the reference that both the linked file and the pipe must
    // receive unchanged.
    const std::string dump = Run("dump in.cpf").out;
    ASSERT_FALSE(dump.empty());

    std::filesystem::create_directory(WorkFile("real"));
    WriteFile(WorkFile("real/out.json"), "old content");
    // The link is relative, so it resolves inside the work folder to the file holding "old
    // content".
    std::filesystem::create_symlink("real/out.json", WorkFile("link.json"));
    EXPECT_EQ(Run("dump in.cpf -o link.json").status, kExitOk);
    // The path must still be a link after the dump, its target now holding the dump, which shows
    // the target was filled in place.
    EXPECT_TRUE(std::filesystem::is_symlink(WorkFile("link.json")));
    EXPECT_TRUE(ReadFile(WorkFile("real/out.json")) == dump);

    // A FIFO has no size and no regular file behind it; replacing it by a new file would turn it
    // into a regular file, which the checks after the run detect.
    ASSERT_EQ(::mkfifo(WorkFile("pipe").c_str(), 0600), 0);
    // A second name for the pipe lets a reader that still waits for a writer
    // go, even after the first name has been replaced.
    const std::string spare = captures_ / "pipe";
    // The spare name lives in captures_, outside work_, so it never shows in FilesIn and still
    // reaches the same pipe if the work name is replaced.
    ASSERT_EQ(::link(WorkFile("pipe").c_str(), spare.c_str()), 0);
    // Opening the pipe waits for the writer; reading ends when cpftool closes it.
    auto read = std::async(std::launch::async, [&] { return ReadFile(WorkFile("pipe")); });
    EXPECT_EQ(Run("dump in.cpf -o pipe").status, kExitOk);
    // If cpftool never wrote, opening the spare name for writing without blocking and closing it
    // at once gives the blocked reader an end of file, so read.get() returns instead of hanging
    // the test.
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "nothing was written into the pipe";
        ::close(::open(spare.c_str(), O_WRONLY | O_NONBLOCK));
    }
    EXPECT_TRUE(read.get() == dump);
    // The name must still be a FIFO after the run; an output written through a temporary and
    // renamed would have made it a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(WorkFile("pipe")));
    EXPECT_EQ(FilesIn(work_), (std::set<std::string>{"in.cpf", "real", "link.json", "pipe"}));
}

TEST_F(CpftoolBinary, FailedBuildKeepsTheOldFileAndNoTemporary) {
    WriteFile(WorkFile("in.json"), DumpText(*RandomImage(12)));
    // The existing output holds known text so the checks after the failed build can tell whether
    // it was touched.
    WriteFile(WorkFile("out.cpf"), "old content");

    // A file size limit stands in for a full disk; the signal it raises is
    // ignored so that the write fails with an error instead.
    const RunResult run = Run("build in.json -o out.cpf", "trap '' XFSZ; ulimit -f 8; ");
    // The image is larger than the file size limit set before the command, so the write fails with
    // an error while the old file must stay whole.
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("cpftool: cannot write out.cpf"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(WorkFile("out.cpf")), "old content");
    // Only the two original names remain, so the partial temporary was removed after the failed
    // write.
    EXPECT_EQ(FilesIn(work_), (std::set<std::string>{"in.json", "out.cpf"}));

    // A refused JSON leaves an existing file as it was, too.
    WriteFile(WorkFile("in.json"), "{");
    EXPECT_EQ(Run("build in.json -o out.cpf").status, kExitFailure);
    EXPECT_EQ(ReadFile(WorkFile("out.cpf")), "old content");
}

TEST_F(CpftoolBinary, DumpAndDiffRefuseAFileOfTheWrongSize) {
    // 1000 zero bytes are refused for their size alone, before any content is looked at.
    WriteFile(WorkFile("short.cpf"), std::string(1000, '\0'));
    WriteFile(WorkFile("good.cpf"), ImageText(*ZeroImage()));

    const RunResult dump = Run("dump short.cpf -o short.json");
    EXPECT_EQ(dump.status, kExitFailure);
    EXPECT_EQ(dump.err, "cpftool: short.cpf: 1000 bytes; a pattern file has 193388\n");
    // A refused dump creates no short.json.
    EXPECT_EQ(FilesIn(work_), (std::set<std::string>{"short.cpf", "good.cpf"}));

    const RunResult diff = Run("diff good.cpf short.cpf");
    EXPECT_EQ(diff.status, kExitFailure);
    // diff names the file of the wrong size, not the good one, in the same words as dump.
    EXPECT_EQ(diff.err, "cpftool: short.cpf: 1000 bytes; a pattern file has 193388\n");
}

TEST_F(CpftoolBinary, DiffAndCheckExitLikeDiff) {
    auto file = ZeroImage();
    WriteFile(WorkFile("a.cpf"), ImageText(*file));
    // Both changes are in the same row, and the expected diff lists type before params[2], the
    // order of the row's fields, whatever order they were set in.
    file->patterns[12].rows[3].params[2] = 7;
    file->patterns[12].rows[3].type = 25;
    WriteFile(WorkFile("b.cpf"), ImageText(*file));
    WriteFile(WorkFile("short.cpf"), std::string(3, '\0'));

    struct Case {
        std::string args;
        int status;
        std::string out;
    };
    // kExitOk means equal or clean, kExitFound means differences or findings, and kExitFailure
    // means an input could not be used, with nothing on standard output.
    const Case cases[] = {
        {"diff a.cpf a.cpf", kExitOk, ""},
        {"diff a.cpf b.cpf", kExitFound,
         "pattern 12 row 3 type: 0 \"Do Nothing\" -> 25\npattern 12 row 3 params[2]: 0 -> 7\n"},
        {"diff a.cpf missing.cpf", kExitFailure, ""},
        {"check a.cpf", kExitOk, ""},
        {"check b.cpf", kExitFound,
         "pattern 12 row 3 type: 25 is not in the Type table (0 to 19)\n"},
        {"check short.cpf", kExitFailure, ""},
        {"check missing.cpf", kExitFailure, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        // Each failure must name its cause: the missing file that cannot be opened or the short
        // file's exact size.
        if (c.status == kExitFailure) {
            const bool named =
                run.err.find("cannot open missing.cpf") != std::string::npos ||
                run.err == "cpftool: short.cpf: 3 bytes; a pattern file has 193388\n";
            EXPECT_TRUE(named) << run.err;
        }
    }
}

TEST_F(CpftoolBinary, HelpForTheToolAndEachCommand) {
    // '/?' is quoted for the shell, which would otherwise expand it as a pattern matching
    // one-character names in the root folder.
    for (const std::string args : {"--help", "dump --help", "build --help", "diff --help",
                                   "check --help", "merge --help", "'/?'", "dump '/?'"}) {
        SCOPED_TRACE(args);
        const RunResult run = Run(args);
        EXPECT_EQ(run.status, kExitOk);
        EXPECT_NE(run.out.find("Usage: cpftool"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Exit status: 0 "), std::string::npos) << run.out;
    }
    // The slash-question form gives the very same text as --help, both for the tool and for a
    // command.
    EXPECT_EQ(Run("'/?'").out, Run("--help").out);
    EXPECT_EQ(Run("dump '/?'").out, Run("dump --help").out);
    // After "--" it is a file's name again.
    const RunResult named = Run("check -- '/?'");
    // After "--" the argument is a name, and no file of that name exists, so the command fails to
    // open it.
    EXPECT_EQ(named.status, kExitFailure);
    EXPECT_NE(named.err.find("cannot open /?"), std::string::npos) << named.err;
    // Where the code page comes from on this system.
    EXPECT_NE(Run("--help").out.find("else the locale (LC_ALL, LC_CTYPE, LANG), else 1252."),
              std::string::npos);
    const RunResult version = Run("--version");
    EXPECT_EQ(version.status, kExitOk);
    // VELMARK_TEST_VERSION is joined to the literal at compile time, so the expected line is one
    // string.
    EXPECT_EQ(version.out, "cpftool " VELMARK_TEST_VERSION "\n");
    // No command at all is a usage failure, not help.
    EXPECT_EQ(Run("").status, kExitFailure);
    // build needs -o; without it the command fails.
    EXPECT_EQ(Run("build in.json").status, kExitFailure);  // no -o
}

// The input itself as the output, under any name, needs --force: a slip of
// the keyboard would otherwise replace the file being read.
TEST_F(CpftoolBinary, WritingOverAnInputTakesForce) {
    const std::string original = ImageText(*RandomImage(31));
    WriteFile(WorkFile("a.cpf"), original);
    // The symbolic link and the hard link name the same file as a.cpf, so the check must compare
    // files, not spelled names.
    std::filesystem::create_symlink("a.cpf", WorkFile("link.cpf"));
    ASSERT_EQ(::link(WorkFile("a.cpf").c_str(), WorkFile("hard.cpf").c_str()), 0);
    ASSERT_EQ(Run("dump a.cpf -o a.json").status, kExitOk);
    ASSERT_EQ(Run("dump a.cpf --pattern 4 -o p.json").status, kExitOk);
    const std::string json = ReadFile(WorkFile("a.json"));

    struct Case {
        std::string args;
        std::string input;  // named in the message
    };
    // link.cpf in the third case resolves to a.cpf, and hard.cpf shares its inode, so input and
    // output are the same file under two different names.
    const Case cases[] = {
        {"dump a.cpf -o a.cpf", "a.cpf"},
        {"dump a.cpf -o ./link.cpf", "a.cpf"},
        {"dump link.cpf -o hard.cpf", "link.cpf"},
        {"build a.json -o a.json", "a.json"},
        {"build p.json --into a.cpf --pattern 2 -o hard.cpf", "a.cpf"},
        {"build - -o a.json <a.json", "standard input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_NE(run.err.find("is the input file " + c.input + "; give --force"),
                  std::string::npos)
            << run.err;
        // Every refused case leaves both a.cpf and a.json byte for byte as they were.
        EXPECT_TRUE(ReadFile(WorkFile("a.cpf")) == original);
        EXPECT_EQ(ReadFile(WorkFile("a.json")), json);
    }

    // Standard output appended to the input is the input too.
    const std::string appended =
        "cd '" + work_.path().string() + "' && '" CPFTOOL_BINARY "' dump a.cpf >>a.cpf 2>/dev/null";
    const int raw = std::system(appended.c_str());
    // std::system returns a wait status; a run killed by a signal maps to -1, which never equals
    // kExitFailure.
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, kExitFailure);
    EXPECT_TRUE(ReadFile(WorkFile("a.cpf")) == original);

    // Every command that prints refuses standard output redirected onto one
    // of its inputs; a merge may replace ours by name, not base or theirs.
    WriteFile(WorkFile("b.cpf"), ImageText(*RandomImage(32)));
    WriteFile(WorkFile("c.cpf"), ImageText(*RandomImage(33)));
    const std::string others = ReadFile(WorkFile("b.cpf")) + ReadFile(WorkFile("c.cpf"));
    // Merge takes base, ours and theirs in that order: a.cpf as ours printed to a.cpf, as base or
    // theirs named by -o, or through a link is refused in each case.
    const Case redirected[] = {
        {"check a.cpf >>a.cpf", "a.cpf"},
        {"diff b.cpf a.cpf >>a.cpf", "a.cpf"},
        {"diff - b.cpf <a.cpf >>a.cpf", "standard input"},
        {"merge b.cpf a.cpf c.cpf -o - >>a.cpf", "a.cpf"},
        {"merge a.cpf b.cpf c.cpf -o out.cpf >>a.cpf", "a.cpf"},
        {"merge a.cpf b.cpf c.cpf -o a.cpf", "a.cpf"},
        {"merge b.cpf c.cpf a.cpf -o ./link.cpf", "a.cpf"},
        {"dump - <a.cpf >>hard.cpf", "standard input"},
    };
    for (const auto& c : redirected) {
        SCOPED_TRACE(c.args);
        const std::string command = "cd '" + work_.path().string() + "' && '" CPFTOOL_BINARY "' " +
                                    c.args + " 2>'" + captures_ / "err" + "'";
        const int raw = std::system(command.c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, kExitFailure);
        const std::string err = ReadFile(captures_ / "err");
        EXPECT_NE(err.find(" is the input file " + c.input + "; give --force"), std::string::npos)
            << err;
        EXPECT_TRUE(ReadFile(WorkFile("a.cpf")) == original);
        EXPECT_TRUE(ReadFile(WorkFile("b.cpf")) + ReadFile(WorkFile("c.cpf")) == others);
        // No case creates out.cpf, including the merge whose -o named it while standard output was
        // redirected onto an input.
        EXPECT_FALSE(std::filesystem::exists(WorkFile("out.cpf")));
    }
    const std::string check_forced = "cd '" + work_.path().string() +
                                     "' && '" CPFTOOL_BINARY
                                     "' check b.cpf --force >>b.cpf 2>/dev/null";
    // With --force, check appends its findings onto the file it read; a random image has findings,
    // so the status is kExitFound.
    const int check_raw = std::system(check_forced.c_str());
    EXPECT_EQ(WIFEXITED(check_raw) ? WEXITSTATUS(check_raw) : -1, kExitFound);
    // The appended findings make b.cpf longer than a pattern file, proving the output really went
    // onto the input.
    EXPECT_GT(ReadFile(WorkFile("b.cpf")).size(), kPatternFileSize);

    // --force lets the build read a.cpf and replace it by name with pattern 4 from p.json put into
    // slot 2.
    const RunResult forced = Run("build p.json --into a.cpf --pattern 2 -o a.cpf --force");
    EXPECT_EQ(forced.status, kExitOk) << forced.err;
    // The same seed gives the same random image, so the expected file is a.cpf with slot 2's
    // pattern and name copied from slot 4.
    auto expected = RandomImage(31);
    expected->patterns[2] = expected->patterns[4];
    expected->names[2] = expected->names[4];
    EXPECT_TRUE(ReadFile(WorkFile("a.cpf")) == ImageText(*expected));
}

// Endless, huge and sparse inputs are refused after reading at most one byte
// more than the largest valid input, never read until memory runs out.
TEST_F(CpftoolBinary, InputsPastTheirLargestSizeAreRefused) {
    // truncate fails while the file does not exist, which shows the name is free before it is
    // created.
    ASSERT_EQ(::truncate(WorkFile("sparse.cpf").c_str(), 0), -1);  // not there yet
    WriteFile(WorkFile("sparse.cpf"), "");
    // The file is extended to 3 << 30 = 3221225472 bytes without writing data, the exact size the
    // messages report.
    ASSERT_EQ(::truncate(WorkFile("sparse.cpf").c_str(), off_t{3} << 30), 0);
    // One byte over the size of a pattern file, the smallest size refused.
    WriteFile(WorkFile("big.cpf"), std::string(kPatternFileSize + 1, '\0'));
    // A memory limit far below what reading these whole would take. Under
    // AddressSanitizer, whose shadow memory needs more address space than
    // any such limit allows, the sanitizer's own limit stands in.
    const std::string limited =
        kUnderAddressSanitizer
            ? "export ASAN_OPTIONS=\"${ASAN_OPTIONS:-}:hard_rss_limit_mb=1000\"; "
            : "ulimit -v 1000000; ";
    struct Case {
        std::string args;
        std::string message;
    };
    // /dev/zero and a pipe have no size to stat, so their messages say "more than" the limit;
    // regular files report their stat size; 67108864 is 64 MiB, the largest JSON that build reads.
    const Case cases[] = {
        {"dump /dev/zero",
         "cpftool: /dev/zero: more than 193388 bytes; a pattern file has 193388\n"},
        {"check sparse.cpf", "cpftool: sparse.cpf: 3221225472 bytes; a pattern file has 193388\n"},
        {"diff big.cpf big.cpf", "cpftool: big.cpf: 193389 bytes; a pattern file has 193388\n"},
        {"dump - </dev/zero",
         "cpftool: standard input: more than 193388 bytes; a pattern file has 193388\n"},
        {"build /dev/zero -o out.cpf",
         "cpftool: /dev/zero: more than 67108864 bytes; no pattern file's JSON is that large\n"},
        {"build sparse.cpf -o out.cpf",
         "cpftool: sparse.cpf: 3221225472 bytes; no pattern file's JSON is that large\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(c.args, limited);
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_EQ(run.err, c.message);
    }
    // No refused build leaves an output file.
    EXPECT_FALSE(std::filesystem::exists(WorkFile("out.cpf")));
}

// "-" is standard input or output wherever a file is named.
TEST_F(CpftoolBinary, DashIsStandardInputOrOutput) {
    const std::string original = ImageText(*RandomImage(41));
    WriteFile(WorkFile("a.cpf"), original);
    const std::string json = Run("dump a.cpf").out;
    ASSERT_FALSE(json.empty());

    // A dash for input reads standard input, and -o - writes standard output; both give the same
    // dump as the named file.
    EXPECT_EQ(Run("dump - <a.cpf").out, json);
    EXPECT_EQ(Run("dump a.cpf -o -").out, json);
    // The shell pipes one cpftool into another, so the round trip runs entirely through standard
    // input and output.
    const RunResult built = Run("dump - <a.cpf | '" CPFTOOL_BINARY "' build - -o -");
    EXPECT_EQ(built.status, kExitOk) << built.err;
    EXPECT_TRUE(built.out == original);
    EXPECT_EQ(Run("diff - a.cpf <a.cpf").status, kExitOk);
    // A random image has findings, so kExitFound also proves the whole image arrived through
    // standard input.
    EXPECT_EQ(Run("check - <a.cpf").status, kExitFound);  // random bytes: findings

    // Two dashes would need standard input read twice, so diff refuses them.
    const RunResult twice = Run("diff - - <a.cpf");
    EXPECT_EQ(twice.status, kExitFailure);
    EXPECT_NE(twice.err.find("only one input can be standard input"), std::string::npos);
    // No case with a dash for a file created any file in the work folder.
    EXPECT_EQ(FilesIn(work_), std::set<std::string>{"a.cpf"});
}

// An empty name is no file (an unset variable in a script), never standard
// input or output.
TEST_F(CpftoolBinary, AnEmptyNameIsRefused) {
    WriteFile(WorkFile("a.cpf"), ImageText(*RandomImage(42)));
    ASSERT_EQ(Run("dump a.cpf -o a.json").status, kExitOk);
    // Each quoted '' gives cpftool an empty argument where a name belongs, for input, output and
    // --into alike.
    for (const char* args : {"dump a.cpf -o ''", "dump ''", "build a.json -o ''",
                             "build a.json --into '' --pattern 1 -o b.cpf", "diff a.cpf ''",
                             "check ''", "merge a.cpf a.cpf a.cpf -o ''"}) {
        SCOPED_TRACE(args);
        const RunResult run = Run(args);
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("an empty file name names no file"), std::string::npos) << run.err;
    }
    // Only the files from before the loop remain; no refused case wrote anything.
    EXPECT_EQ(FilesIn(work_), (std::set<std::string>{"a.cpf", "a.json"}));
}

// A named pipe (what a shell's <(...) gives) is read as it comes; a folder
// is named as what it is.
TEST_F(CpftoolBinary, PipesAreReadAndFoldersNamed) {
    const std::string original = ImageText(*RandomImage(43));
    WriteFile(WorkFile("a.cpf"), original);
    const std::string json = Run("dump a.cpf").out;
    // A FIFO reports no size, so the image can only be read as it arrives.
    ASSERT_EQ(::mkfifo(WorkFile("pipe").c_str(), 0600), 0);
    for (const char* args : {"dump pipe", "diff pipe a.cpf"}) {
        SCOPED_TRACE(args);
        // The writer is there before cpftool opens the pipe, as with <(...);
        // the pipe holds less than the file, so the writes end only once
        // cpftool has the pipe open and reads.
        const int writer = ::open(WorkFile("pipe").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        auto run = std::async(std::launch::async, [&] { return Run(args); });
        EXPECT_EQ(::write(writer, original.data(), original.size()),
                  static_cast<ssize_t>(original.size()));
        ::close(writer);
        const RunResult result = run.get();
        EXPECT_EQ(result.status, kExitOk) << result.err;
        // diff of the piped image against the same file shows no difference, so only the dump's
        // output is compared.
        if (std::string(args) == "dump pipe")
            EXPECT_TRUE(result.out == json);
    }

    std::filesystem::create_directory(WorkFile("folder.cpf"));
    const RunResult folder = Run("check folder.cpf");
    EXPECT_EQ(folder.status, kExitFailure);
    // A folder is refused at open with its own message, not with a size or read error.
    EXPECT_EQ(folder.err, "cpftool: cannot open folder.cpf: it is a folder, not a file\n");
}

// How modders share a pattern: dump one, put it into another file elsewhere.
TEST_F(CpftoolBinary, OnePatternMovesBetweenFiles) {
    auto source = ZeroImage();
    SetName(*source, 5, "Rush", 4);
    // Nonzero type and weight in slot 5 make the moved pattern differ from the zero one it must
    // carry.
    source->patterns[5].rows[0].type = 17;
    source->patterns[5].conditions.weight = 40;
    WriteFile(WorkFile("source.cpf"), ImageText(*source));
    const auto target = RandomImage(51);
    WriteFile(WorkFile("target.cpf"), ImageText(*target));

    ASSERT_EQ(Run("dump source.cpf --pattern 5 -o rush.json").status, kExitOk);
    const std::string json = ReadFile(WorkFile("rush.json"));
    // A one-pattern dump has no "patterns" array, only that pattern's fields and its name.
    EXPECT_EQ(json.find("\"patterns\""), std::string::npos);
    EXPECT_NE(json.find("\"name\": \"Rush\""), std::string::npos);
    const RunResult put = Run("build rush.json --into target.cpf --pattern 9 -o out.cpf");
    ASSERT_EQ(put.status, kExitOk) << put.err;

    // The expected file is the target with slot 9 replaced by the source's slot 5, pattern and
    // name; every other slot stays as in the target.
    auto expected = std::make_unique<PatternFile>(*target);
    expected->patterns[9] = source->patterns[5];
    expected->names[9] = source->names[5];
    EXPECT_TRUE(ReadFile(WorkFile("out.cpf")) == ImageText(*expected));

    struct Case {
        std::string args;
        std::string message;
    };
    // Each case is refused before writing: a slot out of range, --into without --pattern, a
    // one-pattern dump built on its own, and JSON given as the --into image.
    const Case cases[] = {
        {"dump source.cpf --pattern 100", "--pattern: Value 100 not in range"},
        {"build rush.json --into target.cpf -o x.cpf", "--into requires --pattern"},
        {"build rush.json -o x.cpf", "holds one pattern; put it into a pattern file with --into"},
        {"build rush.json --into rush.json --pattern 1 -o x.cpf",
         "bytes; a pattern file has 193388 (this looks like JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // None of the refused cases creates x.cpf.
    EXPECT_FALSE(std::filesystem::exists(WorkFile("x.cpf")));
}

// A dump says which code page its names are in: built under another
// locale, it gives the same bytes; a name the code page cannot hold is
// refused by pattern, character and code page.
TEST_F(CpftoolBinary, TheDumpsCodePageGoesWithIt) {
    auto file = ZeroImage();
    // The name is 6 bytes long, split into two literals so that "5" is not read as more hex digits
    // of \xB1.
    SetName(*file, 3,
            "10\xB0 \xB1"
            "5",
            6);  // "10°" and "±5" in 1252
    WriteFile(WorkFile("a.cpf"), ImageText(*file));
    // With the variable unset and LANG=C, the code page falls back to 1252, and the dump records
    // it.
    ASSERT_EQ(Run("dump a.cpf -o a.json", "unset VELMARK_ANSI_CODEPAGE; export LANG=C; ").status,
              kExitOk);
    for (const char* lang : {"ja_JP.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(lang);
        const RunResult run =
            Run("build a.json -o b.cpf", std::string("unset VELMARK_ANSI_CODEPAGE; "
                                                     "export LC_ALL=") +
                                             lang + "; ");
        // Under Japanese and Russian locales the build still encodes the names with the code page
        // stored in the dump, so the bytes come out unchanged.
        EXPECT_EQ(run.status, kExitOk) << run.err;
        EXPECT_TRUE(ReadFile(WorkFile("b.cpf")) == ImageText(*file));
    }

    std::string text = ReadFile(WorkFile("a.json"));
    // Replacing "10°" with U+3042 puts a character into the name that code page 1252 cannot
    // encode.
    text.replace(text.find("10\u00b0"), std::string("10\u00b0").size(), "\u3042");
    WriteFile(WorkFile("c.json"), text);
    const RunResult refused = Run("build c.json -o c.cpf", "export LANG=ja_JP.UTF-8; ");
    EXPECT_EQ(refused.status, kExitFailure);
    // The message names the pattern, the whole name, the character with its code point and the
    // code page taken from the dump, not from the locale.
    EXPECT_NE(refused.err.find("the name of pattern 3, \"\u3042 \u00b15\", holds the character "
                               "\"\u3042\" (U+3042), which code page 1252 cannot store"),
              std::string::npos)
        << refused.err;

    // A prefix, an unlisted number, a leading zero and an empty value are all refused, each with
    // the list of accepted code pages.
    for (const char* forced : {"cp932", "99999", "0932", ""}) {
        SCOPED_TRACE(forced);
        const RunResult run = Run("dump a.cpf -o d.json",
                                  std::string("export VELMARK_ANSI_CODEPAGE='") + forced + "'; ");
        EXPECT_EQ(run.status, kExitFailure);
        EXPECT_NE(run.err.find("use one of 874, 932, 936, 949, 950, 1250, 1251, 1252"),
                  std::string::npos)
            << run.err;
    }
    // No refused run leaves c.cpf or d.json.
    EXPECT_FALSE(std::filesystem::exists(WorkFile("c.cpf")));
    EXPECT_FALSE(std::filesystem::exists(WorkFile("d.json")));
}

TEST_F(CpftoolBinary, CommandsAreListedWhereAUserLooks) {
    const RunResult help = Run("help");
    EXPECT_EQ(help.status, kExitOk);
    // help lists at least the four basic commands by name.
    for (const char* command : {"dump", "build", "diff", "check"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;

    const RunResult unknown = Run("frobnicate a.cpf");
    EXPECT_EQ(unknown.status, kExitFailure);
    // An unknown command is answered with every command's name, in the order given in the message.
    EXPECT_NE(unknown.err.find("unknown command \"frobnicate\"; the commands are dump, build, "
                               "diff, check, merge, set, find, show, git-setup, help"),
              std::string::npos)
        << unknown.err;

    EXPECT_NE(Run("dump --help").out.find("docs/json-format.md"), std::string::npos);

    // A JSON file given to check by mistake is refused, with a hint.
    WriteFile(WorkFile("a.json"), DumpText(*ZeroImage()));
    const RunResult check = Run("check a.json");
    EXPECT_EQ(check.status, kExitFailure);
    // check refuses a JSON file by its size, reporting the same byte count as the file it was
    // given.
    EXPECT_NE(check.err.find("a.json: " + std::to_string(ReadFile(WorkFile("a.json")).size()) +
                             " bytes; a pattern file has 193388"),
              std::string::npos)
        << check.err;
    // A JSON text far below the image size still gets the hint, so the hint comes from the
    // content, not only from the size.
    WriteFile(WorkFile("small.json"), "{\"code_page\": 1252}\n");
    EXPECT_NE(Run("check small.json").err.find("this looks like JSON"), std::string::npos);
}

// check over several files: each finding after its file's name, a summary
// line, and the files after one that cannot be read still checked.
TEST_F(CpftoolBinary, CheckOfManyFilesNamesEachAndSums) {
    auto bad = ZeroImage();
    bad->patterns[3].rows[5].type = 200;
    // The weight is set after the row type, yet its finding comes first: findings are listed by
    // pattern, not by order of change.
    bad->patterns[1].conditions.weight = 150;
    WriteFile(WorkFile("bad.cpf"), ImageText(*bad));
    WriteFile(WorkFile("clean.cpf"), ImageText(*ZeroImage()));
    const std::string findings =
        "bad.cpf: pattern 1 conditions weight: 150 is outside 0 to 100\n"
        "bad.cpf: pattern 3 row 5 type: 200 is not in the Type table (0 to 19)\n";
    struct Case {
        const char* args;
        int status;
        std::string out;
    };
    // With several files each finding is prefixed with its file, the summary counts files with
    // findings, and a file that cannot be read makes the status kExitFailure even when others have
    // findings.
    const Case cases[] = {
        {"check clean.cpf bad.cpf", kExitFound, findings + "2 finding(s) in 1 of 2 files\n"},
        {"check clean.cpf clean.cpf", kExitOk, "0 finding(s) in 0 of 2 files\n"},
        {"check missing.cpf bad.cpf clean.cpf", kExitFailure,
         findings + "2 finding(s) in 1 of 3 files; 1 could not be read\n"},
        // One file reads as it always did: no name, no summary.
        {"check bad.cpf", kExitFound,
         "pattern 1 conditions weight: 150 is outside 0 to 100\n"
         "pattern 3 row 5 type: 200 is not in the Type table (0 to 19)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const RunResult run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    const RunResult json = Run("check --json clean.cpf bad.cpf missing.cpf");
    EXPECT_EQ(json.status, kExitFailure);
    // Parsing with exceptions turned off returns a discarded value on bad text, so is_object fails
    // the assertion instead of throwing.
    const Json report = Json::parse(json.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << json.out;
    EXPECT_EQ(report["summary"],
              Json({{"files", 3}, {"with_findings", 1}, {"findings", 2}, {"unreadable", 1}}));
    EXPECT_EQ(report["files"][0], Json({{"file", "clean.cpf"}, {"findings", Json::array()}}));
    // In JSON a finding carries its path in the dump's notation, the same path the JSON messages
    // use.
    EXPECT_EQ(report["files"][1]["findings"][1]["path"], "patterns[3].rows[5].type");
    EXPECT_EQ(report["files"][2]["file"], "missing.cpf");
    // An unreadable file still gets an entry, with the reason under "trouble" in place of
    // findings.
    EXPECT_NE(report["files"][2]["trouble"].get<std::string>().find("cannot open missing.cpf"),
              std::string::npos);

    const RunResult diff = Run("diff --json clean.cpf bad.cpf");
    EXPECT_EQ(diff.status, kExitFound);
    // Two changed fields give two entries in "changes", the same count as the text diff gives.
    EXPECT_EQ(Json::parse(diff.out, nullptr, false)["changes"].size(), 2u) << diff.out;
    const RunResult same = Run("diff --json clean.cpf clean.cpf");
    EXPECT_EQ(same.status, kExitOk);
    // Equal files give an empty changes array in exactly this form.
    EXPECT_EQ(same.out, "{\"changes\": []}\n");
}

// The commands --help lists, as a user finds them.
std::vector<std::string> ListedCommands(const std::string& help) {
    std::vector<std::string> names;
    // The text from "Subcommands:" on is read; if that heading were absent, find would give npos
    // and substr would throw std::out_of_range.
    std::istringstream lines(help.substr(help.find("Subcommands:")));
    std::string line;
    // The heading line itself is skipped.
    std::getline(lines, line);
    // Listing stops at the first line not indented by two spaces, so the text after the list is
    // not read.
    while (std::getline(lines, line) && line.starts_with("  "))
        names.push_back(line.substr(2, line.find(' ', 2) - 2));
    return names;
}

std::string Lines(const std::vector<std::string>& lines) {
    // Every line, the last included, ends in a newline, matching how the tool prints findings and
    // changes.
    std::string text;
    for (const auto& line : lines)
        text += line + '\n';
    return text;
}

// Every command --help lists runs, and runs as itself: one whose runner were
// missing, or that fell through to another command's, fails here. A command
// added to the program without a case here fails too.
TEST_F(CpftoolBinary, EveryListedCommandRunsAsItself) {
    const auto a = RandomImage(3);
    const auto b = RandomImage(4);
    WriteFile(WorkFile("a.cpf"), ImageText(*a));
    WriteFile(WorkFile("b.cpf"), ImageText(*b));
    // set edits its file in place, so it gets its own copy of a instead of a.cpf, which dump and
    // diff read.
    WriteFile(WorkFile("s.cpf"), ImageText(*a));
    // A zero image has type 0, "Do Nothing", in every row, so find matches at the row it is asked
    // about.
    WriteFile(WorkFile("z.cpf"), ImageText(*ZeroImage()));
    WriteFile(WorkFile("b.json"), DumpText(*b));
    struct Case {
        std::string args;
        int status;
        std::function<void(const RunResult&)> expect;
    };
    // The map is keyed by command name; each case holds its arguments, expected status and a check
    // of what the run printed or wrote.
    const std::map<std::string, Case> cases = {
        {"dump",
         {"dump a.cpf", kExitOk, [&](const RunResult& run) { EXPECT_EQ(run.out, DumpText(*a)); }}},
        {"build",
         {"build b.json -o built.cpf", kExitOk,
          [&](const RunResult&) {
              EXPECT_TRUE(ReadFile(WorkFile("built.cpf")) == ImageText(*b));
          }}},
        {"diff",
         {"diff a.cpf b.cpf", kExitFound,
          [&](const RunResult& run) { EXPECT_EQ(run.out, Lines(DiffImages(*a, *b, 1252))); }}},
        {"check",
         {"check a.cpf", kExitFound,
          [&](const RunResult& run) { EXPECT_EQ(run.out, Lines(CheckImage(*a))); }}},
        {"merge",
         {"merge a.cpf a.cpf b.cpf -o merged.cpf", kExitOk,
          [&](const RunResult&) {
              EXPECT_TRUE(ReadFile(WorkFile("merged.cpf")) == ImageText(*b));
          }}},
        {"set",
         {"set 'patterns[0].rows[0].type=Throw' s.cpf", kExitOk,
          [&](const RunResult&) {
              auto edited = std::make_unique<PatternFile>(*a);
              // A zero image would not show the change, so the edit is compared against the random
              // image with that one row type set.
              edited->patterns[0].rows[0].type = 17;  // Throw
              EXPECT_TRUE(ReadFile(WorkFile("s.cpf")) == ImageText(*edited));
          }}},
        {"find",
         {"find 'patterns[3].rows[5].type=Do Nothing' z.cpf", kExitFound,
          [&](const RunResult& run) {
              EXPECT_EQ(run.out, "z.cpf: patterns[3].rows[5]: type=\"Do Nothing\"\n");
          }}},
        {"show",
         {"show a.cpf", kExitOk,
          [&](const RunResult& run) { EXPECT_EQ(run.out, ShowText(*a, 1252)); }}},
        // The work folder is in no repository: git-setup says so, and
        // touches no configuration of the one running the test.
        {"git-setup",
         {"git-setup", kExitFailure,
          [&](const RunResult& run) {
              EXPECT_NE(run.err.find("not in a git repository"), std::string::npos) << run.err;
          }}},
        {"help",
         {"help", kExitOk, [&](const RunResult& run) { EXPECT_EQ(run.out, Run("--help").out); }}},
    };
    const std::vector<std::string> listed = ListedCommands(Run("--help").out);
    // Equal sizes, together with each listed name finding its case, mean that listed commands and
    // cases match one to one.
    EXPECT_EQ(listed.size(), cases.size());
    for (const std::string& name : listed) {
        SCOPED_TRACE(name);
        const auto found = cases.find(name);
        // ASSERT stops the loop at the first listed command without a case.
        ASSERT_NE(found, cases.end()) << "no case for a listed command";
        const RunResult run = Run(found->second.args);
        EXPECT_EQ(run.status, found->second.status) << run.err;
        // The status is checked first, then the command's own expectation on the same run.
        found->second.expect(run);
    }
}

}  // namespace
}  // namespace velmark::cpftool
