#include "editor/form_binding.h"

namespace velmark {
namespace {

// The same bits, seen as the unsigned value the trackbars and their boxes use.
std::uint32_t& AsUnsigned(std::int32_t& word) {
    return reinterpret_cast<std::uint32_t&>(word);
}

std::uint32_t& FrequencyField(PatternFile& file, const EditorState& state) {
    return AsUnsigned(CurrentConditions(file, state).frequency);
}
std::uint32_t& WeightField(PatternFile& file, const EditorState& state) {
    return AsUnsigned(CurrentConditions(file, state).weight);
}
std::uint32_t& GuardField(PatternFile& file, const EditorState&) {
    return file.guard_percent;
}

//-----------------------------------------------------------------------------
// Reading and writing one control of each kind
//-----------------------------------------------------------------------------

std::int32_t ReadNumber(HWND dialog, int control, BOOL is_signed) {
    return static_cast<std::int32_t>(GetDlgItemInt(dialog, control, nullptr, is_signed));
}

void WriteNumber(HWND dialog, int control, std::int32_t value, BOOL is_signed) {
    SetDlgItemInt(dialog, control, static_cast<UINT>(value), is_signed);
}

std::int32_t ReadCheck(HWND dialog, int control) {
    return IsDlgButtonChecked(dialog, control) == BST_CHECKED ? 1 : 0;
}

void WriteCheck(HWND dialog, int control, bool checked) {
    CheckDlgButton(dialog, control, checked ? BST_CHECKED : BST_UNCHECKED);
}

std::int32_t ReadChoice(HWND dialog, int combo) {
    return static_cast<std::int32_t>(SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0));
}

// A code that is no index of the list (a byte of 25, a word of -1) leaves
// the combo box without a selection.
void WriteChoice(HWND dialog, int combo, std::int32_t code) {
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL,
                        static_cast<WPARAM>(static_cast<INT_PTR>(code)), 0);
}

std::int32_t ReadPosition(HWND dialog, int trackbar) {
    return static_cast<std::int32_t>(SendDlgItemMessageA(dialog, trackbar, TBM_GETPOS, 0, 0));
}

// The trackbar keeps itself inside its range, so 150 stands at 100 while its
// box still says 150.
void WriteTrackbar(HWND dialog, int trackbar, std::uint32_t value) {
    WriteNumber(dialog, NumberBoxOf(trackbar), static_cast<std::int32_t>(value), FALSE);
    SendDlgItemMessageA(dialog, trackbar, TBM_SETPOS, TRUE,
                        static_cast<LPARAM>(static_cast<LONG>(value)));
}

std::int32_t ReadCondition(HWND dialog, const ConditionBinding& binding) {
    switch (binding.kind) {
        case ControlKind::kSignedNumber:
            return ReadNumber(dialog, binding.control, TRUE);
        case ControlKind::kCheck:
            return ReadCheck(dialog, binding.control);
        case ControlKind::kChoice:
            return ReadChoice(dialog, binding.control);
        case ControlKind::kTrackbar:
            return ReadPosition(dialog, binding.control);
    }
    return 0;
}

void WriteCondition(HWND dialog, const ConditionBinding& binding, std::int32_t value) {
    switch (binding.kind) {
        case ControlKind::kSignedNumber:
            WriteNumber(dialog, binding.control, value, TRUE);
            break;
        case ControlKind::kCheck:
            WriteCheck(dialog, binding.control, value != 0);
            break;
        case ControlKind::kChoice:
            WriteChoice(dialog, binding.control, value);
            break;
        case ControlKind::kTrackbar:
            WriteTrackbar(dialog, binding.control, static_cast<std::uint32_t>(value));
            break;
    }
}

const TrackbarPair* FindTrackbar(int trackbar) {
    for (const TrackbarPair& pair : TrackbarPairs) {
        if (pair.trackbar == trackbar) {
            return &pair;
        }
    }
    return nullptr;
}

}  // namespace

const std::array<TrackbarPair, 3> TrackbarPairs = {{
    {ids::kFrequencyTrackbar, ids::kFrequencyValue, FrequencyField, true},
    {ids::kWeightTrackbar, ids::kWeightValue, WeightField, false},
    {ids::kGuardTrackbar, ids::kGuardValue, GuardField, true},
}};

