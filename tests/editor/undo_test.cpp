// Undo and redo, the unsaved-changes state, the title, the exit question,
// a save over a file changed on disk and the file shortcuts, all through
// clicks and key presses on the real dialog.
#include <QtTest/QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bytes.h"
#include "editor/document_status.h"
#include "editor/edit_history.h"
#include "editor/editing_commands.h"
#include "editor/editor_dialog.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "platform/kernel/code_pages.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using UndoTest = EditorTest;

// Every value shows in its control, so choosing rows stores no change:
// params[0] and params[1] tell each row apart, range_min each pattern.
std::vector<std::uint8_t> FixtureImage(int seed) {
    PatternFile file{};
    file.guard_percent = 40;
    for (int p = 0; p < kPatternCount; ++p) {
        for (int r = 0; r < kRowCount; ++r) {
            CommandRecord& row = file.patterns[p].rows[r];
            row.type = static_cast<std::uint8_t>((p + r + seed) % 20);
            row.params[0] = static_cast<std::int16_t>(p * kRowCount + r + seed);
            row.params[1] = static_cast<std::int16_t>(r + 1);
        }
        file.patterns[p].conditions.range_min = p + seed;
        const std::string name = "Pat" + std::to_string(p + seed);
        std::memcpy(file.names[p].text, name.c_str(), name.size());
    }
    return ImageOf(file);
}

void WriteFixture(const std::string& path, int seed) {
    const auto image = FixtureImage(seed);
    WriteBytes(path, image.data(), image.size());
}

void Load(HWND dialog, const std::string& path) {
    LoadAsUser(dialog, path);
}

void GoTo(HWND dialog, EditPlace place) {
    ClickListRow(dialog, ids::kPatternList, place.pattern);
    ClickListRow(dialog, ids::kCommandList, place.row);
}

std::string Title(HWND dialog) {
    char text[512] = {};
    GetWindowTextA(dialog, text, sizeof text);
    return text;
}

// The form and both lists stand at `place`, and the form shows its row.
void ExpectShown(HWND dialog, EditPlace place) {
    EXPECT_EQ(TheEditorState().current_pattern, place.pattern);
    EXPECT_EQ(TheEditorState().current_row, place.row);
    EXPECT_EQ(ListSelection(dialog, ids::kPatternList), place.pattern);
    EXPECT_EQ(ListSelection(dialog, ids::kCommandList), place.row);
    const CommandRecord& row = TheDocument().patterns[place.pattern].rows[place.row];
    EXPECT_EQ(ControlText(dialog, ids::kParam0), std::to_string(row.params[0]));
    EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), row.type);
    EXPECT_EQ(ControlText(dialog, ids::kRangeMin),
              std::to_string(TheDocument().patterns[place.pattern].conditions.range_min));
}

// The name and bytes of each file in the current folder.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FolderContent() {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> content;
    for (const std::string& name : FolderEntries(".")) {
        content.emplace_back(name, ReadBytes(name));
    }
    return content;
}

void Undo(HWND dialog, int from) {
    PressShortcut(dialog, from, Qt::Key_Z, Qt::ControlModifier);
}

struct ChangeCase {
    const char* name;
    EditPlace at;
    std::function<void(HWND)> prepare;  // before `at` is chosen
    std::function<void(HWND)> change;
    int undo_from;  // the control that has the keyboard for Ctrl+Z and Ctrl+Y
};

