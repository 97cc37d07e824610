// Internals shared by the files of the Qt half of the layer. Not for use
// above platform/: the editor and the shell see win32.h only.
//
// Index
//   [SECTION] Window table
//   [SECTION] Window classes
//   [SECTION] Message queue and modal loops
//   [SECTION] Dialogs
//   [SECTION] Text in the ANSI code page
//   [SECTION] Input translation
//   [SECTION] Activation and focus memory
#pragma once

#include <QKeyEvent>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32.h"

namespace velmark::win {

//-----------------------------------------------------------------------------
// [SECTION] Window table
//-----------------------------------------------------------------------------

struct DialogState;
struct Window;

// Makes the Qt widget that shows a window of a built-in class.
using WidgetFactory = QWidget* (*)(Window& window, QWidget* parent);

// One window: what the platform keeps for a handle, plus the Qt widget that
// shows it. The table owns every entry; the widget is released when the
// entry goes.
struct Window {
    HWND handle = nullptr;
    std::string class_name;
    WNDPROC proc = nullptr;
    HWND parent = nullptr;  // the parent of a child, the owner of a top-level window
    int id = 0;
    DWORD style = 0;
    DWORD ex_style = 0;
    HINSTANCE instance = nullptr;
    UINT class_style = 0;
    HBRUSH background = nullptr;
    std::string text;  // ANSI
    LONG_PTR user_data = 0;
    std::vector<HWND> children;  // creation order: the z-order and the tab order
    // The first child with each identifier, for GetDlgItem: a dialog's
    // controls are found by identifier many times for each thing the user does.
    std::unordered_map<int, HWND> first_child_with_id;
    QPointer<QWidget> widget;
    // The class's factory that made the widget; null for a plain window or
    // a widget the window adopted.
    WidgetFactory made_by = nullptr;
    // How a new window text appears on screen (a caption, a button face).
    std::function<void(const std::string&)> show_text;
    // How a control takes a new rectangle (a combo box's is its dropped height).
    std::function<void(const QRect&)> place;
    std::unique_ptr<DialogState> dialog;  // set for windows the dialog manager made
    // The widget inside this top-level window that had the keyboard last.
    QPointer<QWidget> last_focus;
    // The name a screen reader says for it, as the program gave it through
    // the annotation service; null when the platform names it.
    QString annotated_name;
    // A top-level window of no area: the display can show no such window, so
    // it stays off the screen (and out of the desktop's window list).
    bool off_screen = false;

    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
};

// The entry behind a handle, or nullptr for a handle that names no window.
Window* Find(HWND hwnd);
// The widget of `hwnd` as `factory` made it, or nullptr when the handle
// names no window or a window whose widget something else made. Cheaper
// than a dynamic cast, which every message to a control would pay.
template <typename Widget>
Widget* WidgetMadeBy(HWND hwnd, WidgetFactory factory) {
    Window* w = Find(hwnd);
    return w && w->made_by == factory ? static_cast<Widget*>(w->widget.data()) : nullptr;
}

// The window a widget (or one of its inner widgets) shows, or nullptr.
HWND HandleOfWidget(const QWidget* widget);
// The top-level window of a window (itself when it is top-level).
HWND RootOf(HWND hwnd);
bool IsChild(const Window& w);
// Position and size in pixels: screen coordinates for top-level windows,
// parent client coordinates for children.
struct CreateParams {
    std::string class_name;
    std::string text;
    DWORD style = 0;
    DWORD ex_style = 0;
    int x = 0, y = 0, width = 0, height = 0;
    // For a top-level window: the rectangle is its client area (a dialog's),
    // not its outer frame.
    bool client_rect = false;
    HWND parent = nullptr;
    int id = 0;
    HINSTANCE instance = nullptr;
    LPVOID param = nullptr;
    const QFont* font = nullptr;  // the dialog font for dialog items
    // A widget made elsewhere that the window takes as its own, keeping its
    // flags and title; the caller owns it and takes it back before the
    // window is destroyed.
    QWidget* adopt = nullptr;

