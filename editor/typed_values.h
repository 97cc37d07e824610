// What the user typed into number boxes or ticked in check boxes and has not
// stored yet. A command that shows the form anew without storing it first
// (a load, an insert, a paste, a delete) drops such values; the history
// keeps them with that command's step, so that undoing it puts them back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "editor/form_binding.h"
#include "platform/win32.h"

namespace velmark {

struct TypedValues {
    FormTouches parts;                               // the touched parts they belong to
    std::vector<std::pair<int, std::string>> texts;  // number box, its text
    std::vector<std::pair<int, UINT>> checks;        // check box, its state

    std::size_t ByteCount() const;
    friend bool operator==(const TypedValues& a, const TypedValues& b) {
        return a.parts.command == b.parts.command && a.parts.conditions == b.parts.conditions &&
               a.texts == b.texts && a.checks == b.checks;
    }
};

// The number boxes' texts and the check boxes' states of `parts`, read from
// the form; nothing else is read and nothing changes.
TypedValues ReadTypedValues(HWND dialog, FormTouches parts);

// Writes the values back into their controls and marks their parts touched
// again, as they were when the user left them.
void PutBackTypedValues(HWND dialog, const TypedValues& values);

// The parts touched in `before` that are no longer touched in `after`.
FormTouches DroppedParts(FormTouches before, FormTouches after);

// `values` with only the controls of `parts`.
TypedValues OnlyParts(const TypedValues& values, FormTouches parts);

}  // namespace velmark
