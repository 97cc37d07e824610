// Files named on the command line: one opens as a confirmed LOAD of it
// would, a bad one says why and leaves the editor empty, several are
// refused with a message.
#include <filesystem>

#include "bytes.h"
#include "editor/editor_dialog.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using OpenAtStartTest = EditorTest;

// The document an empty editor shows: every one of the kPatternFileSize bytes zero, the value the
// failing cases compare TheDocument() against.
std::vector<std::uint8_t> ZeroImage() {
    return std::vector<std::uint8_t>(kPatternFileSize, 0);
}

// Dispatches what the queue holds, such as what the dialog posted itself
// while it was created.
void DrainQueue() {
    // PeekMessageA with PM_REMOVE never waits, so the loop ends as soon as the queue is empty
    // rather than blocking for new input.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

TEST_F(OpenAtStartTest, OneFileOpensAsAConfirmedLoadOfIt) {
    PatternFile file{};
    FillRandom(file, 7);
    std::strcpy(file.names[0].text, "Opening");
    file.patterns[0].rows[0] = RepresentableRow(8);
    file.guard_percent = 42;
    WriteBytes(Path("start.cpf"), &file, sizeof file);
    // Taken from the struct before the editor runs, so the check below compares the loaded
    // document with exactly the bytes written to disk.
    const auto expected = ImageOf(file);

    // The paths are handed over before RunEditor creates the dialog, which picks them up during
    // its own start.
    OpenAtStart({Path("start.cpf")});
    EXPECT_EQ(
        RunEditor([&](HWND dialog) {
            // The load lands after creation, so the test pumps until a file name is set; an ASSERT
            // failing here only leaves this lambda.
            ASSERT_TRUE(PumpUntil([] { return !TheEditorState().current_file_name.empty(); }));
            EXPECT_EQ(ImageOf(TheDocument()), expected);
            EXPECT_EQ(std::string(TheEditorState().current_file_name), Path("start.cpf"));
            // The lists and the form show the new document.
            EXPECT_NE(ListRowText(dialog, ids::kPatternList, 0).find("Opening"), std::string::npos)
                << ListRowText(dialog, ids::kPatternList, 0);
            EXPECT_EQ(ControlText(dialog, ids::kGuardValue), "42");
            // After a load the command list selects its first row, index 0.
            EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);
            EXPECT_EQ(OfferedSavePath(dialog), Path("start.cpf"));
        }),
        1);

    // The files are taken once: the next editor starts empty.
    TheEditorState() = EditorState{};
    EXPECT_EQ(RunEditor([&](HWND) {
                  // Without dispatching first, an open still posted from the previous run could
                  // land after the checks and be missed.
                  DrainQueue();
                  EXPECT_EQ(ImageOf(TheDocument()), ZeroImage());
                  EXPECT_EQ(std::string(TheEditorState().current_file_name), "");
              }),
              1);
}

TEST_F(OpenAtStartTest, AFileThatCannotBeLoadedSaysWhyAndTheEditorStartsEmpty) {
    // One byte past kPatternFileSize, so the file exists and reads but is too long to be a pattern
    // file.
    std::vector<char> too_long(kPatternFileSize + 1, 1);
    WriteBytes(Path("long.cpf"), too_long.data(), too_long.size());
    // A directory that merely ends in .cpf, so the extension alone cannot tell it from a file.
    std::filesystem::create_directory(Path("folder.cpf"));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {Path("missing.cpf"), "cannot find the file"},
        {Path("long.cpf"), "longer than a pattern file"},
        {Path("folder.cpf"), "This is a folder, not a file"},
        {Path(std::string(300, 'x') + ".cpf"), "The filename or extension is too long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Each case starts from a fresh state so a name or document left by the previous case
        // cannot pass the emptiness checks.
        TheEditorState() = EditorState{};
        OpenAtStart({c.path});
        MessageBoxSeen seen;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      // Registered before pumping, so the modal box is closed with OK and its
                      // owner, caption and text are recorded in seen.
                      AnswerNextMessageBox(IDOK, &seen);
                      ASSERT_TRUE(PumpUntil([&] { return seen.shown; }));
                      EXPECT_EQ(seen.owner, dialog);
                      EXPECT_EQ(seen.caption, "Velmark English");
                      EXPECT_NE(seen.text.find("could not be loaded"), std::string::npos)
                          << seen.text;
                      EXPECT_NE(seen.text.find(c.path), std::string::npos) << seen.text;
                      EXPECT_NE(seen.text.find(c.reason), std::string::npos) << seen.text;
                      EXPECT_EQ(ImageOf(TheDocument()), ZeroImage());
                      EXPECT_EQ(std::string(TheEditorState().current_file_name), "");
                  }),
                  1);
    }
}

// Both files are valid and alike; the refusal comes from their count alone, and neither is loaded.
TEST_F(OpenAtStartTest, SeveralFilesAreRefusedWithAMessage) {
    PatternFile file{};
    file.guard_percent = 9;
    WriteBytes(Path("a.cpf"), &file, sizeof file);
    WriteBytes(Path("b.cpf"), &file, sizeof file);
    OpenAtStart({Path("a.cpf"), Path("b.cpf")});
    MessageBoxSeen seen;
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  AnswerNextMessageBox(IDOK, &seen);
                  ASSERT_TRUE(PumpUntil([&] { return seen.shown; }));
                  EXPECT_EQ(seen.owner, dialog);
                  EXPECT_NE(seen.text.find("one pattern file at a time"), std::string::npos)
                      << seen.text;
                  EXPECT_EQ(ImageOf(TheDocument()), ZeroImage());
                  EXPECT_EQ(TheEditorState().current_file_name, "");
              }),
              1);
}

}  // namespace
}  // namespace velmark::test