    void SetRect(const QRect& r) {
        x = r.x();
        y = r.y();
        width = r.width();
        height = r.height();
    }
};
// Creates the window and sends WM_CREATE; nullptr when the class is unknown
// or the procedure refuses the creation.
HWND CreateWindowFromParams(const CreateParams& params);
// Puts a window at a rectangle: in screen pixels for a top-level window (its
// frame's corner, or its client area's when `client_rect`), in its parent's
// client pixels for a child.
void PlaceWindow(Window& w, int x, int y, int width, int height, bool client_rect = false);
void PlaceTopLevel(Window& w, int x, int y, int width, int height, bool client_rect = false);
// The desktop window's handle: an entry without a widget.
HWND DesktopHandle();
// Client-area origin of a window in screen pixels.
QPoint ClientOrigin(HWND hwnd);
// Parts a window from its widget, which stays its caller's (an adopted one).
void ReleaseWidget(HWND hwnd);
// Frees every window and its widget at once, with no messages: the
// application is going away.
void ReleaseAllWindows();
// Every top-level window that has a widget, in creation order.
std::vector<HWND> TopLevelWindows();
// Makes the title the display shows for a top-level window empty, where Qt
// would put the program's name in its place.
void ShowEmptyTitle(QWidget* window);
// What the window manager puts round a dialog (title bar and borders),
// asked of it once before any is shown; nullopt when it does not say.
std::optional<QMargins> DialogFrameMargins();
// The frame round a top-level window: as shown, or as it will be.
QMargins FrameMarginsOf(const QWidget* window);
// The part of the screen windows may use: the screen less the panels.
QRect WorkArea();
// Empty: the screen's own work area. Tests set another, as a desktop with
// panels would give, where the test platform has none.
QRect& WorkAreaForTests();

//-----------------------------------------------------------------------------
// [SECTION] Window classes
//-----------------------------------------------------------------------------

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    WidgetFactory factory = nullptr;  // nullptr: a plain window of a program's class
};

// Class names compare without regard to case, as on the platform.
const WindowClass* FindClass(std::string_view name);
ATOM AddClass(WindowClass cls);
void RemoveClass(std::string_view name);
// The built-in control classes; each control family registers its own.
void RegisterButtonClass();
void RegisterStaticClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterComboBoxClass();
void RegisterTrackbarClass();
// A trackbar's thumb in its widget's coordinates; empty for another window.
QRect TrackbarThumbRect(HWND hwnd);
// An edit's text as it shows it: cut with an ellipsis where it does not
// fit and the box lacks the keyboard; empty for another window.
QString EditShownText(HWND hwnd);
void RegisterDialogClass();
// Starts the layer once, on the first call that needs it: registers the
// predefined control classes and installs the dialog keys, the activation
// watch, the focus memory and the release of every window at exit.
void EnsureLayerStarted();

// A caption's font: `font`, or its condensed face when the text would not
// fit `room` pixels. FitCaption gives a label's or a button's caption that
// font, and again whenever the control's size changes.
QFont CaptionFont(const QFont& font, const QString& text, int room);
void FitCaption(QWidget* control);
// Set on a label the layer sized to its text itself: FitCaption leaves it.
inline constexpr char kLaidOutProperty[] = "velmark_laid_out";

// Sends a control's notification to its parent as WM_COMMAND.
void NotifyParent(HWND control, WORD code);

//-----------------------------------------------------------------------------
// [SECTION] Message queue and modal loops
//-----------------------------------------------------------------------------

// Lets Qt deliver what is pending (input becomes our messages).
void ProcessQtEvents();
// Drops the queued messages of a window that is going away.
void ForgetMessagesOf(HWND hwnd);
void KillTimersOf(HWND hwnd);
void KillAllTimers();
// Called by the timers when one is due: queues its WM_TIMER unless one is
// already waiting.
void QueueTimerMessage(HWND hwnd, UINT_PTR id, TIMERPROC proc);
void DropTimerMessage(HWND hwnd, UINT_PTR id);

// Runs a modal loop for `modal` until `done` says so: takes every message of
// the thread from our queue, offers it to `filter` first (the dialog
// manager's keys), dispatches the rest. A WM_QUIT ends the loop and is put
// back for the outer loop. Returns false when it ended on WM_QUIT.
bool RunModalLoop(HWND modal, const std::function<bool()>& done,
                  const std::function<bool(const MSG&)>& filter = {});
// Ends every modal loop at once (test guards).
void AbandonModalLoops();

//-----------------------------------------------------------------------------
// [SECTION] Dialogs
//-----------------------------------------------------------------------------

struct DialogState {
    DLGPROC proc = nullptr;
    INT_PTR result = 0;
    bool ended = false;
    bool from_template = true;  // false for file dialogs, which only borrow a handle
    LONG base_x = 0, base_y = 0;
};

