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

FormTouches g_touched;

bool IsConditionControl(int control) {
    for (const ConditionBinding& binding : ConditionBindings) {
        if (binding.control == control) {
            return true;
        }
    }
    return false;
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
// the combo box without a selection, which reads back as -1. It is asked for
// as -1 itself: given an index past the end, some combo boxes keep the entry
// they showed before, and the next store would write that row's code here.
void WriteChoice(HWND dialog, int combo, std::int32_t code) {
    const LRESULT count = SendDlgItemMessageA(dialog, combo, CB_GETCOUNT, 0, 0);
    const INT_PTR index = code >= 0 && code < count ? code : -1;
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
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

// A bound control's value, read the way its kind says.
std::int32_t ReadControl(HWND dialog, int control, ControlKind kind) {
    switch (kind) {
        case ControlKind::kSignedNumber:
            return ReadNumber(dialog, control, TRUE);
        case ControlKind::kUnsignedNumber:
            return ReadNumber(dialog, control, FALSE);
        case ControlKind::kCheck:
            return ReadCheck(dialog, control);
        case ControlKind::kChoice:
            return ReadChoice(dialog, control);
        case ControlKind::kTrackbar:
            return ReadPosition(dialog, control);
    }
    return 0;
}

void WriteControl(HWND dialog, int control, ControlKind kind, std::int32_t value) {
    switch (kind) {
        case ControlKind::kSignedNumber:
            WriteNumber(dialog, control, value, TRUE);
            break;
        case ControlKind::kUnsignedNumber:
            WriteNumber(dialog, control, value, FALSE);
            break;
        case ControlKind::kCheck:
            WriteCheck(dialog, control, value != 0);
            break;
        case ControlKind::kChoice:
            WriteChoice(dialog, control, value);
            break;
        case ControlKind::kTrackbar:
            WriteTrackbar(dialog, control, static_cast<std::uint32_t>(value));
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

// Each value goes into its field's width: a byte takes the low 8 bits of
// what its control reads, params the low 16.
void StoreCommandFromForm(HWND dialog) {
    g_touched.command = false;
    const std::span<std::byte> row = BytesOf(CurrentRow(TheDocument(), TheEditorState()));
    for (const RowBinding& binding : RowBindings) {
        WriteValue(row, kRowFields[binding.field], 0,
                   ReadControl(dialog, binding.control, binding.kind));
    }
    for (const FieldBinding& binding : ParameterBindings) {
        if (binding.control != 0) {
            WriteValue(row, kRowFields[kParamsField], static_cast<int>(binding.field),
                       ReadControl(dialog, binding.control, kParamControlKind));
        }
    }
    std::uint32_t flags = 0;
    for (const FieldBinding& binding : FlagBindings) {
        if (binding.field != 0 && ReadCheck(dialog, binding.control) != 0) {
            flags |= binding.field;
        }
    }
    WriteValue(row, kRowFields[kFlagsField], 0, flags);
}

void ShowCommandInForm(HWND dialog) {
    g_touched.command = false;
    const std::span<const std::byte> row = BytesOf(CurrentRow(TheDocument(), TheEditorState()));
    for (const RowBinding& binding : RowBindings) {
        WriteControl(dialog, binding.control, binding.kind,
                     static_cast<std::int32_t>(ReadValue(row, kRowFields[binding.field], 0)));
    }
    for (const FieldBinding& binding : ParameterBindings) {
        if (binding.control != 0) {
            WriteControl(dialog, binding.control, kParamControlKind,
                         static_cast<std::int32_t>(ReadValue(row, kRowFields[kParamsField],
                                                             static_cast<int>(binding.field))));
        }
    }
    const auto flags = static_cast<std::uint32_t>(ReadValue(row, kRowFields[kFlagsField], 0));
    for (const FieldBinding& binding : FlagBindings) {
        if (binding.field != 0) {
            WriteCheck(dialog, binding.control, (flags & binding.field) != 0);
        }
    }
}

//-----------------------------------------------------------------------------
// Conditions and guard
//-----------------------------------------------------------------------------

void StoreConditionsFromForm(HWND dialog) {
    g_touched.conditions = false;
    const std::span<std::byte> conditions =
        BytesOf(CurrentConditions(TheDocument(), TheEditorState()));
    for (const ConditionBinding& binding : ConditionBindings) {
        WriteValue(conditions, kConditionFields[binding.word], 0,
                   ReadControl(dialog, binding.control, binding.kind));
    }
}

void ShowConditionsInForm(HWND dialog) {
    g_touched.conditions = false;
    const std::span<const std::byte> conditions =
        BytesOf(CurrentConditions(TheDocument(), TheEditorState()));
    for (const ConditionBinding& binding : ConditionBindings) {
        WriteControl(
            dialog, binding.control, binding.kind,
            static_cast<std::int32_t>(ReadValue(conditions, kConditionFields[binding.word], 0)));
    }
}

void StoreGuardFromForm(HWND dialog) {
    TheDocument().guard_percent =
        static_cast<std::uint32_t>(ReadPosition(dialog, ids::kGuardTrackbar));
}

void ShowGuardInForm(HWND dialog) {
    WriteTrackbar(dialog, ids::kGuardTrackbar, TheDocument().guard_percent);
}

void NoteControlTouched(int control) {
    (IsConditionControl(control) ? g_touched.conditions : g_touched.command) = true;
}

FormTouches TouchedParts() {
    return g_touched;
}

void RestoreTouchedParts(FormTouches touched) {
    g_touched = touched;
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
