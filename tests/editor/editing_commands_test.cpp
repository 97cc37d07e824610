// The twelve editing commands, each started by its button on the real
// editor dialog.
#include "editor/editing_commands.h"

#include <sys/stat.h>

#include <QtTest/QTest>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "bytes.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using EditingCommandsTest = EditorTest;

Pattern& PatternAt(int index) {
    return TheDocument().patterns[index];
}

// Copy first stores the form into the selected pattern and then copies it. That is why the
// clipboard holds the typed 55 and 99 and still matches pattern 3 byte for byte.
TEST_F(EditingCommandsTest, CopyPatternStoresTheFormAndPasteCarriesNoName) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  std::strcpy(TheDocument().names[3].text, "Three");
                  std::strcpy(TheDocument().names[7].text, "Seven");
                  // Row 1's type is set here so that its list label after the paste ("01 : Jump
                  // Fwd") shows pattern 3's rows landed in pattern 7.
                  PatternAt(3).rows[1].type = 5;
                  ClickListRow(dialog, ids::kPatternList, 3);
                  // These values sit only in the form until a command stores them.
                  TypeInto(dialog, ids::kRangeMin, "55");
                  TypeInto(dialog, ids::kParam0, "99");
                  ClickButton(dialog, ids::kPatternCopy);
                  EXPECT_EQ(TheEditorState().PatternClipboard.conditions.range_min, 55);
                  EXPECT_EQ(TheEditorState().PatternClipboard.rows[0].params[0], 99);
                  EXPECT_TRUE(SameBytes(TheEditorState().PatternClipboard, &PatternAt(3)));

                  // Row 4 is selected before pasting so that the paste's return to row 0 can be
                  // seen.
                  ClickListRow(dialog, ids::kPatternList, 7);
                  ClickListRow(dialog, ids::kCommandList, 4);
                  ClickButton(dialog, ids::kPatternPaste);
                  EXPECT_TRUE(SameBytes(PatternAt(7), &PatternAt(3)));
                  // Names are kept apart from patterns, so a pattern paste leaves both slots'
                  // names as they were.
                  EXPECT_STREQ(TheDocument().names[3].text, "Three");
                  EXPECT_STREQ(TheDocument().names[7].text, "Seven");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 1), "01 : Jump Fwd");
                  // After the paste, row 0 is current and selected, and the form shows the pasted
                  // conditions and row 0 (55 and 99).
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);
                  EXPECT_EQ(TheEditorState().current_row, 0);
                  EXPECT_EQ(ControlText(dialog, ids::kRangeMin), "55");
                  EXPECT_EQ(ControlText(dialog, ids::kParam0), "99");
                  EXPECT_EQ(TheEditorState().current_pattern, 7);
              }),
              1);
}

// Copy and paste of one row between rows of the same pattern.
TEST_F(EditingCommandsTest, PasteCommandLeavesRowZeroCurrentAndShown) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  PatternAt(1).rows[4] = RepresentableRow(1);
                  // Row 0's first parameter is 11, so the form reading "11" after the paste proves
                  // that row 0 is shown, not row 9.
                  PatternAt(1).rows[0].params[0] = 11;
                  ClickListRow(dialog, ids::kPatternList, 1);
                  ClickListRow(dialog, ids::kCommandList, 4);
                  // The typed -5 reaches the clipboard only because the copy stores the form into
                  // row 4 first.
                  TypeInto(dialog, ids::kParam4, "-5");
                  ClickButton(dialog, ids::kCommandCopy);
                  EXPECT_EQ(TheEditorState().CommandClipboard.params[4], -5);
                  EXPECT_TRUE(SameBytes(TheEditorState().CommandClipboard, &PatternAt(1).rows[4]));

                  ClickListRow(dialog, ids::kCommandList, 9);
                  ClickButton(dialog, ids::kCommandPaste);
                  // Row 9 becomes a byte-for-byte copy of row 4.
                  EXPECT_TRUE(SameBytes(PatternAt(1).rows[9], &PatternAt(1).rows[4]));
                  // Although the paste went into row 9, the current row and the list selection go
                  // back to 0.
                  EXPECT_EQ(TheEditorState().current_row, 0);
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);
                  EXPECT_EQ(ControlText(dialog, ids::kParam0), "11");
              }),
              1);
}

