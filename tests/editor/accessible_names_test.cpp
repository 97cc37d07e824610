// The names the editor gives its controls for screen readers: each field's
// control by the field's label, every number box, slider, combo box and list
// of the template named, and no two alike.
#include "editor/accessible_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "editor/form_binding.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark::test {
namespace {

std::string NameOf(int control) {
    for (const ControlName& named : EditorControlNames()) {
        if (named.control == control)
            return named.name;
    }
    return {};
}

TEST(AccessibleNames, FieldsAreNamedByTheirLabelsAndTheRestByWhatTheyActOn) {
    struct Case {
        int control;
        const char* name;
    };
    const Case cases[] = {
        {ids::kRangeMin, "Range Min"},
        {ids::kRangeMax, "Range Max"},
        {ids::kYMin, "Y-Axis Min"},
        {ids::kYMax, "Y-Axis Max"},
        {ids::kParam0, "Parameter 1"},
        {ids::kParam4, "Parameter 5"},
        {ids::kTypeCombo, "Type"},
        {ids::kDpadCombo, "D-Pad Input"},
        {ids::kExtraValue, "Extra Command Value"},
        {ids::kFlagExtraCommand, "Extra Command Flags"},
        {ids::kComflgUse, "COMFLG Use"},
        {ids::kComflgValue, "COMFLG Value"},
        {ids::kMyStatusCombo, "My Status"},
        {ids::kMyHealthCombo, "My Health"},
        {ids::kActionTypeCombo, "Action Type"},
        {ids::kAnimationAni, "Ani"},
        {ids::kAnimationPat, "Pat"},
        {ids::kAtComLevel, "At COM Level"},
        {ids::kNoRetryFrames, "Frames to not retry on failure"},
        {ids::kWeightTrackbar, "Weight"},
        {ids::kWeightValue, "Weight value"},
        {ids::kFrequencyTrackbar, "Frequency"},
        {ids::kFrequencyValue, "Frequency value"},
        {ids::kGuardTrackbar, "Guard %"},
        {ids::kGuardValue, "Guard % value"},
        {ids::kPatternList, "Patterns"},
        {ids::kCommandList, "Command rows"},
        {ids::kCommandCopy, "Copy row"},
        {ids::kPatternCopy, "Copy pattern"},
        {ids::kCommandInsert, "Insert row"},
        {ids::kPatternInsert, "Insert pattern"},
        {ids::kCommandPasteFromFile, "Paste row from file"},
        {ids::kPatternPasteFromFile, "Paste pattern from file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(NameOf(c.control), c.name);
    }
}

TEST(AccessibleNames, EveryFieldControlIsNamedFromTheFieldTable) {
    for (const RowBinding& b : RowBindings)
        EXPECT_EQ(NameOf(b.control), kRowFields[b.field].label) << b.control;
    for (const ConditionBinding& b : ConditionBindings)
        EXPECT_EQ(NameOf(b.control), kConditionFields[b.word].label) << b.control;
    for (const FieldBinding& b : FlagBindings) {
        if (b.field == 0)
            continue;
        for (const FlagDesc& flag : kFlagFields) {
            if (flag.mask == b.field) {
                EXPECT_EQ(NameOf(b.control), flag.label) << b.control;
            }
        }
    }
}

// Every control of the template a screen reader cannot name by its own text
// (a number box, a slider, a combo box, a list) is named, and so is every
// button whose caption another button has too; no control twice, no name
// twice, no control the template lacks.
TEST(AccessibleNames, EveryControlWithoutAnOwnNameIsNamedOnceAndNoTwoAlike) {
    const resources::DialogTemplate* editor = resources::FindDialogTemplate(ids::kEditorDialog);
    ASSERT_NE(editor, nullptr);
    std::multiset<std::string> captions;
    for (const resources::DialogItemTemplate& item : editor->items)
        captions.insert(item.text);
    for (const resources::DialogItemTemplate& item : editor->items) {
        const std::string class_name = item.class_name;
        const bool names_itself =
            class_name == "static" || (class_name == "button" && captions.count(item.text) == 1);
        if (item.id > 0 && !names_itself) {
            EXPECT_NE(NameOf(item.id), "") << item.order << " " << class_name << " " << item.text;
        }
    }

    std::set<int> controls;
    std::set<std::string> names;
    for (const ControlName& named : EditorControlNames()) {
        SCOPED_TRACE(named.name);
        EXPECT_FALSE(named.name.empty());
        EXPECT_TRUE(controls.insert(named.control).second) << "named twice";
        EXPECT_TRUE(names.insert(named.name).second) << "two controls of this name";
        bool in_template = false;
        for (const resources::DialogItemTemplate& item : editor->items)
            in_template = in_template || item.id == named.control;
        EXPECT_TRUE(in_template);
    }
}

}  // namespace
}  // namespace velmark::test
