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
#include "document/field_table.h"
#include "document/pattern_file.h"
#include "editor/editor_state.h"
#include "platform/win32.h"
#include "resources/control_ids.h"

namespace velmark {

//-----------------------------------------------------------------------------
// [SECTION] Binding tables
//-----------------------------------------------------------------------------

// How a control is read and written.
enum class ControlKind {
    kSignedNumber,    // edit box: GetDlgItemInt signed; text that is no number reads 0
    kUnsignedNumber,  // edit box read and written unsigned
    kCheck,           // auto check box: 1 checked, 0 not
    kChoice,          // drop-down list: the selected index, -1 with no selection
    kTrackbar,        // its position; its read-only number box shows the word
};

// True when a control of `kind` shows and stores a field of this kind: a
// number box a number of its signedness, a check box a check word, a combo
// box a choice, a trackbar a slider.
constexpr bool ControlFits(ControlKind kind, const FieldDesc& field) {
    switch (kind) {
        case ControlKind::kSignedNumber:
            return field.kind == FieldKind::kNumber && field.is_signed;
        case ControlKind::kUnsignedNumber:
            return field.kind == FieldKind::kNumber && !field.is_signed;
        case ControlKind::kCheck:
            return field.kind == FieldKind::kCheck;
        case ControlKind::kChoice:
            return field.kind == FieldKind::kChoice;
        case ControlKind::kTrackbar:
            return field.kind == FieldKind::kSlider;
    }
    return false;
}

// A field of the command row (its index in kRowFields) tied to a control.
struct RowBinding {
    int field;
    int control;
    ControlKind kind;
};

// The row's single-valued fields; params and flags have their tables below.
inline constexpr std::array<RowBinding, 3> RowBindings = {{
    {RowField("type"), ids::kTypeCombo, ControlKind::kChoice},
    {RowField("dpad"), ids::kDpadCombo, ControlKind::kChoice},
    {RowField("extra_value"), ids::kExtraValue, ControlKind::kUnsignedNumber},
}};

// One element of a row field tied to one dialog control. `field` names the
// element: the params index in ParameterBindings, the flag mask in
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
inline constexpr int kParamsField = RowField("params");
inline constexpr ControlKind kParamControlKind = ControlKind::kSignedNumber;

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
inline constexpr int kFlagsField = RowField("flags");

// One word of the current OperatingConditions (its index in
// kConditionFields) and its control.
struct ConditionBinding {
    int word;
    int control;
    ControlKind kind;
};

inline constexpr std::array<ConditionBinding, 22> ConditionBindings = {{
    {ConditionWord("range_min"), ids::kRangeMin, ControlKind::kSignedNumber},
    {ConditionWord("range_max"), ids::kRangeMax, ControlKind::kSignedNumber},
    {ConditionWord("y_axis_ref"), ids::kYAxisRef, ControlKind::kCheck},
    {ConditionWord("y_min"), ids::kYMin, ControlKind::kSignedNumber},
    {ConditionWord("y_max"), ids::kYMax, ControlKind::kSignedNumber},
    {ConditionWord("frequency"), ids::kFrequencyTrackbar, ControlKind::kTrackbar},
    {ConditionWord("comflg_use"), ids::kComflgUse, ControlKind::kCheck},
    {ConditionWord("comflg_value"), ids::kComflgValue, ControlKind::kSignedNumber},
    {ConditionWord("my_status"), ids::kMyStatusCombo, ControlKind::kChoice},
    {ConditionWord("opp_status_1"), ids::kOppStatus1Combo, ControlKind::kChoice},
    {ConditionWord("opp_status_2"), ids::kOppStatus2Combo, ControlKind::kChoice},
    {ConditionWord("attack_judgement"), ids::kAttackJudgement, ControlKind::kCheck},
    {ConditionWord("animation_type"), ids::kAnimationType, ControlKind::kCheck},
    {ConditionWord("animation_ani"), ids::kAnimationAni, ControlKind::kSignedNumber},
    {ConditionWord("animation_pat"), ids::kAnimationPat, ControlKind::kSignedNumber},
    {ConditionWord("my_health"), ids::kMyHealthCombo, ControlKind::kChoice},
    {ConditionWord("opponent_in_hitstun"), ids::kOpponentInHitstun, ControlKind::kCheck},
    {ConditionWord("action_type"), ids::kActionTypeCombo, ControlKind::kChoice},
    {ConditionWord("no_retry_frames"), ids::kNoRetryFrames, ControlKind::kSignedNumber},
    {ConditionWord("at_com_level"), ids::kAtComLevel, ControlKind::kSignedNumber},
    {ConditionWord("gauge_status"), ids::kGaugeStatusCombo, ControlKind::kChoice},
    {ConditionWord("weight"), ids::kWeightTrackbar, ControlKind::kTrackbar},
}};

// The ChoiceTable of the field a combo box is bound to; a combo box bound
// to no choice field is a compile error where this is evaluated.
consteval const ChoiceTable* ChoiceTableOf(int combo) {
    for (const RowBinding& b : RowBindings) {
        if (b.control == combo && b.kind == ControlKind::kChoice)
            return kRowFields[b.field].table;
    }
    for (const ConditionBinding& b : ConditionBindings) {
        if (b.control == combo && b.kind == ControlKind::kChoice)
            return kConditionFields[b.word].table;
    }
    throw field_table::NoSuchField{};
}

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

// In the order in which they are filled at creation; each takes the table
// of the field it is bound to.
inline constexpr std::array<ChoiceComboBinding, 8> ChoiceCombos = {{
    {ids::kTypeCombo, ChoiceTableOf(ids::kTypeCombo)},
    {ids::kDpadCombo, ChoiceTableOf(ids::kDpadCombo)},
    {ids::kOppStatus1Combo, ChoiceTableOf(ids::kOppStatus1Combo)},
    {ids::kOppStatus2Combo, ChoiceTableOf(ids::kOppStatus2Combo)},
    {ids::kGaugeStatusCombo, ChoiceTableOf(ids::kGaugeStatusCombo)},
    {ids::kMyStatusCombo, ChoiceTableOf(ids::kMyStatusCombo)},
    {ids::kMyHealthCombo, ChoiceTableOf(ids::kMyHealthCombo)},
    {ids::kActionTypeCombo, ChoiceTableOf(ids::kActionTypeCombo)},
}};

// The bindings fit the fields they name: each control's kind suits its
// field's kind and signedness, params has a number box per bound element,
// and the flag rows are the known bits, each once.
namespace binding_checks {

constexpr bool RowControlsFit() {
    for (const RowBinding& b : RowBindings) {
        if (!ControlFits(b.kind, kRowFields[b.field]))
            return false;
    }
    return true;
}

constexpr bool ParameterControlsFit() {
    const FieldDesc& params = kRowFields[kParamsField];
    for (std::size_t i = 0; i < ParameterBindings.size(); ++i) {
        if (ParameterBindings[i].field != i || static_cast<int>(i) >= params.count)
            return false;
    }
    return ControlFits(kParamControlKind, params);
}

constexpr bool FlagRowsAreTheKnownBits() {
    std::uint32_t seen = 0;
    for (const FieldBinding& b : FlagBindings) {
        if (b.field == 0)
            continue;
        bool known = false;
        for (const FlagDesc& flag : kFlagFields)
            known = known || flag.mask == b.field;
        if (!known || (seen & b.field) != 0 || b.control == 0)
            return false;
        seen |= b.field;
    }
    return seen == kKnownFlags && kRowFields[kFlagsField].kind == FieldKind::kFlags;
}

constexpr bool ConditionControlsFit() {
    for (const ConditionBinding& b : ConditionBindings) {
        if (b.word < 0 || b.word >= kConditionWordCount ||
            !ControlFits(b.kind, kConditionFields[b.word]) || kConditionFields[b.word].reserved)
            return false;
    }
    return true;
}

}  // namespace binding_checks

static_assert(binding_checks::RowControlsFit(), "a row control's kind does not fit its field");
static_assert(binding_checks::ParameterControlsFit(),
              "ParameterBindings must give entry i to params[i], with number boxes");
static_assert(binding_checks::FlagRowsAreTheKnownBits(),
              "FlagBindings must bind each known flag bit once");
static_assert(binding_checks::ConditionControlsFit(),
              "a condition control's kind does not fit its word");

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

// Whether the user changed a control of the command row or of the
// conditions (typed into a number box, ticked a box) since that part of the
// form was last shown or stored: only a touched part can hold a value the
// document lacks. Storing an untouched part can still change bytes that its
// controls cannot show (flag bits without a box, a trackbar word above 100),
// which are no edit of the user's. Showing or storing a part clears its mark.
struct FormTouches {
    bool command = false;
    bool conditions = false;
};
void NoteControlTouched(int control);
FormTouches TouchedParts();
void RestoreTouchedParts(FormTouches touched);

// The form's part of a trackbar movement: on a page step or a drag, the
// moved trackbar's position (low 8 bits) goes into its field; then the
// dialog is asked to repaint. A notification from no dialog control
// (identifier 0) does neither.
void OnTrackbarScroll(HWND dialog, WORD scroll_code, HWND control);

// Appends the first `count` entries of `table` to the combo box in table
// order, so an index is a code, and selects entry 0.
void FillChoiceCombo(HWND dialog, int combo, const ChoiceTable& table, int count);

}  // namespace velmark