// Both exchange files start at 3000 bytes, longer than either record. A copy that wrote over their
// start would leave a tail behind.
TEST_F(EditingCommandsTest, CopyToFileReplacesAnExchangeFileWhole) {
    const std::vector<std::uint8_t> longer(3000, 0xEE);
    WriteBytes(kCommandExchangeFile, longer.data(), longer.size());
    WriteBytes(kPatternExchangeFile, longer.data(), longer.size());
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  // Pattern 2 gets random bytes, then fixed values in rows 0 and 6 and in two
                  // conditions.
                  FillRandom(PatternAt(2), 2);
                  PatternAt(2).rows[0] = RepresentableRow(3);
                  PatternAt(2).rows[6] = RepresentableRow(4);
                  PatternAt(2).conditions.frequency = 10;
                  PatternAt(2).conditions.weight = 20;
                  ClickListRow(dialog, ids::kPatternList, 2);
                  ClickListRow(dialog, ids::kCommandList, 6);
                  TypeInto(dialog, ids::kParam1, "321");
                  ClickButton(dialog, ids::kCommandCopyToFile);
                  const auto row_file = ReadBytes(kCommandExchangeFile);
                  // The file is exactly 44 bytes, so the 3000-byte file was replaced whole, not
                  // overwritten at its start.
                  ASSERT_EQ(row_file.size(), 44u);
                  EXPECT_EQ(PatternAt(2).rows[6].params[1], 321);
                  EXPECT_TRUE(SameBytes(PatternAt(2).rows[6], row_file.data()));

                  // The typed 8 is likewise stored into pattern 2 before the pattern is written.
                  TypeInto(dialog, ids::kAtComLevel, "8");
                  ClickButton(dialog, ids::kPatternCopyToFile);
                  const auto pattern_file = ReadBytes(kPatternExchangeFile);
                  // Again the file shrinks from 3000 bytes, this time to 1892.
                  ASSERT_EQ(pattern_file.size(), 1892u);
                  EXPECT_EQ(PatternAt(2).conditions.at_com_level, 8);
                  EXPECT_TRUE(SameBytes(PatternAt(2), pattern_file.data()));
                  // Copying a pattern to the file also fills the pattern clipboard with the same
                  // bytes.
                  EXPECT_TRUE(SameBytes(TheEditorState().PatternClipboard, pattern_file.data()));
              }),
              1);
}

// A copy that cannot be written to its exchange file says so, and leaves
// the file as it was: another editor's paste gets the last whole copy.
TEST_F(EditingCommandsTest, CopyToFileThatCannotWriteSaysSoAndKeepsTheFile) {
    // Each case names the exchange file, the button that writes it and the headline the error box
    // must contain.
    struct Case {
        const char* name;
        const char* file;
        int button;
        const char* headline;
    };
    const Case cases[] = {
        {"a row", kCommandExchangeFile, ids::kCommandCopyToFile,
         "The row could not be written to its exchange file."},
        {"a pattern", kPatternExchangeFile, ids::kPatternCopyToFile,
         "The pattern could not be written to its exchange file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These 44 bytes of 0x11 stand for the last whole copy, which must survive.
        const std::vector<std::uint8_t> earlier(44, 0x11);
        WriteBytes(c.file, earlier.data(), earlier.size());
        // No write bit: refused for every user, root included.
        ASSERT_EQ(chmod(c.file, 0444), 0);
        // MessageBoxSeen records whether a box appeared and what text it showed.
        MessageBoxSeen seen;
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      FillRandom(PatternAt(0), 9);
                      // The error box is answered with OK so that its modal loop ends and the
                      // click returns.
                      AnswerNextMessageBox(IDOK, &seen);
                      ClickButton(dialog, c.button);
                  }),
                  1);
        EXPECT_TRUE(seen.shown);
        // The message must give both the headline and the file's path.
        EXPECT_NE(seen.text.find(c.headline), std::string::npos) << seen.text;
        EXPECT_NE(seen.text.find(c.file), std::string::npos) << seen.text;
        // The file is still byte-identical to its earlier 44 bytes; nothing was truncated.
        EXPECT_EQ(ReadBytes(c.file), earlier);
        // The write bit is restored so that the next case's WriteBytes can replace the file.
        chmod(c.file, 0644);
    }
}