// Each kind of change, undone and redone: the document's bytes go back to
// what they were before it and forward to what it made, the clipboards and
// the exchange files stay as they are, and the form shows where it was made.
TEST_F(UndoTest, EachKindOfChangeIsUndoneAndRedoneWhereItWasMade) {
    const auto none = [](HWND) {};
    const ChangeCase cases[] = {
        {"a typed number stored by choosing another row",
         {3, 5},
         none,
         [](HWND d) {
             TypeInto(d, ids::kParam0, "1234");
             SetCheck(d, ids::kFlagEnd, true);
             ClickListRow(d, ids::kCommandList, 9);
         },
         ids::kParam0},
        {"a Type choice, stored at once",
         {3, 5},
         none,
         [](HWND d) { ChooseComboEntry(d, ids::kTypeCombo, 7); },
         ids::kCommandList},
        {"the guard percentage",
         {6, 2},
         none,
         [](HWND d) { DragTrackbar(d, ids::kGuardTrackbar, 75); },
         ids::kGuardTrackbar},
        {"a key press on the Weight trackbar after a drag of it",
         {6, 2},
         [](HWND d) {
             GoTo(d, {6, 2});
             DragTrackbar(d, ids::kWeightTrackbar, 30);
         },
         [](HWND d) { PressKey(d, ids::kWeightTrackbar, Qt::Key_Right); },
         ids::kParam0},
        {"Paste of a row",
         {8, 4},
         [](HWND d) {
             GoTo(d, {8, 1});
             ClickButton(d, ids::kCommandCopy);
         },
         [](HWND d) { ClickButton(d, ids::kCommandPaste); },
         ids::kPatternList},
        {"Paste of a pattern",
         {9, 0},
         [](HWND d) {
             ClickListRow(d, ids::kPatternList, 2);
             ClickButton(d, ids::kPatternCopy);
         },
         [](HWND d) { ClickButton(d, ids::kPatternPaste); },
         ids::kTypeCombo},
        {"PasteF of a row",
         {4, 3},
         [](HWND) {
             const CommandRecord row = RepresentableRow(5);
             WriteBytes(kCommandExchangeFile, &row, sizeof row);
         },
         [](HWND d) { ClickButton(d, ids::kCommandPasteFromFile); },
         ids::kRangeMin},
        {"PasteF of a pattern without an exchange file (zeros)",
         {5, 0},
         none,
         [](HWND d) { ClickButton(d, ids::kPatternPasteFromFile); },
         ids::kSave},
        {"Ins of a row",
         {7, 6},
         none,
         [](HWND d) { ClickButton(d, ids::kCommandInsert); },
         ids::kParam1},
        {"Ins of a pattern",
         {11, 0},
         none,
         [](HWND d) { ClickButton(d, ids::kPatternInsert); },
         ids::kFlagEnd},
        {"Del of a row",
         {12, 3},
         none,
         [](HWND d) { ClickButton(d, ids::kCommandDelete); },
         ids::kCommandList},
        {"Name",
         {13, 0},
         none,
         [](HWND d) {
             EnterInNextNameDialog("Renamed", Qt::Key_Return);
             ClickButton(d, ids::kPatternName);
         },
         ids::kPatternList},
        {"LOAD of another file, after an edit",
         {14, 2},
         [](HWND d) {
             WriteFixture("other.cpf", 7);
             // An untouched document's load would begin the history anew.
             GoTo(d, {20, 1});
             TypeInto(d, ids::kParam1, "5");
             ClickListRow(d, ids::kCommandList, 2);
         },
         [](HWND d) { Load(d, "other.cpf"); },
         ids::kParam0},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        TheEditorState() = EditorState{};
        WriteFixture(Path("fixture.cpf"), 0);
        RunEditor([&](HWND dialog) {
            Load(dialog, Path("fixture.cpf"));
            c.prepare(dialog);
            GoTo(dialog, c.at);
            const auto before = ImageOf(TheDocument());
            c.change(dialog);
            const auto after = ImageOf(TheDocument());
            ASSERT_NE(before, after) << "the change changed nothing";
            const EditorState clipboards = TheEditorState();
            const auto files = FolderContent();

            GoTo(dialog, {0, 0});  // undo brings the place back
            Undo(dialog, c.undo_from);
            EXPECT_EQ(ImageOf(TheDocument()), before);
            ExpectShown(dialog, c.at);

            GoTo(dialog, {1, 1});
            PressShortcut(dialog, c.undo_from, Qt::Key_Y, Qt::ControlModifier);
            EXPECT_EQ(ImageOf(TheDocument()), after);
            ExpectShown(dialog, c.at);

            Undo(dialog, c.undo_from);
            PressShortcut(dialog, c.undo_from, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            EXPECT_EQ(ImageOf(TheDocument()), after);

            EXPECT_TRUE(SameBytes(TheEditorState().CommandClipboard, &clipboards.CommandClipboard));
            EXPECT_TRUE(SameBytes(TheEditorState().PatternClipboard, &clipboards.PatternClipboard));
            EXPECT_EQ(FolderContent(), files);
        });
    }
}

// What is typed but not stored is stored first and is the step that Ctrl+Z
// takes back, also from the box it was typed into (whose own undo must not
// run); a new change after an undo drops the step that could be redone.
TEST_F(UndoTest, TypedButNotStoredIsTheStepThatCtrlZTakesBack) {
    WriteFixture(Path("fixture.cpf"), 0);
    RunEditor([&](HWND dialog) {
        Load(dialog, Path("fixture.cpf"));
        GoTo(dialog, {4, 2});
        const auto loaded = ImageOf(TheDocument());
        TypeInto(dialog, ids::kParam1, "77");
        EXPECT_EQ(ImageOf(TheDocument()), loaded);  // not stored yet

        Undo(dialog, ids::kParam1);
        EXPECT_EQ(ImageOf(TheDocument()), loaded);
        EXPECT_EQ(ControlText(dialog, ids::kParam1), "3");
        ExpectShown(dialog, {4, 2});

        PressShortcut(dialog, ids::kParam1, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(TheDocument().patterns[4].rows[2].params[1], 77);
        EXPECT_EQ(ControlText(dialog, ids::kParam1), "77");

        Undo(dialog, ids::kParam1);
        TypeInto(dialog, ids::kParam2, "5");
        PressShortcut(dialog, ids::kParam2, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(TheDocument().patterns[4].rows[2].params[1], 3);  // the 77 is gone for good
        EXPECT_EQ(TheDocument().patterns[4].rows[2].params[2], 5);
        Undo(dialog, ids::kParam2);
        EXPECT_EQ(ImageOf(TheDocument()), loaded);
    });
}

// What was typed and not stored is dropped by a LOAD, in every part of the
// form: the loaded file is not unsaved, even when it holds values the form
// cannot show (a flag bit without a box, a trackbar word above 100). Ctrl+Z
// takes the load back with the file's name, and puts the typed values back
// in their boxes, still unstored; Ctrl+Y loads again without storing them.
TEST_F(UndoTest, UndoingALoadBringsBackTheFileAndWhatWasTyped) {
    WriteFixture(Path("fixture.cpf"), 0);
    PatternFile odd{};
    const auto odd_start = FixtureImage(1);
    ReplaceFromBytes(odd, odd_start.data(), odd_start.size());
    odd.patterns[0].rows[0].flags |= 0x100;
    odd.patterns[0].conditions.frequency = 500;
    const auto odd_image = ImageOf(odd);
    WriteBytes(Path("odd.cpf"), odd_image.data(), odd_image.size());
    RunEditor([&](HWND dialog) {
        Load(dialog, Path("fixture.cpf"));
        const auto loaded = ImageOf(TheDocument());
        TypeInto(dialog, ids::kParam1, "9");
        TypeInto(dialog, ids::kRangeMin, "9");
        Load(dialog, Path("odd.cpf"));
        EXPECT_EQ(Title(dialog), "odd.cpf - Velmark English");
        EXPECT_EQ(ImageOf(TheDocument()), odd_image);

        Undo(dialog, ids::kPatternList);
        EXPECT_EQ(ImageOf(TheDocument()), loaded);
        EXPECT_EQ(TheEditorState().current_file_name, Path("fixture.cpf"));
        EXPECT_EQ(Title(dialog), "fixture.cpf* - Velmark English");
        EXPECT_EQ(ControlText(dialog, ids::kParam1), "9");
        EXPECT_EQ(ControlText(dialog, ids::kRangeMin), "9");

        PressShortcut(dialog, ids::kPatternList, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(ImageOf(TheDocument()), odd_image);
        EXPECT_EQ(Title(dialog), "odd.cpf - Velmark English");
        ExpectShown(dialog, {0, 0});

        // Back again, and saved: the typed values go into the file they were typed for.
        Undo(dialog, ids::kPatternList);
        PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
        auto expected = loaded;
        PatternFile typed{};
        ReplaceFromBytes(typed, expected.data(), expected.size());
        typed.patterns[0].rows[0].params[1] = 9;
        typed.patterns[0].conditions.range_min = 9;
        EXPECT_EQ(ReadBytes(Path("fixture.cpf")), ImageOf(typed));
        EXPECT_EQ(ReadBytes(Path("odd.cpf")), odd_image);
        EXPECT_EQ(Title(dialog), "fixture.cpf - Velmark English");
    });
}

// Loads in a row, the first over unsaved changes: each load's step keeps
// the bytes it replaced once (a file that had no unsaved changes is the
// image the step goes back to, and its saved bytes are taken from there
// when it comes back). Through undo and redo each file comes back with the
// bytes that count as saved: the title's star and Ctrl+S agree with them.
TEST_F(UndoTest, LoadsInARowComeBackWithTheBytesThatCountAsSaved) {
    for (int seed : {1, 2, 3}) {
        WriteFixture(Path("f" + std::to_string(seed) + ".cpf"), seed);
    }
    RunEditor([&](HWND dialog) {
        Load(dialog, Path("f1.cpf"));
        TypeInto(dialog, ids::kRangeMin, "77");
        ClickListRow(dialog, ids::kPatternList, 1);  // stores it: f1.cpf*
        const auto edited = ImageOf(TheDocument());
        Load(dialog, Path("f2.cpf"));
        Load(dialog, Path("f3.cpf"));
        // The edit, then two loads: f1's edited and saved images, f2's once.
        EXPECT_LT(TheEditHistory().ByteCount(), 3 * kPatternFileSize + kPatternFileSize / 2);

        const struct {
            bool undo;
            const char* title;
            std::vector<std::uint8_t> image;
        } moves[] = {
            {true, "f2.cpf - Velmark English", FixtureImage(2)},
            {true, "f1.cpf* - Velmark English", edited},
            {false, "f2.cpf - Velmark English", FixtureImage(2)},
            {false, "f3.cpf - Velmark English", FixtureImage(3)},
            {true, "f2.cpf - Velmark English", FixtureImage(2)},
            {true, "f1.cpf* - Velmark English", edited},
        };
        for (const auto& move : moves) {
            SCOPED_TRACE(std::string(move.undo ? "undo to " : "redo to ") + move.title);
            PressShortcut(dialog, ids::kPatternList, move.undo ? Qt::Key_Z : Qt::Key_Y,
                          Qt::ControlModifier);
            EXPECT_EQ(Title(dialog), move.title);
            EXPECT_EQ(ImageOf(TheDocument()), move.image);
        }
        // f1's saved bytes are the file's: its undone edit leaves no star.
        Undo(dialog, ids::kPatternList);
        EXPECT_EQ(Title(dialog), "f1.cpf - Velmark English");
        EXPECT_EQ(ImageOf(TheDocument()), FixtureImage(1));
        PressShortcut(dialog, ids::kPatternList, Qt::Key_Y, Qt::ControlModifier);
        PressShortcut(dialog, ids::kPatternList, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(Path("f1.cpf")), edited);
        EXPECT_EQ(Title(dialog), "f1.cpf - Velmark English");
        for (int seed : {2, 3}) {
            EXPECT_EQ(ReadBytes(Path("f" + std::to_string(seed) + ".cpf")), FixtureImage(seed));
        }
    });
}

// The history begins at a load into a document nobody has touched: Ctrl+Z
// never goes back past the file the user opened to the empty document.
TEST_F(UndoTest, UndoStopsAtTheFileOpened) {
    WriteFixture(Path("boss.cpf"), 2);
    WriteFixture(Path("next.cpf"), 5);
    RunEditor([&](HWND dialog) {
        Load(dialog, Path("boss.cpf"));
        TypeInto(dialog, ids::kRangeMin, "5");
        Undo(dialog, ids::kRangeMin);
        Undo(dialog, ids::kRangeMin);
        Undo(dialog, ids::kRangeMin);
        EXPECT_EQ(ImageOf(TheDocument()), FixtureImage(2));
        EXPECT_EQ(Title(dialog), "boss.cpf - Velmark English");

        // Loaded again with nothing done since: a new beginning.
        Load(dialog, Path("next.cpf"));
        Undo(dialog, ids::kParam0);
        EXPECT_EQ(ImageOf(TheDocument()), FixtureImage(5));
        EXPECT_EQ(Title(dialog), "next.cpf - Velmark English");
    });
}

// Insert, paste and delete show the form anew without storing it: what was
// typed goes with their step, and Ctrl+Z puts it back unstored.
TEST_F(UndoTest, UndoingARowCommandPutsBackWhatItDroppedFromTheForm) {
    const int buttons[] = {ids::kCommandInsert, ids::kCommandPaste, ids::kCommandDelete,
                           ids::kPatternInsert, ids::kPatternPaste};
    for (const int button : buttons) {
        SCOPED_TRACE(button);
        TheEditorState() = EditorState{};
        WriteFixture(Path("fixture.cpf"), 0);
        RunEditor([&](HWND dialog) {
            Load(dialog, Path("fixture.cpf"));
            GoTo(dialog, {3, 4});
            ClickButton(dialog, ids::kCommandCopy);
            ClickButton(dialog, ids::kPatternCopy);
            GoTo(dialog, {3, 6});
            const auto before = ImageOf(TheDocument());
            TypeInto(dialog, ids::kParam0, "4242");
            SetCheck(dialog, ids::kFlagEnd, true);
            ClickButton(dialog, button);

            Undo(dialog, ids::kParam1);
            EXPECT_EQ(ImageOf(TheDocument()), before);
            EXPECT_EQ(ControlText(dialog, ids::kParam0), "4242");
            EXPECT_TRUE(IsChecked(dialog, ids::kFlagEnd));
            EXPECT_EQ(Title(dialog), "fixture.cpf* - Velmark English");

            // Stored where they were typed, as before the command.
            ClickListRow(dialog, ids::kCommandList, 0);
            EXPECT_EQ(TheDocument().patterns[3].rows[6].params[0], 4242);
            EXPECT_NE(TheDocument().patterns[3].rows[6].flags & FLAG_END, 0u);
        });
    }
}

// The title is a window text, in the ANSI code page; the file's name is
// UTF-8 as the file system holds it. What the code page cannot hold shows
// as "?", never as the UTF-8 bytes read as another script.
TEST(WindowTitleTest, NamesTheFileInTheCodePageOfWindowTexts) {
    struct Case {
        const char* code_page;
        const char* path;
        bool unsaved;
        const char* title;
    };
    const Case cases[] = {
        {"1252", "/home/u/boss.cpf", false, "boss.cpf - Velmark English"},
        {"1252", "C:\\Mods\\caf\xC3\xA9.cpf", true, "caf\xE9.cpf* - Velmark English"},
        {"1251", "/home/u/\xD0\x9F/\xD0\xB1\xD0\xBE\xD0\xB9.cpf", false,
         "\xE1\xEE\xE9.cpf - Velmark English"},
        {"1252", "/home/u/\xD0\xB1\xD0\xBE\xD0\xB9 1.cpf", false, "??? 1.cpf - Velmark English"},
        {"1252", "", true, "Untitled* - Velmark English"},
        {"1252", "", false, "Velmark English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setenv("VELMARK_ANSI_CODEPAGE", c.code_page, 1);
        ResetActiveCodePage();
        EXPECT_EQ(WindowTitle(c.path, c.unsaved), c.title);
    }
    unsetenv("VELMARK_ANSI_CODEPAGE");
    ResetActiveCodePage();
}

// After each step: the title, and the exit question's text and default
// button (answered No, so the editor stays).
TEST_F(UndoTest, UnsavedChangesShowInTheTitleAndTheExitQuestion) {
    WriteFixture(Path("fixture.cpf"), 0);
    WriteFixture(Path("other.cpf"), 3);
    struct Step {
        const char* name;
        std::function<void(HWND)> act;
        const char* title;
        bool unsaved;
    };
    const Step steps[] = {
        {"at start", [](HWND) {}, "Velmark English", false},
        {"an edit before any file", [](HWND d) { TypeInto(d, ids::kRangeMax, "8"); },
         "Untitled* - Velmark English", true},
        {"loaded", [&](HWND d) { Load(d, Path("fixture.cpf")); }, "fixture.cpf - Velmark English",
         false},
        {"a number typed, not stored", [](HWND d) { TypeInto(d, ids::kRangeMin, "9"); },
         "fixture.cpf* - Velmark English", true},
        {"stored", [](HWND d) { ClickListRow(d, ids::kCommandList, 6); },
         "fixture.cpf* - Velmark English", true},
        {"undone back to the loaded bytes", [](HWND d) { Undo(d, ids::kCommandList); },
         "fixture.cpf - Velmark English", false},
        {"redone", [](HWND d) { PressShortcut(d, ids::kRangeMin, Qt::Key_Y, Qt::ControlModifier); },
         "fixture.cpf* - Velmark English", true},
        {"saved under another name",
         [&](HWND d) {
             ChooseInNextFileDialog(Path("saved.cpf"));
             PressShortcut(d, ids::kPatternList, Qt::Key_S,
                           Qt::ControlModifier | Qt::ShiftModifier);
         },
         "saved.cpf - Velmark English", false},
        {"undone after the save", [](HWND d) { Undo(d, ids::kPatternList); },
         "saved.cpf* - Velmark English", true},
        {"another file loaded over it", [&](HWND d) { Load(d, Path("other.cpf")); },
         "other.cpf - Velmark English", false},
    };
    RunEditor([&](HWND dialog) {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            step.act(dialog);
            EXPECT_EQ(Title(dialog), step.title);
            MessageBoxSeen question;
            AnswerNextMessageBox(IDNO, &question);
            ClickButton(dialog, ids::kClose);
            EXPECT_EQ(question.caption, "Quit");
            EXPECT_EQ(question.text, step.unsaved ? kUnsavedExitQuestion : kExitQuestion);
            EXPECT_EQ(question.default_button, step.unsaved ? IDNO : IDYES);
            EXPECT_EQ(question.focused_button, step.unsaved ? IDNO : IDYES);
        }
    });
}

// Enter in a number box asks; Enter again answers with the default button.
TEST_F(UndoTest, EnterEnterEndsTheEditorOnlyWithoutUnsavedChanges) {
    for (const bool edited : {true, false}) {
        SCOPED_TRACE(edited ? "with a typed value" : "without changes");
        TheEditorState() = EditorState{};
        MessageBoxSeen question;
        bool still_open = false;
        const INT_PTR result = RunEditor(
            [&](HWND dialog) {
                if (edited) {
                    TypeInto(dialog, ids::kParam0, "77");
                }
                PressEnterInNextMessageBox(&question);
                PressKey(dialog, ids::kParam0, Qt::Key_Return);  // handled by the dialog's loop
                if (!edited) {
                    return;
                }
                // Once the question has gone, the editor must still be there.
                WhenEnabled(dialog, [&, dialog] {
                    still_open = true;
                    EXPECT_EQ(ControlText(dialog, ids::kParam0), "77");  // still waiting there
                    AnswerNextMessageBox(IDYES);
                    ClickButton(dialog, ids::kClose);
                });
            },
            false);
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(question.shown);
        EXPECT_EQ(question.text, edited ? kUnsavedExitQuestion : kExitQuestion);
        EXPECT_EQ(still_open, edited);
    }
}

// A save over the file last loaded asks when another program has changed
// it since, however it changed; No leaves the file and the editor as they
// were, Yes replaces it. An unchanged file is saved without the question.
TEST_F(UndoTest, SavingOverAFileChangedOnDiskAsksFirst) {
    struct OtherProgram {
        const char* name;
        std::function<void(const std::string& path)> change;  // null: leaves it alone
    };
    const auto restore_time = [](const std::string& path, auto write) {
        const auto time = std::filesystem::last_write_time(path);
        write();
        std::filesystem::last_write_time(path, time);
    };
    const OtherProgram programs[] = {
        {"writes a shorter file",
         [](const std::string& path) {
             const auto image = FixtureImage(2);
             WriteBytes(path, image.data(), 1000);
         }},
        {"writes other bytes of the same size and puts the time back",
         [&](const std::string& path) { restore_time(path, [&] { WriteFixture(path, 9); }); }},
        {"only touches it",
         [](const std::string& path) {
             std::filesystem::last_write_time(
                 path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
         }},
        {"leaves it alone", nullptr},
    };
    for (const OtherProgram& other : programs) {
        SCOPED_TRACE(other.name);
        TheEditorState() = EditorState{};
        const std::string path = Path("shared.cpf");
        WriteFixture(path, 0);
        // Outlives the editor's run: an answer queued for a question that
        // did not come still points here.
        MessageBoxSeen asked;
        RunEditor([&](HWND dialog) {
            Load(dialog, path);
            TypeInto(dialog, ids::kParam0, "-5");
            ClickListRow(dialog, ids::kCommandList, 1);
            const auto edited = ImageOf(TheDocument());
            if (other.change) {
                other.change(path);
                const auto theirs = ReadBytes(path);
                // Ctrl+S saves to the file without a dialog, but asks first.
                AnswerNextMessageBox(IDNO, &asked);
                PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
                // Without the question the answers below would go to the
                // wrong dialogs: this row ends here, the next ones still run.
                ASSERT_TRUE(asked.shown);
                EXPECT_NE(asked.text.find(path), std::string::npos) << asked.text;
                EXPECT_EQ(asked.default_button, IDNO);
                EXPECT_EQ(ReadBytes(path), theirs);
                EXPECT_EQ(ImageOf(TheDocument()), edited);
                EXPECT_EQ(Title(dialog), "shared.cpf* - Velmark English");
            }
            ChooseInNextFileDialog(path);
            AnswerNextMessageBox(IDYES);  // the file dialog: replace it?
            if (other.change) {
                AnswerNextMessageBox(IDYES);  // and this time yes
            }
            ClickButton(dialog, ids::kSave);
            EXPECT_EQ(ReadBytes(path), edited);
            EXPECT_EQ(Title(dialog), "shared.cpf - Velmark English");
        });
    }
}

// What the editor notes of the file is taken after its own save: saving
// again, with nobody else at the file between, asks nothing.
TEST_F(UndoTest, SavingTwiceInARowAsksNothing) {
    TheEditorState() = EditorState{};
    const std::string path = Path("mine.cpf");
    WriteFixture(path, 0);
    RunEditor([&](HWND dialog) {
        Load(dialog, path);
        TypeInto(dialog, ids::kParam0, "-5");
        ClickListRow(dialog, ids::kCommandList, 1);
        PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
        TypeInto(dialog, ids::kParam0, "-6");
        ClickListRow(dialog, ids::kCommandList, 1);
        const auto edited = ImageOf(TheDocument());
        MessageBoxSeen asked;
        AnswerNextMessageBox(IDNO, &asked);
        PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
        EXPECT_FALSE(asked.shown) << asked.text;
        EXPECT_EQ(ReadBytes(path), edited);
        EXPECT_EQ(Title(dialog), "mine.cpf - Velmark English");
        if (!asked.shown) {
            // The answer still waits: a touch by another program makes the
            // next save ask, and take it.
            std::filesystem::last_write_time(
                path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
            PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
            EXPECT_TRUE(asked.shown);
        }
    });
}

// From any control: Ctrl+O opens the file dialog as LOAD does, Ctrl+S saves
// to the document's file without one, Ctrl+Shift+S asks where as SAVE does.
TEST_F(UndoTest, CtrlOLoadsCtrlSSavesToItsFileAndCtrlShiftSAsksWhere) {
    WriteFixture(Path("fixture.cpf"), 4);
    RunEditor([&](HWND dialog) {
        ChooseInNextFileDialog(Path("fixture.cpf"));
        PressShortcut(dialog, ids::kRangeMax, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(ImageOf(TheDocument()), FixtureImage(4));
        EXPECT_EQ(TheEditorState().current_file_name, Path("fixture.cpf"));

        TypeInto(dialog, ids::kParam0, "-300");
        PressShortcut(dialog, ids::kCommandList, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(TheDocument().patterns[0].rows[0].params[0], -300);
        EXPECT_EQ(ReadBytes(Path("fixture.cpf")), ImageOf(TheDocument()));
        EXPECT_EQ(Title(dialog), "fixture.cpf - Velmark English");

        TypeInto(dialog, ids::kParam0, "-301");
        ChooseInNextFileDialog(Path("copy.cpf"));
        PressShortcut(dialog, ids::kParam1, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(ReadBytes(Path("copy.cpf")), ImageOf(TheDocument()));
        EXPECT_EQ(TheDocument().patterns[0].rows[0].params[0], -301);
        EXPECT_EQ(Title(dialog), "copy.cpf - Velmark English");
    });
}

// A document never loaded or saved: Ctrl+S asks where, as SAVE does.
TEST_F(UndoTest, CtrlSWithoutAFileAsksWhere) {
    RunEditor([&](HWND dialog) {
        TypeInto(dialog, ids::kParam0, "7");
        ChooseInNextFileDialog(Path("new.cpf"));
        PressShortcut(dialog, ids::kParam0, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(ReadBytes(Path("new.cpf")), ImageOf(TheDocument()));
        EXPECT_EQ(TheDocument().patterns[0].rows[0].params[0], 7);
    });
}

}  // namespace
}  // namespace velmark::test
