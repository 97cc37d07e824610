// The recovery copy of unsaved work: the slots that tell a live editor's
// copy from one left behind, the copy written off the keystroke and at the
// end of a session, removed after a save and a clean exit, and offered at
// the next start.
#include "editor/recovery.h"

#include <QTemporaryDir>
#include <QtTest/QTest>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bytes.h"
#include "editor/editor_dialog.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

std::vector<std::byte> ImageWith(std::uint8_t fill) {
    return std::vector<std::byte>(kPatternFileSize, static_cast<std::byte>(fill));
}

class RecoveryTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        ASSERT_TRUE(state_.isValid());
        testing::UseRecoveryFolder(State(""));
    }
    void TearDown() override {
        testing::UseRecoveryFolder("");
        EditorTest::TearDown();
    }
    std::string State(const std::string& name) const {
        return state_.filePath(QString::fromStdString(name)).toStdString();
    }
    int Copies() const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(State(""))) {
            count += entry.path().extension() == ".vmr";
        }
        return count;
    }
    // As another editor that ended without saving left it in `slot`.
    void LeaveBehind(int slot, const std::string& path, const std::vector<std::byte>& image) {
        ASSERT_TRUE(ClaimRecoverySlot(slot));
        ASSERT_TRUE(WriteRecoveryCopy(path, image));
        testing::UseRecoveryFolder(State(""));  // lets the slot go, keeps the copy
        ASSERT_TRUE(std::filesystem::exists(State("recovery-" + std::to_string(slot) + ".vmr")));
    }

    QTemporaryDir state_;
};

TEST_F(RecoveryTest, ACopyLeftBehindIsFoundWholeAndALiveOneIsNot) {
    LeaveBehind(3, "/mods/boss.cpf", ImageWith(0x33));
    LeaveBehind(5, "", ImageWith(0x55));
    // Damaged: cut short, and of another kind.
    LeaveBehind(6, "/mods/cut.cpf", ImageWith(0x66));
    std::filesystem::resize_file(State("recovery-6.vmr"), 1000);
    std::ofstream(State("recovery-7.vmr")) << "not a recovery copy";

    const std::vector<RecoveredWork> found = FindLeftBehindWork();
    ASSERT_EQ(found.size(), 2u);
    std::vector<int> found_slots = {found[0].slot, found[1].slot};
    std::sort(found_slots.begin(), found_slots.end());
    EXPECT_EQ(found_slots, (std::vector<int>{3, 5}));
    for (const RecoveredWork& work : found) {
        SCOPED_TRACE(work.slot);
        EXPECT_EQ(work.path, work.slot == 3 ? "/mods/boss.cpf" : "");
        EXPECT_EQ(work.image, ImageWith(work.slot == 3 ? 0x33 : 0x55));
        EXPECT_NEAR(static_cast<double>(work.written), static_cast<double>(std::time(nullptr)),
                    60.0);
    }

    // Slot 3's editor still runs: it holds its lock.
    HANDLE live = CreateFileA(State("recovery-3.lock").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(live, INVALID_HANDLE_VALUE);
    ASSERT_EQ(FindLeftBehindWork().size(), 1u);
    EXPECT_EQ(FindLeftBehindWork()[0].slot, 5);
    DiscardLeftBehindWork(3);  // not while it runs
    EXPECT_TRUE(std::filesystem::exists(State("recovery-3.vmr")));
    CloseHandle(live);

    // A new editor takes a slot with neither a live editor nor a copy.
    ASSERT_TRUE(ClaimRecoverySlot());
    ASSERT_TRUE(WriteRecoveryCopy("/mods/mine.cpf", ImageWith(1)));
    EXPECT_TRUE(std::filesystem::exists(State("recovery-1.vmr")));
    EXPECT_EQ(FindLeftBehindWork().size(), 2u);  // its own is not left behind
    DiscardLeftBehindWork(5);
    EXPECT_FALSE(std::filesystem::exists(State("recovery-5.vmr")));
    ReleaseRecoverySlot();
    EXPECT_FALSE(std::filesystem::exists(State("recovery-1.vmr")));
}

TEST_F(RecoveryTest, TheQuestionNamesTheFileAndTheTime) {
    RecoveredWork work;
    work.path = "/home/u/Mods/boss.cpf";
    work.written = std::time(nullptr);
    char hour[8] = {};
    const std::time_t now = work.written;
    std::strftime(hour, sizeof hour, "%H:%M", std::localtime(&now));
    EXPECT_EQ(RecoveryQuestion(work), std::string("Unsaved changes to boss.cpf from ") + hour +
                                          " were recovered. Open them?");
    work.path = "C:\\Mods\\caf\xC3\xA9.cpf";
    work.written -= 3 * 24 * 3600;
    const std::string question = RecoveryQuestion(work);
    EXPECT_EQ(question.find("Unsaved changes to caf\xC3\xA9.cpf from 20"), 0u) << question;
    work.path.clear();
    EXPECT_EQ(RecoveryQuestion(work).find("Unsaved changes to a new pattern file from"), 0u);
}

// In the editor: a change is written when the timer fires, with what waits
// in the form; a save removes the copy, and so does a clean exit.
TEST_F(RecoveryTest, TheEditorKeepsItsCopyWhileWorkIsUnsaved) {
    const std::vector<std::uint8_t> zeros(kPatternFileSize, 0);
    WriteBytes(Path("boss.cpf"), zeros.data(), zeros.size());
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  LoadAsUser(dialog, Path("boss.cpf"));
                  TypeInto(dialog, ids::kParam0, "4321");
                  DispatchWaitingMessages();
                  EXPECT_EQ(Copies(), 0);  // not on the keystroke
                  SendMessageA(dialog, WM_TIMER, kRecoveryTimer, 0);
                  ASSERT_EQ(Copies(), 1);
                  testing::UseRecoveryFolder(State(""));  // as another editor sees it
                  const std::vector<RecoveredWork> found = FindLeftBehindWork();
                  ASSERT_EQ(found.size(), 1u);
                  EXPECT_EQ(found[0].path, Path("boss.cpf"));
                  PatternFile expected{};
                  expected.patterns[0].rows[0].params[0] = 4321;
                  EXPECT_TRUE(std::memcmp(found[0].image.data(), &expected, kPatternFileSize) == 0);
                  ASSERT_TRUE(ClaimRecoverySlot(found[0].slot));

                  PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
                  EXPECT_EQ(Copies(), 0);
                  TypeInto(dialog, ids::kParam0, "5");
                  SendMessageA(dialog, WM_TIMER, kRecoveryTimer, 0);
                  EXPECT_EQ(Copies(), 1);
              }),
              1);
    EXPECT_EQ(Copies(), 0);  // the exit question answered Yes
}