// The layer's dialog font and its base units, the platform's way.
const QFont& DialogFont();
// The pixel size of the dialog font on a screen whose available area is
// this large (in device-independent pixels).
int DialogFontPixelsFor(const QSize& available);
// The dialog font at a pixel size, and the base units of a font.
QFont DialogFontOfSize(int pixels);
QSize BaseUnitsOf(const QFont& font);
QSize DialogBaseUnits();
QRect DialogUnitsToPixels(int x, int y, int cx, int cy);

struct DialogTemplate;
// Creates a dialog from a template, runs it modally and destroys it.
INT_PTR RunDialogTemplate(const DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc,
                          LPARAM param);
// The dialog manager's handling of one queued message; true when used.
bool HandleDialogMessage(HWND dialog, const MSG& msg);
// Gives every modal loop's test hook its chance (testing.h).
void RunModalHook(HWND modal);
// Screen readers: the layer's own interfaces for dialogs and combo boxes
// (installed before the first dialog is made), the names of a dialog's
// controls as the platform gives them, given again when a label or the
// caption changes, and a message box's text.
void InstallAccessibleInterfaces();
void NameControls(HWND dialog);
void NameControlsAgain(HWND changed);
void ShowAsAlert(HWND box, const QString& text);

//-----------------------------------------------------------------------------
// [SECTION] Text in the ANSI code page
//-----------------------------------------------------------------------------

// The file dialogs forget the folder of the last confirmed one (tests).
void ForgetLastFileDialogFolder();
QString FromAnsi(std::string_view ansi);
// Characters the code page lacks become '?', as the platform's conversion does.
std::string ToAnsi(const QString& text);
// nullopt when some character has no encoding in the code page.
std::optional<std::string> ToAnsiExact(const QString& text);
// Copies at most size - 1 bytes and a NUL without splitting a character;
// returns the bytes copied.
LRESULT CopyTextOut(std::string_view text, WPARAM size, LPARAM buffer);
std::string TextArgument(LPARAM text);

//-----------------------------------------------------------------------------
// [SECTION] Input translation
//-----------------------------------------------------------------------------

// The virtual-key code of a Qt key, or 0.
int VirtualKeyOf(int qt_key);
// Posts a key message for a window, remembering the character it carries.
void PostKeyMessage(HWND hwnd, UINT message, int vk, const QString& text,
                    Qt::KeyboardModifiers modifiers);
// Posts the key message a Qt key event makes for a window.
void TranslateKeyEvent(HWND hwnd, QKeyEvent* event, bool down);
// True while the last key pressed was Alt alone.
bool MenuKeyAlone();
// The keyboard modifiers of the key message taken last from the queue.
Qt::KeyboardModifiers LastKeyModifiers();
void InstallDialogKeyFilter();
// The key message read last, for GetKeyState.
void NoteKeyInput(int vk, bool down, Qt::KeyboardModifiers modifiers);
// Offers a message to the thread's WH_MSGFILTER hooks with `code` (for
// example MSGF_DIALOGBOX); true when one of them took it.
bool OfferToMessageFilters(const MSG& msg, int code);
bool HasMessageFilters();
// Forgets every hook (tests).
void RemoveAllHooks();
void InstallActivationWatch();
// The end of the process from outside, as the platform tells it a session
// ends: on SIGTERM or SIGHUP, and when the display destroys one of the
// program's windows, every top-level window gets WM_ENDSESSION (wParam
// TRUE) and the process ends right after, as the platform ends it.
void WatchForSessionEnd();

//-----------------------------------------------------------------------------
// [SECTION] Activation and focus memory
//-----------------------------------------------------------------------------

// Remembers, for every top-level window, the widget in it that had the
// keyboard last, and tells windows of their activation (WM_ACTIVATE).
void InstallFocusMemory();
// Gives the keyboard back to the control of a top-level window that had it
// last (the first tab stop of a dialog when that one is gone).
void RestoreFocus(HWND top);
// Activates a top-level window again after a modal window over it ends.
void GiveBackActivation(HWND top);
// The window a disabled window sends the user to: the last enabled window
// in the chain of visible windows it owns; nullptr when there is none.
HWND EnabledPopupOf(HWND hwnd);
// Raises and activates EnabledPopupOf(hwnd), if any.
void BringPopupForward(HWND hwnd);

}  // namespace velmark::win
