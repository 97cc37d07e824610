// Not a test of its own: the steps of a user's session, applied to the real
// editor dialog of this build, for the end-to-end test of the Windows
// build (tests/e2e/windows/same_bytes_test.sh), which does the same steps
// to velmark.exe under Wine and compares the files the two save. It runs
// only when that test starts it, with
//   VELMARK_REPLAY_OPEN   the pattern file the editor opens at start
//   VELMARK_REPLAY_STEPS  the steps, separated by ';', controls by number:
//                         pattern N | row N (click the list's first row,
//                         Home, then Down N times), type ID TEXT,
//                         choose ID INDEX, click ID, name TEXT
//   VELMARK_REPLAY_SAVE   where SAVE writes the file after the last step
#include <QtTest/QTest>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_dialog.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) {
        if (part.find_first_not_of(' ') != std::string::npos)
            parts.push_back(part.substr(part.find_first_not_of(' ')));
    }
    return parts;
}

// As a user walks a list from its top with the keyboard: each row on the
// way is selected in turn.
void WalkList(HWND dialog, int list, int steps) {
    ClickListRow(dialog, list, 0);
    PressKey(dialog, list, Qt::Key_Home);
    for (int i = 0; i < steps; ++i)
        PressKey(dialog, list, Qt::Key_Down);
}

void ApplyStep(HWND dialog, const std::string& step) {
    SCOPED_TRACE(step);
    std::istringstream words(step);
    std::string verb;
    words >> verb;
    std::string rest;
    std::getline(words >> std::ws, rest);
    std::istringstream args(rest);
    int id = 0;
    if (verb == "pattern" || verb == "row") {
        int steps = 0;
        ASSERT_TRUE(args >> steps);
        WalkList(dialog, verb == "pattern" ? ids::kPatternList : ids::kCommandList, steps);
    } else if (verb == "type") {
        std::string text;
        ASSERT_TRUE(args >> id >> text);
        TypeInto(dialog, id, text);
    } else if (verb == "choose") {
        int index = 0;
        ASSERT_TRUE(args >> id >> index);
        ChooseComboEntry(dialog, id, index);
    } else if (verb == "click") {
        ASSERT_TRUE(args >> id);
        ClickButton(dialog, id);
    } else if (verb == "name") {
        EnterInNextNameDialog(rest, Qt::Key_Return);
        ClickButton(dialog, ids::kPatternName);
    } else {
        FAIL() << "unknown step";
    }
}

class ReplayPeer : public EditorTest {
  protected:
    void SetUp() override {
        if (*Variable("VELMARK_REPLAY_SAVE") == '\0')
            GTEST_SKIP() << "started by tests/e2e/windows/same_bytes_test.sh";
        EditorTest::SetUp();
    }
};

TEST_F(ReplayPeer, AppliesTheStepsAndSaves) {
    const std::string save = Variable("VELMARK_REPLAY_SAVE");
    OpenAtStart({Variable("VELMARK_REPLAY_OPEN")});
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ASSERT_TRUE(PumpUntil([] { return TheEditorState().current_file_name[0]; }))
                      << "the file to open at start was not loaded";
                  for (const std::string& step : Split(Variable("VELMARK_REPLAY_STEPS"), ';')) {
                      ApplyStep(dialog, step);
                      if (HasFatalFailure())
                          return;
                  }
                  ChooseInNextFileDialog(save);
                  ClickButton(dialog, ids::kSave);
                  ASSERT_TRUE(PumpUntil([&] { return FileExists(save); })) << save;
              }),
              1);
}

}  // namespace
}  // namespace velmark::test
