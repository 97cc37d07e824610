// The editor dialog's event handling: what each event stores before it
// acts, and the exit question.
#include "editor/editor_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "bytes.h"
#include "editor/accessible_names.h"
#include "editor/editor_state.h"
#include "editor_harness.h"
#include "resources/control_ids.h"

namespace velmark::test {
namespace {

using EditorDialogTest = EditorTest;

// The form goes into the row and pattern that were current; only then is
// the new selection taken and shown.
TEST_F(EditorDialogTest, SelectingAPatternStoresIntoTheOldRowAndPatternFirst) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  PatternFile& file = TheDocument();
                  file.patterns[12].rows[0].params[1] = 88;
                  file.patterns[12].conditions.no_retry_frames = 6;
                  const Pattern pattern_12 = file.patterns[12];
                  ClickListRow(dialog, ids::kPatternList, 3);
                  ClickListRow(dialog, ids::kCommandList, 5);
                  TypeInto(dialog, ids::kParam0, "1500");
                  SetCheck(dialog, ids::kFlagEnd, true);
                  TypeInto(dialog, ids::kYMin, "-3");
                  SetCheck(dialog, ids::kOpponentInHitstun, true);

                  ClickListRow(dialog, ids::kPatternList, 12);
                  EXPECT_EQ(file.patterns[3].rows[5].params[0], 1500);
                  EXPECT_EQ(file.patterns[3].rows[5].flags, FLAG_END);
                  EXPECT_EQ(file.patterns[3].conditions.y_min, -3);
                  EXPECT_EQ(file.patterns[3].conditions.opponent_in_hitstun, 1);
                  EXPECT_TRUE(SameBytes(file.patterns[12], &pattern_12));
                  EXPECT_EQ(TheEditorState().current_pattern, 12);
                  EXPECT_EQ(TheEditorState().current_row, 0);
                  EXPECT_EQ(ControlText(dialog, ids::kParam1), "88");
                  EXPECT_EQ(ControlText(dialog, ids::kParam0), "0");
                  EXPECT_FALSE(IsChecked(dialog, ids::kFlagEnd));
                  EXPECT_EQ(ControlText(dialog, ids::kNoRetryFrames), "6");
                  EXPECT_FALSE(IsChecked(dialog, ids::kOpponentInHitstun));
              }),
              1);
}

TEST_F(EditorDialogTest, SelectingARowStoresTheOldRowAndShowsTheNewOne) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  PatternFile& file = TheDocument();
                  file.patterns[0].rows[7].type = 13;
                  file.patterns[0].rows[7].extra_value = 9;
                  TypeInto(dialog, ids::kParam3, "-7");
                  ChooseComboEntry(dialog, ids::kDpadCombo, 8);  // stores at once
                  ClickListRow(dialog, ids::kCommandList, 7);
                  EXPECT_EQ(file.patterns[0].rows[0].params[3], -7);
                  EXPECT_EQ(file.patterns[0].rows[0].dpad, 8);
                  EXPECT_EQ(ListRowText(dialog, ids::kCommandList, 7), "07 : 2C");
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 7);
                  EXPECT_EQ(ComboSelection(dialog, ids::kTypeCombo), 13);
                  EXPECT_EQ(ControlText(dialog, ids::kExtraValue), "9");
              }),
              1);
}

// A choice in any combo box stores the row and the conditions at once;
// pattern and row stay where they are.
TEST_F(EditorDialogTest, AComboChoiceStoresRowAndConditionsAtOnce) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 44);
                  ClickListRow(dialog, ids::kCommandList, 2);
                  TypeInto(dialog, ids::kParam0, "31");
                  TypeInto(dialog, ids::kRangeMax, "400");
                  ChooseComboEntry(dialog, ids::kGaugeStatusCombo, 2);
                  const Pattern& pattern = TheDocument().patterns[44];
                  EXPECT_EQ(pattern.conditions.gauge_status, 2);
                  EXPECT_EQ(pattern.conditions.range_max, 400);
                  EXPECT_EQ(pattern.rows[2].params[0], 31);
                  EXPECT_EQ(TheEditorState().current_pattern, 44);
                  EXPECT_EQ(TheEditorState().current_row, 2);
                  EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 2);
              }),
              1);
}