// An exchange file of another size: a short one replaces only the leading
// bytes of the clipboard, a long one fills it and its excess is ignored.
TEST_F(EditingCommandsTest, PasteFromACommandFileOfAnotherSize) {
    // 10 bytes is shorter than a row record and 100 is longer; the same ten leading bytes are used
    // for both.
    for (const std::size_t length : {std::size_t{10}, std::size_t{100}}) {
        SCOPED_TRACE(length);
        std::vector<std::uint8_t> bytes(length, 0x5A);
        const std::uint8_t head[10] = {17, 0xA1, 1, 0, 2, 0, 3, 0, 4, 0};
        std::copy(std::begin(head), std::end(head), bytes.begin());
        WriteBytes(kCommandExchangeFile, bytes.data(), bytes.size());
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      PatternAt(0).rows[3] = RepresentableRow(5);
                      ClickListRow(dialog, ids::kCommandList, 3);
                      // Copying row 3 loads the clipboard with known content. For the 10-byte
                      // file, the bytes after the tenth must still come from it.
                      ClickButton(dialog, ids::kCommandCopy);
                      CommandRecord expected = TheEditorState().CommandClipboard;
                      // The expected row is the clipboard with its first min(length, record size)
                      // bytes replaced. With 10 that is ten bytes; with 100 it is the whole
                      // record, and the other bytes are never read.
                      std::memcpy(&expected, bytes.data(), std::min(length, sizeof expected));

                      ClickListRow(dialog, ids::kCommandList, 6);
                      // The file is read into the clipboard, and the clipboard goes into row 6.
                      ClickButton(dialog, ids::kCommandPasteFromFile);
                      const CommandRecord& pasted = PatternAt(0).rows[6];
                      EXPECT_TRUE(SameBytes(pasted, &expected));
                      EXPECT_TRUE(SameBytes(TheEditorState().CommandClipboard, &pasted));
                      // Pasting only reads the file, so it keeps its length.
                      EXPECT_EQ(ReadBytes(kCommandExchangeFile).size(), length);  // left in place
                      // Unlike the plain paste, pasting a row from the file leaves row 6 current
                      // and selected.
                      EXPECT_EQ(TheEditorState().current_row, 6);
                      EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 6);
                      EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 6), "06 : Throw");
                      EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), 17);
                      EXPECT_EQ(ControlText(dialog, ids::kParam0), "1");
                  }),
                  1);
    }
}

