#include "editor/undo_redo.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/editor_state.h"
#include "editor/form_binding.h"
#include "editor/list_views.h"

namespace velmark {
namespace {

bool g_form_touched = false;

std::vector<std::byte> ImageCopy() {
    const auto image = ImageBytes(TheDocument());
    return std::vector<std::byte>(image.begin(), image.end());
}

bool DocumentEquals(const std::vector<std::byte>& bytes) {
    return ImageEquals(TheDocument(), bytes);
}

void StoreWholeForm(HWND dialog) {
    StoreCommandFromForm(dialog);
    StoreConditionsFromForm(dialog);
    StoreGuardFromForm(dialog);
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
    NoteWholeFormStoredOrShown();
}

}  // namespace

EditPlace CurrentPlace() {
    const EditorState& state = TheEditorState();
    return EditPlace{state.current_pattern, state.current_row};
}

void NoteFormTouched() {
    g_form_touched = true;
}

void NoteWholeFormStoredOrShown() {
    g_form_touched = false;
}

// Only a touched form is stored to find out: storing an untouched one can
// still change bytes that the controls cannot show (flag bits without a
// box, a trackbar word above 100), which are no edit of the user's.
bool FormHoldsUnstoredChanges(HWND dialog) {
    if (!g_form_touched) {
        return false;
    }
    const std::vector<std::byte> before = ImageCopy();
    StoreWholeForm(dialog);
    const bool changed = !DocumentEquals(before);
    ReplaceFromBytes(TheDocument(), before.data(), before.size());
    return changed;
}

void StoreWaitingValues(HWND dialog) {
    if (!g_form_touched) {
        return;
    }
    StoreWholeForm(dialog);
    NoteWholeFormStoredOrShown();
    TheEditHistory().Record(TheDocument(), CurrentPlace());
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
