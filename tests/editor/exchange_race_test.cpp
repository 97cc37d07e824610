// Two editors in one folder copy and paste rows and patterns through the
// exchange files as fast as they can. Whatever the timing, a paste must read
// a whole copy that one of them wrote, or nothing (the clipboard keeps its
// own copy); never part of one copy over another.
//
// A small file is seldom caught half read, so both editors read every file
// in two parts with a pause between them: were a copy let in while a paste
// reads, the paste would take the first part of one copy and the rest of
// another.
//
// The second editor is this test program again, started with a filter that
// runs only the peer test, in the same folder.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bytes.h"
#include "editor/editing_commands.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

extern char** environ;

namespace velmark::test {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kPeerFolderVariable[] = "VELMARK_RACE_PEER_FOLDER";
constexpr char kPeerReady[] = "peer-ready";
constexpr char kPeerFigures[] = "peer-figures";
constexpr int kRounds = 3000;
constexpr auto kRaceTime = std::chrono::seconds(12);

// Every copy carries who made it and when in the parameters the form does
// not show, and the rest of it follows from those two numbers, so a paste
// that mixes two copies cannot pass for one.
struct Stamp {
    int editor = 0;
    int round = 0;
};

void PutStamp(CommandRecord& row, Stamp stamp) {
    row.params[5] = static_cast<std::int16_t>(stamp.editor);
    row.params[6] = static_cast<std::int16_t>(stamp.round & 0xFFFF);
    row.params[7] = static_cast<std::int16_t>(stamp.round >> 16);
}

Stamp StampOf(const CommandRecord& row) {
    return {row.params[5], static_cast<std::uint16_t>(row.params[6]) | (row.params[7] << 16)};
}

unsigned Seed(Stamp stamp, int part) {
    return static_cast<unsigned>(stamp.editor) * 1000003u +
           static_cast<unsigned>(stamp.round) * 97u + static_cast<unsigned>(part);
}

CommandRecord StampedRow(Stamp stamp) {
    CommandRecord row = RepresentableRow(Seed(stamp, 0));
    PutStamp(row, stamp);
    return row;
}

// Rows the form can show, and conditions of zeros but for the words the
// form leaves alone.
Pattern StampedPattern(Stamp stamp) {
    Pattern pattern{};
    for (int r = 0; r < kRowCount; ++r) {
        pattern.rows[r] = RepresentableRow(Seed(stamp, r + 1));
        PutStamp(pattern.rows[r], stamp);
    }
    pattern.conditions.reserved_15 = stamp.editor;
    pattern.conditions.reserved_22[0] = stamp.round;
    pattern.conditions.reserved_26[6] = static_cast<std::int32_t>(Seed(stamp, 99));
    return pattern;
}

struct Figures {
    int rounds = 0;
    int rows_from_peer = 0;
    int patterns_from_peer = 0;
};

// Whether `pasted` is a whole copy made by this editor or its peer, no
// later than either has reached.
template <typename Record>
bool IsWholeCopy(const Record& pasted, Stamp stamp, int me, int peer, int round,
                 Record (*make)(Stamp)) {
    if ((stamp.editor != me && stamp.editor != peer) || stamp.round < 1 || stamp.round > kRounds ||
        (stamp.editor == me && stamp.round > round)) {
        return false;
    }
    const Record expected = make(stamp);
    return SameBytes(pasted, &expected);
}

// Runs rounds of copy-to-file and paste-from-file of a row and a pattern
// until both are done or time is up.
Figures Race(HWND dialog, int me, int peer) {
    Figures figures;
    PatternFile& doc = TheDocument();
    const EditorState& state = TheEditorState();
    const Clock::time_point deadline = Clock::now() + kRaceTime;
    for (int round = 1; round <= kRounds && Clock::now() < deadline; ++round) {
        const Stamp mine{me, round};

        CurrentRow(doc, state) = StampedRow(mine);
        ShowCommandInForm(dialog);
        CopyCommandToFile(dialog);
        PasteCommandFromFile(dialog);
        const CommandRecord& row = CurrentRow(doc, state);
        if (!IsWholeCopy(row, StampOf(row), me, peer, round, &StampedRow)) {
            ADD_FAILURE() << "editor " << me << " round " << round << " pasted a row stamped "
                          << StampOf(row).editor << "/" << StampOf(row).round
                          << " that is not a whole copy";
            return figures;
        }
        figures.rows_from_peer += StampOf(row).editor == peer;

        CurrentPattern(doc, state) = StampedPattern(mine);
        ShowConditionsInForm(dialog);
        ShowCommandInForm(dialog);
        CopyPatternToFile(dialog);
        PastePatternFromFile(dialog);
        const Pattern& pattern = CurrentPattern(doc, state);
        const Stamp got = StampOf(pattern.rows[0]);
        if (!IsWholeCopy(pattern, got, me, peer, round, &StampedPattern)) {
            ADD_FAILURE() << "editor " << me << " round " << round << " pasted a pattern stamped "
                          << got.editor << "/" << got.round << " that is not a whole copy";
            return figures;
        }
        figures.patterns_from_peer += got.editor == peer;
        figures.rounds = round;
    }
    return figures;
}

std::string Describe(const char* who, const Figures& figures) {
    return std::string(who) + ": " + std::to_string(figures.rounds) + " rounds, " +
           std::to_string(figures.rows_from_peer) + " rows and " +
           std::to_string(figures.patterns_from_peer) + " patterns from the other editor";
}

constexpr unsigned kReadPauseMs = 1;

// Both editors read in two parts.
class ExchangeRaceTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        testing::SplitEachRead(kReadPauseMs);
    }
    void TearDown() override {
        testing::SplitEachRead(0);
        EditorTest::TearDown();
    }
};

