/*
 * Reads the form's unstored values into a TypedValues, writes them back, and trims them to chosen
 * parts. Row, parameter and flag bindings make up the command part, and condition bindings make up
 * the conditions part. Only check boxes and number boxes are read; other kinds, and controls
 * numbered 0, are skipped.
 */
#include "editor/typed_values.h"

namespace velmark {
namespace {

bool IsNumberBox(ControlKind kind) {
    return kind == ControlKind::kSignedNumber || kind == ControlKind::kUnsignedNumber;
}

void ReadControl(HWND dialog, int control, ControlKind kind, TypedValues& values) {
    if (control == 0) {
        return;
    }
    if (kind == ControlKind::kCheck) {
        values.checks.emplace_back(control, IsDlgButtonChecked(dialog, control));
    } else if (IsNumberBox(kind)) {
        const int length = GetWindowTextLengthA(GetDlgItem(dialog, control));
        // One byte more than the reported length leaves room for the terminator that
        // GetDlgItemTextA writes; a negative length counts as 0.
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        GetDlgItemTextA(dialog, control, text.data(), static_cast<int>(text.size()));
        // Cuts at the first terminator, so a text shorter than the reported length leaves no
        // trailing zeros.
        text.resize(std::char_traits<char>::length(text.c_str()));
        values.texts.emplace_back(control, std::move(text));
    }
}

bool InConditions(int control) {
    for (const ConditionBinding& binding : ConditionBindings) {
        if (binding.control == control) {
            return true;
        }
    }
    return false;
}

bool Kept(int control, FormTouches parts) {
    // Membership in ConditionBindings alone decides the part: those controls follow the conditions
    // flag, and every other control follows the command flag.
    return InConditions(control) ? parts.conditions : parts.command;
}

}  // namespace

std::size_t TypedValues::ByteCount() const {
    // An estimate: each text counts its size, not its capacity.
    std::size_t bytes = sizeof(TypedValues) + checks.size() * sizeof(checks.front());
    for (const auto& [control, text] : texts) {
        bytes += sizeof(control) + sizeof(text) + text.size();
    }
    return bytes;
}

TypedValues ReadTypedValues(HWND dialog, FormTouches parts) {
    TypedValues values;
    values.parts = parts;
    if (parts.command) {
        for (const RowBinding& binding : RowBindings) {
            ReadControl(dialog, binding.control, binding.kind, values);
        }
        for (const FieldBinding& binding : ParameterBindings) {
            ReadControl(dialog, binding.control, kParamControlKind, values);
        }
        for (const FieldBinding& binding : FlagBindings) {
            ReadControl(dialog, binding.control, ControlKind::kCheck, values);
        }
    }
    if (parts.conditions) {
        for (const ConditionBinding& binding : ConditionBindings) {
            ReadControl(dialog, binding.control, binding.kind, values);
        }
    }
    return values;
}

void PutBackTypedValues(HWND dialog, const TypedValues& values) {
    for (const auto& [control, text] : values.texts) {
        SetDlgItemTextA(dialog, control, text.c_str());
    }
    for (const auto& [control, state] : values.checks) {
        CheckDlgButton(dialog, control, state);
    }
    FormTouches touched = TouchedParts();
    // Merged with the parts touched now, not replacing them, so a part touched since stays
    // touched.
    touched.command = touched.command || values.parts.command;
    touched.conditions = touched.conditions || values.parts.conditions;
    RestoreTouchedParts(touched);
}

FormTouches DroppedParts(FormTouches before, FormTouches after) {
    // Example: before {command, conditions} and after {conditions} give {command only}.
    return FormTouches{before.command && !after.command, before.conditions && !after.conditions};
}

TypedValues OnlyParts(const TypedValues& values, FormTouches parts) {
    TypedValues kept;
    // A part survives only when the values had it and parts asks for it, so texts and checks of a
    // dropped part are left out below.
    kept.parts = FormTouches{values.parts.command && parts.command,
                             values.parts.conditions && parts.conditions};
    for (const auto& entry : values.texts) {
        if (Kept(entry.first, kept.parts)) {
            kept.texts.push_back(entry);
        }
    }
    for (const auto& entry : values.checks) {
        if (Kept(entry.first, kept.parts)) {
            kept.checks.push_back(entry);
        }
    }
    return kept;
}

}  // namespace velmark