// An exchange file longer than its clipboard fills the clipboard and the
// place pasted into, and nothing else: not the other clipboard, not the file
// name beside them, not another row or pattern.
TEST_F(EditingCommandsTest, AnOverlongExchangeFileChangesNothingBeyondItsClipboard) {
    // clipboard_offset and clipboard_size mark the bytes of EditorState that the pasted file may
    // fill.
    struct Case {
        const char* what;
        const char* file;
        int button;
        std::size_t clipboard_offset;  // within EditorState
        std::size_t clipboard_size;
    };
    const Case cases[] = {
        {"a row", kCommandExchangeFile, ids::kCommandPasteFromFile,
         offsetof(EditorState, CommandClipboard), sizeof(CommandRecord)},
        {"a pattern", kPatternExchangeFile, ids::kPatternPasteFromFile,
         offsetof(EditorState, PatternClipboard), sizeof(Pattern)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Longer than both clipboards and the file name together.
        const std::vector<std::uint8_t> longer(sizeof(EditorState) * 2, 0x5A);
        WriteBytes(c.file, longer.data(), longer.size());
        EXPECT_EQ(RunEditor([&](HWND dialog) {
                      // Random pattern bytes and a set file name make any spill past the clipboard
                      // visible.
                      FillRandom(PatternAt(3), 7);
                      TheEditorState().current_file_name = "/somewhere/boss.cpf";
                      ClickListRow(dialog, ids::kPatternList, 3);
                      ClickListRow(dialog, ids::kCommandList, 5);
                      ClickButton(dialog, ids::kPatternCopy);  // both clipboards hold pattern 3
                      ClickButton(dialog, ids::kCommandCopy);
                      const PatternFile document_before = TheDocument();
                      // Both snapshots are copies by value, taken after the two copies and before
                      // the paste.
                      const EditorState state_before = TheEditorState();

                      ClickButton(dialog, c.button);
                      const auto* before = reinterpret_cast<const std::uint8_t*>(&state_before);
                      const auto* after = reinterpret_cast<const std::uint8_t*>(&TheEditorState());
                      // The clipboards, and the file name compared below.
                      const std::size_t clipboards_end =
                          offsetof(EditorState, PatternClipboard) + sizeof(Pattern);
                      // The walk runs up to the end of the pattern clipboard. Bytes inside the
                      // pasted-into clipboard must all be 0x5A; every other byte from
                      // CommandClipboard onward must be unchanged. Bytes before CommandClipboard
                      // are not checked.
                      for (std::size_t i = 0; i < clipboards_end; ++i) {
                          const bool in_clipboard =
                              i >= c.clipboard_offset && i < c.clipboard_offset + c.clipboard_size;
                          if (in_clipboard) {
                              ASSERT_EQ(after[i], 0x5A) << "clipboard byte " << i;
                          } else if (i >= offsetof(EditorState, CommandClipboard)) {
                              ASSERT_EQ(after[i], before[i]) << "state byte " << i;
                          }
                      }
                      // The file name is checked by value here, not in the byte walk.
                      EXPECT_EQ(TheEditorState().current_file_name, "/somewhere/boss.cpf");
                      // Only the row or the pattern pasted into changed.
                      PatternFile expected = document_before;
                      // The expected document is the earlier one with only row 5 or the whole of
                      // pattern 3 set to 0x5A.
                      if (c.button == ids::kCommandPasteFromFile)
                          std::memset(&expected.patterns[3].rows[5], 0x5A, sizeof(CommandRecord));
                      else
                          std::memset(&expected.patterns[3], 0x5A, sizeof(Pattern));
                      // Comparing byte images catches a change anywhere in the document, names
                      // included.
                      EXPECT_TRUE(ImageOf(TheDocument()) == ImageOf(expected));
                  }),
                  1);
    }
}

TEST_F(EditingCommandsTest, PastePatternFromFileShowsThePatternAndKeepsTheName) {
    // The pattern is zeroed first, so every byte written to the file is known.
    Pattern carried{};
    carried.rows[0].type = 3;
    carried.rows[0].params[0] = -4;
    carried.rows[12].type = 16;
    carried.rows[12].params[2] = 5;
    carried.conditions.range_max = 640;
    carried.conditions.frequency = 70;
    WriteBytes(kPatternExchangeFile, &carried, sizeof carried);
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  // A name is placed in slot 40 so the test can show that pasting a pattern from
                  // the file leaves the name alone.
                  std::strcpy(TheDocument().names[40].text, "Keep me");
                  ClickListRow(dialog, ids::kPatternList, 40);
                  // Row 8 is selected first; after the paste the selection must be back on row 0.
                  ClickListRow(dialog, ids::kCommandList, 8);
                  ClickButton(dialog, ids::kPatternPasteFromFile);
                  EXPECT_TRUE(SameBytes(PatternAt(40), &carried));
                  EXPECT_STREQ(TheDocument().names[40].text, "Keep me");
                  // Row 12's label shows type 16 from the file, proving that the command list is
                  // refilled.
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 12), "12 : Command 05");
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 0);
                  EXPECT_EQ(ControlText(dialog, ids::kParam0), "-4");
                  EXPECT_EQ(ControlText(dialog, ids::kRangeMax), "640");
                  // The conditions reach the form too, including the frequency trackbar.
                  EXPECT_EQ(TrackbarPosition(dialog, ids::kFrequencyTrackbar), 70);
              }),
              1);
}