int NumberBoxOf(int trackbar) {
    const TrackbarPair* pair = FindTrackbar(trackbar);
    return pair != nullptr ? pair->number_box : 0;
}

//-----------------------------------------------------------------------------
// Command row
//-----------------------------------------------------------------------------

void StoreCommandFromForm(HWND dialog) {
    CommandRecord& row = CurrentRow(TheDocument(), TheEditorState());
    row.type = static_cast<std::uint8_t>(ReadChoice(dialog, ids::kTypeCombo));
    row.dpad = static_cast<std::uint8_t>(ReadChoice(dialog, ids::kDpadCombo));
    row.extra_value = static_cast<std::uint8_t>(ReadNumber(dialog, ids::kExtraValue, FALSE));
    for (const FieldBinding& binding : ParameterBindings) {
        if (binding.control != 0) {
            row.params[binding.field] =
                static_cast<std::int16_t>(ReadNumber(dialog, binding.control, TRUE));
        }
    }
    row.flags = 0;
    for (const FieldBinding& binding : FlagBindings) {
        if (binding.field != 0 && ReadCheck(dialog, binding.control) != 0) {
            row.flags |= binding.field;
        }
    }
}

void ShowCommandInForm(HWND dialog) {
    const CommandRecord& row = CurrentRow(TheDocument(), TheEditorState());
    WriteChoice(dialog, ids::kTypeCombo, row.type);
    WriteChoice(dialog, ids::kDpadCombo, row.dpad);
    WriteNumber(dialog, ids::kExtraValue, row.extra_value, FALSE);
    for (const FieldBinding& binding : ParameterBindings) {
        if (binding.control != 0) {
            WriteNumber(dialog, binding.control, row.params[binding.field], TRUE);
        }
    }
    for (const FieldBinding& binding : FlagBindings) {
        if (binding.field != 0) {
            WriteCheck(dialog, binding.control, (row.flags & binding.field) != 0);
        }
    }
}

//-----------------------------------------------------------------------------
// Conditions and guard
//-----------------------------------------------------------------------------

void StoreConditionsFromForm(HWND dialog) {
    OperatingConditions& conditions = CurrentConditions(TheDocument(), TheEditorState());
    for (const ConditionBinding& binding : ConditionBindings) {
        SetConditionWord(conditions, binding.word, ReadCondition(dialog, binding));
    }
}

void ShowConditionsInForm(HWND dialog) {
    const OperatingConditions& conditions = CurrentConditions(TheDocument(), TheEditorState());
    for (const ConditionBinding& binding : ConditionBindings) {
        WriteCondition(dialog, binding, GetConditionWord(conditions, binding.word));
    }
}

void StoreGuardFromForm(HWND dialog) {
    TheDocument().guard_percent =
        static_cast<std::uint32_t>(ReadPosition(dialog, ids::kGuardTrackbar));
}

void ShowGuardInForm(HWND dialog) {
    WriteTrackbar(dialog, ids::kGuardTrackbar, TheDocument().guard_percent);
}

//-----------------------------------------------------------------------------
// Trackbar movement and combo filling
//-----------------------------------------------------------------------------

void OnTrackbarScroll(HWND dialog, WORD scroll_code, HWND control) {
    const int id = GetDlgCtrlID(control);
    if (id == 0) {
        return;
    }
    const bool moves_thumb =
        scroll_code == TB_PAGEUP || scroll_code == TB_PAGEDOWN || scroll_code == TB_THUMBTRACK;
    const TrackbarPair* pair = FindTrackbar(id);
    if (moves_thumb && pair != nullptr) {
        const auto low_byte = static_cast<std::uint8_t>(ReadPosition(dialog, id));
        pair->field(TheDocument(), TheEditorState()) = low_byte;
    }
    SendMessageA(dialog, WM_PAINT, 0, 0);
}

void FillChoiceCombo(HWND dialog, int combo, const ChoiceTable& table, int count) {
    for (int code = 0; code < count; ++code) {
        SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(table.entries[code]));
    }
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, 0, 0);
}

}  // namespace velmark
