// How the editor dialog's controls are tied to the document, and the
// operations that move values between them.
//
// The form is not bound live: the document changes only when a store
// operation runs, the controls only when a show operation runs. Every
// operation works on the current row and pattern of TheEditorState() in
// TheDocument(), takes the editor dialog's window and cannot fail: a control
// always reads as some value (see the kinds below).
//
// Index
//   [SECTION] Binding tables
//   [SECTION] Store and show
#pragma once

#include <array>
#include <cstdint>

#include "document/choice_tables.h"
#include "document/pattern_file.h"
#include "editor/editor_state.h"
#include "platform/win32.h"
#include "resources/control_ids.h"

namespace velmark {

//-----------------------------------------------------------------------------
// [SECTION] Binding tables
//-----------------------------------------------------------------------------

// One stored field tied to one dialog control. `field` names the field
// inside its record: the params index in ParameterBindings, the flag mask in
// FlagBindings. A control of 0 (or a mask of 0) marks an unused entry.
struct FieldBinding {
    std::uint32_t field;
    int control;
};

// Entry i: the number box of params[i]. params[5..9] have none and are
// carried unchanged.
inline constexpr std::array<FieldBinding, kParamCount> ParameterBindings = {{
    {0, ids::kParam0},
    {1, ids::kParam1},
    {2, ids::kParam2},
    {3, ids::kParam3},
    {4, ids::kParam4},
    {5, 0},
    {6, 0},
    {7, 0},
    {8, 0},
    {9, 0},
}};

// One row per bit of the flag word; the empty rows leave room for all 32.
// Storing rebuilds the word from these rows alone, so any other bit clears.
inline constexpr std::array<FieldBinding, 32> FlagBindings = {{
    {FLAG_END, ids::kFlagEnd},
    {FLAG_NOT_ENDED, ids::kFlagNotEnded},
    {FLAG_HIT_IMMEDIATELY_AFTER, ids::kFlagHitImmediatelyAfter},
    {FLAG_GUARD_OFFSET_BALANCE, ids::kFlagGuardOffsetBalance},
    {FLAG_HOLD_BUTTON, ids::kFlagHoldButton},
    {FLAG_EXTRA_COMMAND, ids::kFlagExtraCommand},
    {FLAG_END_CLOSER_TO_ENEMY, ids::kFlagEndCloserToEnemy},
}};

// How a control is read and written.
enum class ControlKind {
    kSignedNumber,  // edit box: GetDlgItemInt signed; text that is no number reads 0
    kCheck,         // auto check box: 1 checked, 0 not
    kChoice,        // drop-down list: the selected index, -1 with no selection
    kTrackbar,      // its position; its read-only number box shows the word
};

// One word of the current OperatingConditions and its control.
struct ConditionBinding {
    int word;
    int control;
    ControlKind kind;
};

inline constexpr std::array<ConditionBinding, 22> ConditionBindings = {{
    {0, ids::kRangeMin, ControlKind::kSignedNumber},
    {1, ids::kRangeMax, ControlKind::kSignedNumber},
    {2, ids::kYAxisRef, ControlKind::kCheck},
    {3, ids::kYMin, ControlKind::kSignedNumber},
    {4, ids::kYMax, ControlKind::kSignedNumber},
    {5, ids::kFrequencyTrackbar, ControlKind::kTrackbar},
    {6, ids::kComflgUse, ControlKind::kCheck},
    {7, ids::kComflgValue, ControlKind::kSignedNumber},
    {8, ids::kMyStatusCombo, ControlKind::kChoice},
    {9, ids::kOppStatus1Combo, ControlKind::kChoice},
    {10, ids::kOppStatus2Combo, ControlKind::kChoice},
    {11, ids::kAttackJudgement, ControlKind::kCheck},
    {12, ids::kAnimationType, ControlKind::kCheck},
    {13, ids::kAnimationAni, ControlKind::kSignedNumber},
    {14, ids::kAnimationPat, ControlKind::kSignedNumber},
    {16, ids::kMyHealthCombo, ControlKind::kChoice},
    {17, ids::kOpponentInHitstun, ControlKind::kCheck},
    {18, ids::kActionTypeCombo, ControlKind::kChoice},
    {19, ids::kNoRetryFrames, ControlKind::kSignedNumber},
    {20, ids::kAtComLevel, ControlKind::kSignedNumber},
    {21, ids::kGaugeStatusCombo, ControlKind::kChoice},
    {25, ids::kWeightTrackbar, ControlKind::kTrackbar},
}};

// The 32-bit field a trackbar stands for, in the current document and state.
using TrackbarField = std::uint32_t& (*)(PatternFile& file, const EditorState& state);

struct TrackbarPair {
    int trackbar;
    int number_box;  // read-only; shows the field, never read
    TrackbarField field;
    bool set_range;  // given 0..100 at creation; the others keep the control's default
};

extern const std::array<TrackbarPair, 3> TrackbarPairs;

// The read-only number box beside `trackbar`, or 0 when it is none of the three.
int NumberBoxOf(int trackbar);

struct ChoiceComboBinding {
    int control;
    const ChoiceTable* table;
};

// In the order in which they are filled at creation.
inline constexpr std::array<ChoiceComboBinding, 8> ChoiceCombos = {{
    {ids::kTypeCombo, &kTypeTable},
    {ids::kDpadCombo, &kDpadTable},
    {ids::kOppStatus1Combo, &kStatusTable},
    {ids::kOppStatus2Combo, &kOpponentStatus2Table},
    {ids::kGaugeStatusCombo, &kGaugeTable},
    {ids::kMyStatusCombo, &kStatusTable},
    {ids::kMyHealthCombo, &kHealthTable},
    {ids::kActionTypeCombo, &kActionTypeTable},
}};

//-----------------------------------------------------------------------------
// [SECTION] Store and show
//-----------------------------------------------------------------------------

// The command-row controls into the current row: type and D-pad take the low
// 8 bits of their selection (255 with none), extra_value the low 8 bits of
// its number, params[0..4] the low 16 bits, the flag word is rebuilt from
// the boxes. Reserved bytes and params[5..9] keep their values.
void StoreCommandFromForm(HWND dialog);
void ShowCommandInForm(HWND dialog);

// Every bound word of the current conditions, whole.
void StoreConditionsFromForm(HWND dialog);
void ShowConditionsInForm(HWND dialog);

// guard_percent := the Guard trackbar's position; show writes the number box,
// then the position.
void StoreGuardFromForm(HWND dialog);
void ShowGuardInForm(HWND dialog);

// The form's part of a trackbar movement: on a page step or a drag, the
// moved trackbar's position (low 8 bits) goes into its field; then the
// dialog is asked to repaint. A notification from no dialog control
// (identifier 0) does neither.
void OnTrackbarScroll(HWND dialog, WORD scroll_code, HWND control);

// Appends the first `count` entries of `table` to the combo box in table
// order, so an index is a code, and selects entry 0.
void FillChoiceCombo(HWND dialog, int combo, const ChoiceTable& table, int count);

}  // namespace velmark