TEST_F(ExchangeRaceTest, TwoEditorsPasteWholeCopiesOrNothing) {
    const std::string folder = Path("");
    const std::string variable = std::string(kPeerFolderVariable) + "=" + folder;
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    char filter[] = "--gtest_filter=ExchangeRacePeer.*";
    char self[] = "/proc/self/exe";
    char* argv[] = {self, filter, nullptr};
    pid_t peer = 0;
    ASSERT_EQ(posix_spawn(&peer, self, nullptr, nullptr, argv, env.data()), 0);

    Figures figures;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  // Start together: the peer says when its editor is up.
                  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(15);
                  while (!FileExists(kPeerReady) && Clock::now() < give_up)
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  ASSERT_TRUE(FileExists(kPeerReady)) << "the second editor did not start";
                  figures = Race(dialog, 1, 2);
              }),
              1);

    int status = 0;
    ASSERT_EQ(waitpid(peer, &status, 0), peer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the second editor failed or crashed (status " << status << ")";
    std::ifstream peer_figures(kPeerFigures);
    std::string peer_line;
    std::getline(peer_figures, peer_line);
    std::printf("%s\n%s\n", Describe("first editor", figures).c_str(), peer_line.c_str());
    // The two did run into each other: some pastes took the other's copy.
    EXPECT_GT(figures.rows_from_peer + figures.patterns_from_peer, 0);
}

// The second editor of the race: runs only when the first one starts it,
// in the first one's folder.
class ExchangeRacePeer : public ExchangeRaceTest {
  protected:
    void SetUp() override {
        if (std::getenv(kPeerFolderVariable) == nullptr)
            GTEST_SKIP() << "started by TwoEditorsPasteWholeCopiesOrNothing";
        ExchangeRaceTest::SetUp();
        ASSERT_TRUE(SetCurrentDirectoryA(std::getenv(kPeerFolderVariable)));
    }
};

TEST_F(ExchangeRacePeer, RacesTheFirstEditor) {
    Figures figures;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  WriteBytes(kPeerReady, "", 0);
                  figures = Race(dialog, 2, 1);
              }),
              1);
    std::ofstream(kPeerFigures) << Describe("second editor", figures) << "\n";
}

}  // namespace
}  // namespace velmark::test