// With no exchange files and untouched clipboards, every paste writes zeros.
TEST_F(EditingCommandsTest, FreshEditorPastesZeros) {
    EXPECT_EQ(
        RunEditor([](HWND dialog) {
            struct Case {
                int button;
                int pattern;
                int row;
            };
            // There are two row pastes and two pattern pastes, each into its own pattern so that
            // the cases do not disturb one another.
            const Case cases[] = {{ids::kCommandPaste, 1, 2},
                                  {ids::kCommandPasteFromFile, 2, 3},
                                  {ids::kPatternPaste, 3, 0},
                                  {ids::kPatternPasteFromFile, 4, 0}};
            for (const Case& c : cases) {
                SCOPED_TRACE(c.button);
                // Random bytes ensure that zeros after the paste come from the paste and not from
                // what was there.
                FillRandom(PatternAt(c.pattern), static_cast<unsigned>(c.button));
                // Row 0 and the conditions, which the form shows when the pattern is selected,
                // start zeroed.
                PatternAt(c.pattern).rows[0] = CommandRecord{};
                PatternAt(c.pattern).conditions = OperatingConditions{};
                ClickListRow(dialog, ids::kPatternList, c.pattern);
                ClickListRow(dialog, ids::kCommandList, c.row);
                ClickButton(dialog, c.button);
                const Pattern& pattern = PatternAt(c.pattern);
                if (c.button == ids::kCommandPaste || c.button == ids::kCommandPasteFromFile) {
                    // The pasted row equals the untouched clipboard, and both are all zeros.
                    EXPECT_TRUE(SameBytes(pattern.rows[c.row], &TheEditorState().CommandClipboard));
                    EXPECT_TRUE(SameBytes(CommandRecord{}, &pattern.rows[c.row]));
                } else {
                    EXPECT_TRUE(SameBytes(Pattern{}, &pattern));
                }
            }
            // A paste from a missing exchange file creates no file.
            EXPECT_FALSE(FileExists(kCommandExchangeFile));
            EXPECT_FALSE(FileExists(kPatternExchangeFile));
        }),
        1);
}

// What moves down keeps its last stored content; the typed value is dropped.
TEST_F(EditingCommandsTest, InsertCommandShiftsRowsAndDropsUnstoredEdits) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  // Row r gets type r % 20 and first parameter r, so every row differs.
                  for (int row = 0; row < 40; ++row) {
                      PatternAt(9).rows[row].type = static_cast<std::uint8_t>(row % 20);
                      PatternAt(9).rows[row].params[0] = static_cast<std::int16_t>(row);
                  }
                  // The clipboard is set directly, with type 18, so the inserted row is known.
                  TheEditorState().CommandClipboard = RepresentableRow(6);
                  TheEditorState().CommandClipboard.type = 18;
                  // The snapshot is taken before typing, so the 777 never enters it.
                  const Pattern before = PatternAt(9);
                  ClickListRow(dialog, ids::kPatternList, 9);
                  ClickListRow(dialog, ids::kCommandList, 5);
                  // The 777 is typed into row 5, but inserting does not store the form. Row 6
                  // therefore equals the old row 5.
                  TypeInto(dialog, ids::kParam0, "777");
                  ClickButton(dialog, ids::kCommandInsert);
                  const Pattern& after = PatternAt(9);
                  // The clipboard goes into row 5, rows 6 to 39 take the old rows 5 to 38, and the
                  // old row 39 is dropped.
                  EXPECT_TRUE(SameBytes(after.rows[5], &TheEditorState().CommandClipboard));
                  for (int row = 6; row < 40; ++row) {
                      EXPECT_TRUE(SameBytes(after.rows[row], &before.rows[row - 1])) << row;
                  }
                  // The old row 5 (type 5) is now row 6, and row 39 holds the old row 38, whose
                  // type is 38 % 20 = 18, the same as the clipboard's.
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 5), "05 : A+B+C");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 6), "06 : Jump Fwd");
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 39), "39 : A+B+C");
                  // Row 5 stays selected, and the form shows the inserted clipboard row.
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 5);
                  EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), 18);
                  EXPECT_EQ(ControlText(dialog, ids::kParam0),
                            std::to_string(TheEditorState().CommandClipboard.params[0]));
              }),
              1);
}

