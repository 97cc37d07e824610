#include "editor/undo_redo.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "editor/document_status.h"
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

// The values the last undo put back into the form. While the form holds
// exactly these, they belong to the history, not to the user's next step:
// a further undo or a redo does not store them first.
std::optional<TypedValues> g_put_back;

bool FormHoldsPutBackValues(HWND dialog) {
    if (!g_put_back) {
        return false;
    }
    const bool same = ReadTypedValues(dialog, g_put_back->parts) == *g_put_back &&
                      TouchedParts().command == g_put_back->parts.command &&
                      TouchedParts().conditions == g_put_back->parts.conditions;
    g_put_back.reset();
    return same;
}

// What comes before an undo or a redo: values the user typed become a step
// of their own, unless they are the ones an undo put back.
void StoreBeforeMoving(HWND dialog) {
    if (FormHoldsPutBackValues(dialog)) {
        RestoreTouchedParts(FormTouches{});
        return;
    }
    StoreWaitingValues(dialog);
}

}  // namespace

EditPlace CurrentPlace() {
    const EditorState& state = TheEditorState();
    return EditPlace{state.current_pattern, state.current_row};
}

std::vector<std::byte> ImageWithWaitingValues(HWND dialog) {
    const FormTouches touched = TouchedParts();
    if (!touched.command && !touched.conditions) {
        return ImageCopy();
    }
    const std::vector<std::byte> before = ImageCopy();
    StoreTouchedParts(dialog);
    std::vector<std::byte> with_values = ImageCopy();
    ReplaceFromBytes(TheDocument(), before.data(), before.size());
    RestoreTouchedParts(touched);
    return with_values;
}

bool FormHoldsUnstoredChanges(HWND dialog) {
    const FormTouches touched = TouchedParts();
    return (touched.command || touched.conditions) &&
           !DocumentEquals(ImageWithWaitingValues(dialog));
}

void StoreWaitingValues(HWND dialog) {
    if (StoreTouchedParts(dialog)) {
        TheEditHistory().Record(TheDocument(), CurrentPlace());
    }
}

void UndoLastChange(HWND dialog) {
    StoreBeforeMoving(dialog);
    const bool was_saved = !HasUnsavedChanges(TheDocument());
    StepContext* context = nullptr;
    if (const std::optional<EditPlace> place = TheEditHistory().Undo(TheDocument(), &context)) {
        if (context->origin) {
            SwapOrigin(*context->origin, TheDocument(), was_saved);
        }
        ShowPlace(dialog, *place);
        if (context->typed) {
            PutBackTypedValues(dialog, *context->typed);
            g_put_back = context->typed;
        }
    }
}

void RedoNextChange(HWND dialog) {
    StoreBeforeMoving(dialog);
    const bool was_saved = !HasUnsavedChanges(TheDocument());
    StepContext* context = nullptr;
    if (const std::optional<EditPlace> place = TheEditHistory().Redo(TheDocument(), &context)) {
        if (context->origin) {
            SwapOrigin(*context->origin, TheDocument(), was_saved);
        }
        ShowPlace(dialog, *place);
    }
}

bool HasUnsavedWork(HWND dialog) {
    return HasUnsavedChanges(TheDocument()) || FormHoldsUnstoredChanges(dialog);
}

}  // namespace velmark