// Check boxes, edit boxes and the buttons without a handler store nothing.
TEST_F(EditorDialogTest, ControlsWithoutAHandlerLeaveTheDocumentAlone) {
    EXPECT_EQ(RunEditor([](HWND dialog) {
                  const auto before = ImageOf(TheDocument());
                  TypeInto(dialog, ids::kRangeMin, "12");
                  TypeInto(dialog, ids::kParam0, "12");
                  SetCheck(dialog, ids::kFlagEnd, true);
                  SetCheck(dialog, ids::kComflgUse, true);
                  ClickButton(dialog, ids::kPatternCopyUnder);
                  ClickButton(dialog, ids::kPatternPasteUnder);
                  EXPECT_EQ(ImageOf(TheDocument()), before);
                  EXPECT_EQ(ControlText(dialog, ids::kRangeMin), "12");
              }),
              1);
}

// The wheel turns only the control that has the keyboard. Over a combo box
// or a trackbar that the pointer only crosses on its way to the command
// list it changes neither the control, nor the document, nor the row; once
// the control has the keyboard it moves by one, and the document follows.
TEST_F(EditorDialogTest, WheelTurnsOnlyTheControlThatHasTheKeyboard) {
    struct Case {
        const char* name;
        int control;
        int (*read)(HWND dialog, int id);
        int turned;  // from 0, one notch towards the user
    };
    const Case cases[] = {
        {"Type", ids::kTypeCombo, ComboSelection, 1},
        {"D-Pad Input", ids::kDpadCombo, ComboSelection, 1},
        {"Gauge Status", ids::kGaugeStatusCombo, ComboSelection, 1},
        {"Weight", ids::kWeightTrackbar, TrackbarPosition, 1},
        {"Frequency", ids::kFrequencyTrackbar, TrackbarPosition, 1},
    };
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  ClickListRow(dialog, ids::kPatternList, 2);
                  for (const Case& c : cases) {
                      SCOPED_TRACE(c.name);
                      ClickListRow(dialog, ids::kCommandList, 3);
                      const auto before = ImageOf(TheDocument());
                      ASSERT_EQ(c.read(dialog, c.control), 0);
                      TurnWheelOver(dialog, c.control, -1);
                      TurnWheelOver(dialog, c.control, 1);
                      TurnWheelOver(dialog, c.control, -1);
                      EXPECT_EQ(c.read(dialog, c.control), 0);
                      EXPECT_EQ(ImageOf(TheDocument()), before);
                      EXPECT_EQ(ListSelection(dialog, ids::kCommandList), 3);
                      EXPECT_EQ(TheEditorState().current_row, 3);

                      SetFocus(GetDlgItem(dialog, c.control));
                      TurnWheelOver(dialog, c.control, -1);
                      EXPECT_EQ(c.read(dialog, c.control), c.turned);
                      EXPECT_NE(ImageOf(TheDocument()), before);
                      EXPECT_EQ(TheEditorState().current_row, 3);
                      // Back to 0 for the next case, by the same wheel.
                      TurnWheelOver(dialog, c.control, 1);
                      EXPECT_EQ(c.read(dialog, c.control), 0);
                  }
              }),
              1);
}

