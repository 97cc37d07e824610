#include "editor/undo_redo.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"

namespace velmark {
namespace {

std::vector<std::byte> ImageCopy() {
    const auto image = ImageBytes(TheDocument());
    return std::vector<std::byte>(image.begin(), image.end());
}

bool DocumentEquals(const std::vector<std::byte>& bytes) {
    return ImageEquals(TheDocument(), bytes);
}

// Stores the parts of the form the user changed; false when there are none.
bool StoreTouchedParts(HWND dialog) {
    const FormTouches touched = TouchedParts();
    if (touched.command) {
        StoreCommandFromForm(dialog);
    }
    if (touched.conditions) {
        StoreConditionsFromForm(dialog);
    }
    return touched.command || touched.conditions;
}

// Both lists and the whole form anew, with `place` current and selected.
void ShowPlace(HWND dialog, EditPlace place) {
    EditorState& state = TheEditorState();
    state.current_pattern = place.pattern;
    FillPatternList(dialog);
    FillCommandList(dialog);
    state.current_row = place.row;
    RelabelCurrentCommand(dialog);
    ShowCommandInForm(dialog);
    ShowConditionsInForm(dialog);
    ShowGuardInForm(dialog);
}

}  // namespace

EditPlace CurrentPlace() {
    const EditorState& state = TheEditorState();
    return EditPlace{state.current_pattern, state.current_row};
}

bool FormHoldsUnstoredChanges(HWND dialog) {
    const FormTouches touched = TouchedParts();
    if (!touched.command && !touched.conditions) {
        return false;
    }
    const std::vector<std::byte> before = ImageCopy();
    StoreTouchedParts(dialog);
    const bool changed = !DocumentEquals(before);
    ReplaceFromBytes(TheDocument(), before.data(), before.size());
    RestoreTouchedParts(touched);
    return changed;
}

void StoreWaitingValues(HWND dialog) {
    if (StoreTouchedParts(dialog)) {
        TheEditHistory().Record(TheDocument(), CurrentPlace());
    }
}

void UndoLastChange(HWND dialog) {
    StoreWaitingValues(dialog);
    if (const std::optional<EditPlace> place = TheEditHistory().Undo(TheDocument())) {
        ShowPlace(dialog, *place);
    }
}

void RedoNextChange(HWND dialog) {
    StoreWaitingValues(dialog);
    if (const std::optional<EditPlace> place = TheEditHistory().Redo(TheDocument())) {
        ShowPlace(dialog, *place);
    }
}

}  // namespace velmark
