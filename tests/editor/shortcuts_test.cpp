// The editor's shortcuts against the keys that look like them: Ctrl+Alt is
// AltGr on many keyboards, which types letters (on some layouts "z", "y",
// "s" or "o" among them), so it must never undo, redo, save or load. On
// Windows AltGr arrives as WM_KEYDOWN with Ctrl and Alt down; the Qt layer
// sends any Alt key as WM_SYSKEYDOWN, which the filter never looks at, so
// the choice is tested here rather than through the dialog.
#include "editor/shortcuts.h"

#include <gtest/gtest.h>

namespace velmark::test {
namespace {

TEST(ShortcutCommandTest, CtrlWithAltIsNeverAShortcut) {
    for (const int key : {'Z', 'Y', 'S', 'O'}) {
        for (const bool shift : {false, true}) {
            SCOPED_TRACE(::testing::Message() << static_cast<char>(key) << " shift " << shift);
            EXPECT_NE(ShortcutCommand(key, true, shift, false), 0);
            EXPECT_EQ(ShortcutCommand(key, true, shift, true), 0);
            EXPECT_EQ(ShortcutCommand(key, false, shift, false), 0);
        }
    }
}

}  // namespace
}  // namespace velmark::test
