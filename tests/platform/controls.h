// The fixture of the control tests: the editor's template run with a
// recorder of what its dialog is told, and short ways to send a control its
// messages and fill its lists.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/win32.h"
#include "resources/control_ids.h"
#include "tests/platform/support.h"

namespace velmark::test {

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override { InitCommonControls(); }
    void TearDown() override { testing::ResetLayer(); }

    // Runs the editor's template with `act` inside its loop.
    void InEditor(std::function<void(HWND)> act) {
        RunTemplate(ids::kEditorDialog, std::move(act));
    }

    Recorder recorder_;
};

inline LRESULT Send(HWND dialog, int id, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    return SendDlgItemMessageA(dialog, id, message, wparam, lparam);
}

inline LPARAM Text(const char* text) {
    return reinterpret_cast<LPARAM>(text);
}

inline void FillList(HWND dialog, int id, std::initializer_list<const char*> rows) {
    for (const char* row : rows)
        Send(dialog, id, LB_ADDSTRING, 0, Text(row));
}

inline std::string ListText(HWND dialog, int id, int index) {
    char buffer[300] = {};
    Send(dialog, id, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

inline void FillCombo(HWND dialog, int id) {
    for (const char* entry : {"Zero", "One", "Two", "Three"})
        Send(dialog, id, CB_ADDSTRING, 0, Text(entry));
}

}  // namespace velmark::test
