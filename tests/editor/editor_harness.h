// Drives the real editor dialog offscreen as a user would: clicks on list
// rows and buttons, typing into edit boxes, choosing combo entries,
// dragging trackbars, answering the message box, the name dialog and the
// file dialogs. Every run has a guard, so no test can hang.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/pattern_file.h"
#include "platform/testing.h"
#include "platform/win32.h"

class QWidget;

namespace velmark::test {

//-----------------------------------------------------------------------------
// Running the editor
//-----------------------------------------------------------------------------

// Fails the test and ends every modal loop if it is still running after a
// long while.
class LoopGuard {
  public:
    LoopGuard();

  private:
    QTimer timer_;
};

// Runs the editor dialog over an owner window; `steps` run inside its modal
// loop once it is shown. Afterwards the dialog is closed as a user does it,
// with "Close" and "Yes", unless `close` is false (the steps close it
// themselves). Returns what the modal run returned: 1 after the exit
// question, -1 when the guard fired.
INT_PTR RunEditor(const std::function<void(HWND dialog)>& steps, bool close = true);

// Each test starts with the editor state of a fresh program and runs in a
// fresh folder, which is the current directory (the exchange files live
// there); the one it started in comes back after.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string Path(const std::string& name) const;

    QTemporaryDir folder_;
    std::string start_directory_;
    LoopGuard guard_;
};

//-----------------------------------------------------------------------------
// Acting on controls
//-----------------------------------------------------------------------------

QWidget* Control(HWND dialog, int id);
void ClickButton(HWND dialog, int id);
void ClickListRow(HWND dialog, int list, int row);
// Selects what the box holds and types `text` over it.
void TypeInto(HWND dialog, int id, const std::string& text);
// Clicks the check box when its state is not `checked` yet.
void SetCheck(HWND dialog, int id, bool checked);
// Opens the combo box's list and clicks entry `index`.
void ChooseComboEntry(HWND dialog, int id, int index);
// Takes the thumb and drags it until the trackbar stands at `position`.
void DragTrackbar(HWND dialog, int id, int position);
void PressKey(HWND dialog, int id, int qt_key);
// Turns the mouse wheel by `notches` (positive: away from the user) with the
// pointer over the control's centre, whatever has the keyboard.
void TurnWheelOver(HWND dialog, int id, int notches);
// Presses a key with modifiers (Ctrl+Z: Qt::Key_Z, Qt::ControlModifier) on
// the control, which has the keyboard, then handles what the key posted.
void PressShortcut(HWND dialog, int id, int qt_key, Qt::KeyboardModifiers modifiers);
// Dispatches every message waiting in the queue.
void DispatchWaitingMessages();

//-----------------------------------------------------------------------------
// Reading controls
//-----------------------------------------------------------------------------

std::string ControlText(HWND dialog, int id);
std::string ListRowText(HWND dialog, int list, int row);
int ListSelection(HWND dialog, int list);
int ListCount(HWND dialog, int list);
int ComboSelection(HWND dialog, int id);
int TrackbarPosition(HWND dialog, int id);
bool IsChecked(HWND dialog, int id);

//-----------------------------------------------------------------------------
// Nested modal loops
//-----------------------------------------------------------------------------

struct MessageBoxSeen {
    bool shown = false;
    std::string caption;
    std::string text;
    HWND owner = nullptr;
    int default_button = 0;  // the button Enter presses
    int focused_button = 0;  // the button that has the keyboard when it opens
};

// Answers the next message box with the button `answer`, noting what it said.
void AnswerNextMessageBox(int answer, MessageBoxSeen* seen = nullptr);
// Presses Enter in the next message box, noting what it said.
void PressEnterInNextMessageBox(MessageBoxSeen* seen);
// Types `path` into the next file dialog's name box and presses Enter.
// `once_chosen` runs when the dialog has taken the name, before the editor
// gets it: the moment another program could change the file under it.
void ChooseInNextFileDialog(const std::string& path, const std::function<void()>& once_chosen = {});
// Cancels the next file dialog.
void CancelNextFileDialog();
// Clicks LOAD and opens `path` as a user would: Yes to the question about
// unsaved changes when there are some, OK to the message about a file
// shorter than a pattern file when it is one.
void LoadAsUser(HWND dialog, const std::string& path);
// Clicks SAVE and returns the path its file dialog starts on; the dialog is
// cancelled.
std::string OfferedSavePath(HWND dialog);
// Types `text` into the next name dialog and presses `qt_key` (Enter or Escape).
void EnterInNextNameDialog(const std::string& text, int qt_key);

// Runs `act` from the event loop once `dialog` takes input again (a window
// over it has gone).
void WhenEnabled(HWND dialog, std::function<void()> act);

// Lets the dialog's timer tick arrive, pumping until `done` holds or the
// bound passes; returns whether it held.
bool PumpUntil(const std::function<bool()>& done, int bound_ms = 5000);

//-----------------------------------------------------------------------------
// Files
//-----------------------------------------------------------------------------

std::vector<std::uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const void* data, std::size_t size);
bool FileExists(const std::string& path);
std::vector<std::string> FolderEntries(const std::string& folder);

// The document as bytes, to compare images.
std::vector<std::uint8_t> ImageOf(const PatternFile& file);

}  // namespace velmark::test
