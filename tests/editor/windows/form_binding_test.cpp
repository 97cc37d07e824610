// The form's choices through the system's own combo boxes: a code outside
// a box's list is shown as no selection and stored back as what "no
// selection" reads (255 in a byte, -1 in a word), whatever the box showed
// before. The editor dialog is made from the program's table by the
// system's dialog manager and filled as the editor fills it.
#include "editor/form_binding.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/list_views.h"
#include "platform/dialog_template.h"
#include "resources/dialog_templates.h"

namespace velmark {
namespace {

std::function<void(HWND)>* g_steps = nullptr;

INT_PTR CALLBACK StepsProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG)
        return FALSE;
    InitEditorForm(dialog);
    (*g_steps)(dialog);
    EndDialog(dialog, 1);
    return TRUE;
}

// Runs `steps` in the editor dialog, made and filled, before it is shown.
void InEditorDialog(std::function<void(HWND)> steps) {
    win::UseDialogTemplates(resources::AllDialogTemplates());
    TheEditorState() = EditorState{};
    g_steps = &steps;
    const INT_PTR result = DialogBoxParamA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(ids::kEditorDialog), nullptr, StepsProc, 0);
    g_steps = nullptr;
    ASSERT_EQ(result, 1) << "the editor dialog could not be made, error " << GetLastError();
}

// One combo box of the form and the field it stands for: a row field or a
// condition word.
struct Choice {
    int control;
    const FieldDesc* field;
    bool in_row;
    int count;  // entries of its list
};

std::vector<Choice> AllChoices() {
    std::vector<Choice> choices;
    for (const ChoiceComboBinding& combo : ChoiceCombos) {
        Choice choice{combo.control, nullptr, false, combo.table->count};
        for (const RowBinding& b : RowBindings) {
            if (b.control == combo.control)
                choice = {combo.control, &kRowFields[b.field], true, combo.table->count};
        }
        for (const ConditionBinding& b : ConditionBindings) {
            if (b.control == combo.control)
                choice = {combo.control, &kConditionFields[b.word], false, combo.table->count};
        }
        choices.push_back(choice);
    }
    return choices;
}

std::span<std::byte> Container(const Choice& choice, int pattern) {
    Pattern& p = TheDocument().patterns[pattern];
    return choice.in_row ? BytesOf(p.rows[0]) : BytesOf(p.conditions);
}

void ShowPattern(HWND dialog, int pattern) {
    TheEditorState().current_pattern = pattern;
    TheEditorState().current_row = 0;
    ShowCommandInForm(dialog);
    ShowConditionsInForm(dialog);
}

int Selection(HWND dialog, int control) {
    return static_cast<int>(SendDlgItemMessageA(dialog, control, CB_GETCURSEL, 0, 0));
}

// Pattern 0 shows the last entry of every list, then pattern 1 a code
// outside it: the box must not keep the entry, and the store must not
// write it into pattern 1.
TEST(SystemComboTest, CodeOutsideTheListIsShownAsNoSelectionAndStoredAsSuch) {
    InEditorDialog([](HWND dialog) {
        for (const Choice& choice : AllChoices()) {
            ASSERT_NE(choice.field, nullptr)
                << "combo " << choice.control << " is bound to nothing";
            const bool is_byte = choice.field->size == 1;
            const std::int64_t no_selection = is_byte ? 255 : -1;
            std::vector<std::int64_t> outside = {choice.count, 255};
            if (!is_byte)
                outside.insert(outside.end(), {-1, 256, 0x7FFFFFFF});
            for (const std::int64_t code : outside) {
                SCOPED_TRACE("combo " + std::to_string(choice.control) + ", code " +
                             std::to_string(code));
                WriteValue(Container(choice, 0), *choice.field, 0, choice.count - 1);
                WriteValue(Container(choice, 1), *choice.field, 0, code);
                ShowPattern(dialog, 0);
                ASSERT_EQ(Selection(dialog, choice.control), choice.count - 1);
                ShowPattern(dialog, 1);
                EXPECT_EQ(Selection(dialog, choice.control), -1);
                StoreCommandFromForm(dialog);
                StoreConditionsFromForm(dialog);
                EXPECT_EQ(ReadValue(Container(choice, 1), *choice.field, 0), no_selection);
                // An entry shown after no selection is shown again.
                ShowPattern(dialog, 0);
                EXPECT_EQ(Selection(dialog, choice.control), choice.count - 1);
            }
        }
    });
}

// Every index of the list is shown as itself and stored unchanged.
TEST(SystemComboTest, CodeInTheListIsShownAndStoredAsItself) {
    InEditorDialog([](HWND dialog) {
        for (const Choice& choice : AllChoices()) {
            ASSERT_NE(choice.field, nullptr);
            for (int code = 0; code < choice.count; ++code) {
                SCOPED_TRACE("combo " + std::to_string(choice.control) + ", code " +
                             std::to_string(code));
                WriteValue(Container(choice, 1), *choice.field, 0, code);
                ShowPattern(dialog, 1);
                EXPECT_EQ(Selection(dialog, choice.control), code);
                StoreCommandFromForm(dialog);
                StoreConditionsFromForm(dialog);
                EXPECT_EQ(ReadValue(Container(choice, 1), *choice.field, 0), code);
            }
        }
    });
}

}  // namespace
}  // namespace velmark
