// Test facilities of the platform layer: reach the Qt widget behind a
// window, act inside a modal loop, slow the file layer's reads down. Only
// tests, tools and the layer itself include this file; the editor and the
// shell never do.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/win32.h"

class QWidget;
class QFileDialog;
class QRect;
class QFont;
class QSize;

namespace velmark::testing {

// The Qt widget that shows a window, or nullptr for a handle that names none.
QWidget* WidgetOf(HWND hwnd);
// The window a widget (or one of its inner widgets) shows, or nullptr.
HWND HandleOf(const QWidget* widget);

// Runs `action` once, from inside the next modal loop that starts (a dialog,
// a message box or a file dialog), after its window is shown; `modal` is
// that window. Actions queue up: each loop takes the next one.
void RunInNextModalLoop(std::function<void(HWND modal)> action);
// The actions queued above that no loop has taken yet. A test checks there
// are none when its dialogs are done: an action left over would run in a
// later loop (another test's, or the wrong kind of window), on objects that
// may be gone by then. ForgetModalActions drops them.
std::size_t ModalActionsWaiting();
void ForgetModalActions();
// Where a trackbar's thumb stands, in its widget's coordinates, as the
// trackbar itself hit-tests a press; empty for another window.
QRect TrackbarThumb(HWND trackbar);
// An edit box's text as the box shows it now: its whole text, or, where that
// does not fit and the box lacks the keyboard, its start and an ellipsis.
// Empty for another window.
std::string EditShownText(HWND edit);
// Turns the mouse wheel by `notches` (positive: away from the user) with the
// pointer over the window's centre, as the window system delivers it: to the
// widget under the pointer, whatever has the keyboard.
void TurnWheelOver(HWND hwnd, int notches);
// The Qt file dialog behind the handle a file dialog's modal loop gets, or
// nullptr.
QFileDialog* FileDialogOf(HWND modal);
// Ends every running modal loop at once (a test's guard against a hang);
// DialogBoxParamA then returns -1.
void AbandonModalLoops();
// The pixel size the layer gives its dialog font on a screen whose available
// area is this large (device-independent pixels).
int DialogFontPixelsFor(int available_width, int available_height);
// The dialog font the layer uses at that pixel size, and its base units
// (the pixels of 4 x 8 dialog units).
QFont DialogFontOfPixels(int pixels);
QSize DialogBaseUnitsOf(const QFont& font);
// The font a caption (a label, a button's text) of `font` takes to show
// `text` in `room` pixels.
QFont CaptionFontFor(const QFont& font, const char* text, int room);
// From now on the work area (the screen less the panels of a desktop) is
// `area`, whatever the screen says; an empty one, or ResetLayer, gives the
// screen's own again.
void SetWorkArea(const QRect& area);
// Forgets queued actions and makes the trackbar class unknown again, as
// before InitCommonControls, and the folder of the last file dialog.
void ResetLayer();
// From now on every file read of more than one byte goes in two parts, with
// a pause of `pause_ms` between them, so that another process can write in
// the middle of a read; 0 reads whole again. Only races are tested with it.
void SplitEachRead(unsigned pause_ms);
// From now on GetFileInformationByHandleEx gives file times without their
// fraction of a second, as FAT, exFAT and many network shares keep them;
// false gives them whole again.
void KeepFileTimesToWholeSeconds(bool whole_seconds);

}  // namespace velmark::testing