// Opened, the dialog gives each control the name the editor chose for it,
// where a screen reader asks for it; a button keeps its caption. With no
// screen reader running (as here) the names come once the dialog has been
// drawn and waits for the user, not before its first paint.
TEST_F(EditorDialogTest, ControlsGoByTheEditorsNamesAndKeepTheirCaptions) {
    const auto name_of = [](HWND dialog, int control) {
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(Control(dialog, control));
        return accessible ? accessible->text(QAccessible::Name).toStdString() : std::string();
    };
    EXPECT_EQ(RunEditor([&](HWND dialog) {
                  const ControlName& first = EditorControlNames().front();
                  EXPECT_NE(name_of(dialog, first.control), first.name);
                  ASSERT_TRUE(
                      PumpUntil([&] { return name_of(dialog, first.control) == first.name; }));
                  for (const ControlName& named : EditorControlNames()) {
                      SCOPED_TRACE(named.name);
                      EXPECT_EQ(name_of(dialog, named.control), named.name);
                  }
                  for (const int button : {ids::kCommandCopy, ids::kPatternCopy}) {
                      EXPECT_EQ(ControlText(dialog, button), "Copy");
                      EXPECT_EQ(static_cast<QAbstractButton*>(Control(dialog, button))->text(),
                                QStringLiteral("Copy"));
                  }
              }),
              1);
}

// Escape, the close box, Enter in an edit box and "Close" all ask the same
// question; "No" leaves the editor open and the document as it was, "Yes"
// ends it without saving.
TEST_F(EditorDialogTest, EveryWayOutAsksBeforeClosing) {
    struct Way {
        const char* name;
        std::function<void(HWND)> act;
    };
    const Way ways[] = {
        {"Close", [](HWND dialog) { ClickButton(dialog, ids::kClose); }},
        {"Escape", [](HWND dialog) { PressKey(dialog, ids::kRangeMin, Qt::Key_Escape); }},
        {"Enter in an edit box",
         [](HWND dialog) { PressKey(dialog, ids::kParam2, Qt::Key_Return); }},
        {"close box", [](HWND dialog) { testing::WidgetOf(dialog)->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        MessageBoxSeen declined;
        MessageBoxSeen accepted;
        std::vector<std::uint8_t> image;
        std::vector<std::uint8_t> after_no;
        const INT_PTR result = RunEditor(
            [&](HWND dialog) {
                TypeInto(dialog, ids::kRangeMin, "9");
                image = ImageOf(TheDocument());
                AnswerNextMessageBox(IDNO, &declined);
                way.act(dialog);
                // The second round starts once the question is gone: while it
                // is open, the disabled editor takes no input.
                WhenEnabled(dialog, [&, dialog] {
                    after_no = ImageOf(TheDocument());
                    AnswerNextMessageBox(IDYES, &accepted);
                    way.act(dialog);
                });
            },
            false);
        EXPECT_EQ(result, 1);
        for (const MessageBoxSeen* seen : {&declined, &accepted}) {
            EXPECT_TRUE(seen->shown);
            EXPECT_EQ(seen->caption, "Quit");
            // The typed 9 waits in the form: the question says so.
            EXPECT_EQ(seen->text, kUnsavedExitQuestion);
        }
        EXPECT_EQ(after_no, image);
        EXPECT_EQ(ImageOf(TheDocument()), image);  // nothing stored on the way out
    }
}

// Only Yes ends the editor: an answer of Cancel (Escape or the question's
// close box on systems that give a Yes/No question one) keeps it open with
// everything as it was.
TEST_F(EditorDialogTest, TheExitQuestionEndsTheEditorOnlyOnYes) {
    std::vector<std::uint8_t> image;
    bool stayed = false;
    EXPECT_EQ(RunEditor(
                  [&](HWND dialog) {
                      TypeInto(dialog, ids::kRangeMin, "9");
                      image = ImageOf(TheDocument());
                      testing::RunInNextModalLoop([](HWND box) { EndDialog(box, IDCANCEL); });
                      ClickButton(dialog, ids::kClose);
                      WhenEnabled(dialog, [&, dialog] {
                          stayed = IsWindow(dialog) != FALSE;
                          EXPECT_EQ(ControlText(dialog, ids::kRangeMin), "9");
                          AnswerNextMessageBox(IDYES);
                          ClickButton(dialog, ids::kClose);
                      });
                  },
                  false),
              1);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(ImageOf(TheDocument()), image);
}

}  // namespace
}  // namespace velmark::test
