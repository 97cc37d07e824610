// The bindings against the editor's dialog template: each bound control is
// of the class its kind reads and writes, and each flag's check box carries
// the caption the field table gives the flag. The compiler checks that the
// kinds fit the fields; only the template, which is data, is checked here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/field_table.h"
#include "editor/form_binding.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark::test {
namespace {

const resources::DialogItemTemplate* Item(int control) {
    const resources::DialogTemplate* editor = resources::FindDialogTemplate(ids::kEditorDialog);
    for (const resources::DialogItemTemplate& item : editor->items) {
        if (item.id == control)
            return &item;
    }
    return nullptr;
}

// The template class and style a control of `kind` has.
void ExpectControlOfKind(int control, ControlKind kind) {
    SCOPED_TRACE(control);
    const resources::DialogItemTemplate* item = Item(control);
    ASSERT_NE(item, nullptr);
    const std::string class_name = item->class_name;
    switch (kind) {
        case ControlKind::kSignedNumber:
        case ControlKind::kUnsignedNumber:
            EXPECT_EQ(class_name, "edit");
            break;
        case ControlKind::kCheck:
            EXPECT_EQ(class_name, "button");
            EXPECT_EQ(item->style & 0xF, BS_AUTOCHECKBOX);
            break;
        case ControlKind::kChoice:
            EXPECT_EQ(class_name, "combobox");
            break;
        case ControlKind::kTrackbar:
            EXPECT_EQ(class_name, TRACKBAR_CLASSA);
            break;
    }
}

TEST(BindingTemplate, EachBoundControlIsOfTheClassItsKindNeeds) {
    for (const RowBinding& b : RowBindings)
        ExpectControlOfKind(b.control, b.kind);
    for (const FieldBinding& b : ParameterBindings) {
        if (b.control != 0)
            ExpectControlOfKind(b.control, kParamControlKind);
    }
    for (const FieldBinding& b : FlagBindings) {
        if (b.field != 0)
            ExpectControlOfKind(b.control, ControlKind::kCheck);
    }
    for (const ConditionBinding& b : ConditionBindings)
        ExpectControlOfKind(b.control, b.kind);
}

TEST(BindingTemplate, EachFlagBoxCarriesTheFlagsLabel) {
    for (const FlagDesc& flag : FlagFields()) {
        SCOPED_TRACE(flag.name);
        int control = 0;
        for (const FieldBinding& b : FlagBindings) {
            if (b.field == flag.mask)
                control = b.control;
        }
        const resources::DialogItemTemplate* item = Item(control);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->text, flag.label);
    }
}

}  // namespace
}  // namespace velmark::test