// The end of the session writes the copy at once, and keeps it.
TEST_F(RecoveryTest, TheEndOfASessionWritesTheCopyAtOnce) {
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  TypeInto(dialog, ids::kRangeMin, "77");
                  SendMessageA(dialog, WM_QUERYENDSESSION, 0, ENDSESSION_CLOSEAPP);
                  EXPECT_EQ(Copies(), 1);
                  SendMessageA(dialog, WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
                  EXPECT_EQ(Copies(), 1);
                  testing::UseRecoveryFolder(State(""));  // the process ends here
              }),
              1);
    const std::vector<RecoveredWork> found = FindLeftBehindWork();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, "");
    PatternFile* recovered = new PatternFile{};
    std::memcpy(recovered, found[0].image.data(), kPatternFileSize);
    EXPECT_EQ(recovered->patterns[0].conditions.range_min, 77);
    delete recovered;
}

// At start: Yes opens the work unsaved over the untouched file (Ctrl+Z
// shows the file); No forgets it.
TEST_F(RecoveryTest, TheNextStartOffersTheWork) {
    PatternFile* on_disk = new PatternFile{};
    on_disk->patterns[2].rows[1].params[0] = 11;
    WriteBytes(Path("boss.cpf"), on_disk, sizeof *on_disk);
    const std::vector<std::uint8_t> disk_bytes = ReadBytes(Path("boss.cpf"));
    PatternFile* worked = new PatternFile(*on_disk);
    worked->patterns[2].rows[1].params[0] = 22;
    std::vector<std::byte> worked_image(kPatternFileSize);
    std::memcpy(worked_image.data(), worked, kPatternFileSize);
    delete worked;
    delete on_disk;

    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        TheEditorState() = EditorState{};
        LeaveBehind(4, Path("boss.cpf"), worked_image);
        MessageBoxSeen offer;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      // The offer comes once the editor is up.
                      AnswerNextMessageBox(answer, &offer);
                      DispatchWaitingMessages();
                      char title[256] = {};
                      GetWindowTextA(dialog, title, sizeof title);
                      if (answer == IDYES) {
                          EXPECT_TRUE(std::memcmp(&TheDocument(), worked_image.data(),
                                                  kPatternFileSize) == 0);
                          EXPECT_STREQ(title, "boss.cpf* - Velmark English");
                          PressShortcut(dialog, ids::kParam1, Qt::Key_Z, Qt::ControlModifier);
                          EXPECT_EQ(ImageOf(TheDocument()), disk_bytes);
                      } else {
                          EXPECT_STREQ(title, "Velmark English");
                      }
                  }),
                  1);
        EXPECT_TRUE(offer.shown);
        EXPECT_NE(offer.text.find("Unsaved changes to boss.cpf from "), std::string::npos)
            << offer.text;
        EXPECT_EQ(ReadBytes(Path("boss.cpf")), disk_bytes);
        EXPECT_EQ(Copies(), 0);
    }
}

}  // namespace
}  // namespace velmark::test