TEST_F(EditingCommandsTest, DeleteCommandShiftsUpAndZeroesRow39) {
    // Deleting row 10 shifts a run of rows; deleting row 39 checks the last row, where the
    // shifting loop below is empty.
    for (int deleted : {10, 39}) {
        SCOPED_TRACE(deleted);
        EXPECT_EQ(RunEditor([deleted](HWND dialog) {
                      for (int row = 0; row < 40; ++row) {
                          // Each row gets its own value, so any shift can be seen.
                          PatternAt(50).rows[row] = RepresentableRow(100 + row);
                      }
                      const Pattern before = PatternAt(50);
                      ClickListRow(dialog, ids::kPatternList, 50);
                      ClickListRow(dialog, ids::kCommandList, deleted);
                      ClickButton(dialog, ids::kCommandDelete);
                      const Pattern& after = PatternAt(50);
                      // Rows above the deleted one stay untouched; each row from it on takes the
                      // row below it.
                      for (int row = 0; row < deleted; ++row) {
                          EXPECT_TRUE(SameBytes(after.rows[row], &before.rows[row])) << row;
                      }
                      for (int row = deleted; row < 39; ++row) {
                          EXPECT_TRUE(SameBytes(after.rows[row], &before.rows[row + 1])) << row;
                      }
                      // Row 39 is refilled with zeros, which the list shows as "Do Nothing".
                      EXPECT_TRUE(SameBytes(CommandRecord{}, &after.rows[39]));
                      EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 39), "39 : Do Nothing");
                      // The deleted row's index stays selected, and the form shows the row that
                      // moved into it.
                      EXPECT_EQ(ListSelection(dialog, ids::kCommandList), deleted);
                      EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), after.rows[deleted].type);
                  }),
                  1);
    }
}

TEST_F(EditingCommandsTest, InsertPatternMovesNamesWithTheirTails) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  // Three trailing names are set so that the shift and the drop of the last slot
                  // can be traced.
                  std::strcpy(TheDocument().names[97].text, "Ninety-seven and more");
                  std::strcpy(TheDocument().names[98].text, "Eight");
                  std::strcpy(TheDocument().names[99].text, "Last one");
                  PatternAt(97).rows[0].type = 4;
                  TheEditorState().PatternClipboard = Pattern{};
                  TheEditorState().PatternClipboard.rows[0].type = 15;
                  TheEditorState().PatternClipboard.conditions.at_com_level = 3;
                  ClickListRow(dialog, ids::kPatternList, 97);
                  // Inserting at 97 moves patterns and names from 97 on down by one; the old slot
                  // 99 is dropped.
                  ClickButton(dialog, ids::kPatternInsert);
                  const PatternFile& file = TheDocument();
                  // Slot 97 is emptied only by a NUL at its first byte; its other bytes keep the
                  // old name's tail.
                  EXPECT_STREQ(file.names[97].text, "");
                  EXPECT_STREQ(file.names[97].text + 1, "inety-seven and more");
                  EXPECT_STREQ(file.names[98].text, "Ninety-seven and more");
                  // "Eight" moved down, and "Last one" is gone.
                  EXPECT_STREQ(file.names[99].text, "Eight");
                  // Only "Eight" and its NUL (6 bytes) are copied, so from offset 6 the slot keeps
                  // "Last one"'s bytes, "ne".
                  EXPECT_STREQ(file.names[99].text + 6, "ne");  // slot 99's own bytes
                  EXPECT_EQ(file.patterns[98].rows[0].type, 4);
                  EXPECT_TRUE(SameBytes(file.patterns[97], &TheEditorState().PatternClipboard));
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 97), "097 : ");
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 98),
                            "098 : Ninety-seven and more");
                  EXPECT_EQ(ListSelection(dialog, ids::kPatternList), 97);
                  // Row 0 now shows the clipboard's type 15, and the form shows its at_com_level
                  // of 3.
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 0), "00 : WAIT");
                  EXPECT_EQ(ControlText(dialog, ids::kAtComLevel), "3");
                  EXPECT_EQ(TheEditorState().current_pattern, 97);
              }),
              1);
}

TEST_F(EditingCommandsTest, RenameStoresAtMost39BytesAndCancelChangesNothing) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  PatternName& name = TheDocument().names[30];
                  // The whole slot is filled with 'z' before writing "Old", so byte 4, past the
                  // NUL at byte 3, reads 'z'.
                  std::memset(name.text, 'z', kNameSize);
                  std::strcpy(name.text, "Old");
                  ClickListRow(dialog, ids::kPatternList, 30);
                  const std::string label = ListRowText(dialog, ids::kPatternList, 30);

                  // Escape cancels the name dialog. The name and all of its bytes stay as they
                  // were, and the list is not refilled.
                  EnterInNextNameDialog("Discarded", Qt::Key_Escape);
                  ClickButton(dialog, ids::kPatternName);
                  EXPECT_STREQ(name.text, "Old");
                  EXPECT_EQ(name.text[4], 'z');
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 30), label);  // not refilled

                  // 45 letters are typed; 39 are stored, followed by a NUL.
                  const std::string typed(45, 'R');
                  EnterInNextNameDialog(typed, Qt::Key_Return);
                  ClickButton(dialog, ids::kPatternName);
                  EXPECT_EQ(std::string(name.text), std::string(39, 'R'));
                  EXPECT_EQ(ListRowText(dialog, ids::kPatternList, 30),
                            "030 : " + typed.substr(0, 39));
                  EXPECT_EQ(ListSelection(dialog, ids::kPatternList), 30);

                  // "Ab" writes only bytes 0 to 2; byte 3 keeps an 'R' from the previous name.
                  EnterInNextNameDialog("Ab", Qt::Key_Return);
                  ClickButton(dialog, ids::kPatternName);
                  EXPECT_STREQ(name.text, "Ab");
                  EXPECT_EQ(name.text[3], 'R');  // behind the NUL, the slot keeps its bytes
              }),
              1);
}

// The name box opens with the pattern's name, also one that fills all 40
// bytes without a NUL; confirmed as shown, the name keeps every byte it had.
TEST_F(EditingCommandsTest, NameDialogOpensWithTheCurrentNameAndOkAsShownKeepsIt) {
    // Each case gives the slot's raw bytes and the text the name box must show.
    const struct {
        const char* what;
        std::string bytes;  // kNameSize of them
        std::string shown;
    } cases[] = {
        {"forty letters", std::string(40, 'Q'), std::string(40, 'Q')},
        {"forty bytes above ASCII", std::string(40, '\xe9'), std::string(40, '\xe9')},
        {"a NUL after 17", "Seventeen letters" + std::string(23, '\0'), "Seventeen letters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case must supply exactly kNameSize bytes, since all of them are copied into the
        // slot.
        ASSERT_EQ(c.bytes.size(), kNameSize);
        EXPECT_EQ(RunEditor([&c](HWND dialog) {
                      std::memcpy(TheDocument().names[0].text, c.bytes.data(), kNameSize);
                      std::string shown;
                      // The callback runs inside the name dialog's modal loop. It reads the edit
                      // box and confirms with Return without changing anything.
                      testing::RunInNextModalLoop([&shown](HWND name_dialog) {
                          shown = ControlText(name_dialog, ids::kNameEdit);
                          QTest::keyClick(Control(name_dialog, ids::kNameEdit), Qt::Key_Return);
                      });
                      ClickButton(dialog, ids::kPatternName);
                      // The box shows text up to the first NUL, or all 40 bytes when there is
                      // none.
                      EXPECT_EQ(shown, c.shown);
                      // After the confirm, all kNameSize bytes match, including those past a NUL
                      // and those above ASCII.
                      EXPECT_EQ(std::string(TheDocument().names[0].text, kNameSize), c.bytes);
                  }),
                  1);
    }
}

}  // namespace
}  // namespace velmark::test
