// Dialogs from templates: the dialog font and its units, creation of the
// dialog and its controls in template order, WM_INITDIALOG and the first
// focus, the modal run with the owner disabled, and the dialog class's own
// default processing.
//
// Index
//   [SECTION] Dialog font and units
//   [SECTION] Creation
//   [SECTION] Modal run
//   [SECTION] Dialog class
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <deque>

#include "platform/dialog_template.h"
#include "platform/qt/dialog_manager.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {

//-----------------------------------------------------------------------------
// [SECTION] Dialog font and units
//-----------------------------------------------------------------------------

namespace {

// The templates carry no font, so the layer's own sets the dialog unit: a
// plain sans at a size where every text of the editor fits its rectangle.
constexpr int kDialogFontPixels = 14;
// Smaller than this, the labels get hard to read: a screen too small for
// the dialogs even at this size gets them larger than itself.
constexpr int kSmallestDialogFontPixels = 10;
// What a window manager puts round a dialog, its title bar and borders,
// when the manager does not say: room for a generous one.
constexpr int kFrameAllowanceWidth = 16;
constexpr int kFrameAllowanceHeight = 48;

int LettersWidth(const QFontMetrics& metrics) {
    return metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
}

}  // namespace

// The platform's way: the average width of the 52 letters, rounded, and
// the font's height.
QSize BaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    return QSize((LettersWidth(metrics) / 26 + 1) / 2, metrics.height());
}

QFont DialogFontOfSize(int pixels) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setStyleHint(QFont::SansSerif);
    f.setHintingPreference(QFont::PreferFullHinting);
    // Set as drawn at every size: a caption that would not fit takes the
    // condensed face (FitCaption), and nothing else is squeezed.
    return f;
}

namespace {

QSize UnitsToPixels(const QSize& base, int cx, int cy) {
    return QSize(cx * base.width() / 4, cy * base.height() / 8);
}

// The largest of the program's dialogs, in dialog units.
QSize LargestTemplate() {
    QSize largest;
    for (const DialogTemplate* t : ProgramDialogTemplates())
        largest = largest.expandedTo(QSize(t->cx, t->cy));
    return largest;
}

QSize AvailableArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

}  // namespace

int DialogFontPixelsFor(const QSize& available) {
    const QSize largest = LargestTemplate();
    const QMargins frame = DialogFrameMargins().value_or(
        QMargins(kFrameAllowanceWidth / 2, kFrameAllowanceHeight - kFrameAllowanceWidth / 2,
                 kFrameAllowanceWidth / 2, kFrameAllowanceWidth / 2));
    const QSize room = available.shrunkBy(frame);
    for (int pixels = kDialogFontPixels; pixels > kSmallestDialogFontPixels; --pixels) {
        const QSize need =
            UnitsToPixels(BaseUnitsOf(DialogFontOfSize(pixels)), largest.width(), largest.height());
        if (need.width() <= room.width() && need.height() <= room.height())
            return pixels;
    }
    return kSmallestDialogFontPixels;
}

// One font for every dialog of the run, as the system's is, chosen once for
// the screen the program starts on: the largest size up to the layer's own
// at which the program's largest dialog, with its frame, fits the screen's
// available area. Measured once: every control of a template asks.
const QFont& DialogFont() {
    static const QFont font = DialogFontOfSize(DialogFontPixelsFor(AvailableArea()));
    return font;
}

QSize DialogBaseUnits() {
    static const QSize units = BaseUnitsOf(DialogFont());
    return units;
}

QRect DialogUnitsToPixels(int x, int y, int cx, int cy) {
    const QSize base = DialogBaseUnits();
    auto px_x = [&](int v) { return v * base.width() / 4; };
    auto px_y = [&](int v) { return v * base.height() / 8; };
    return QRect(px_x(x), px_y(y), px_x(cx), px_y(cy));
}

//-----------------------------------------------------------------------------
// [SECTION] Creation
//-----------------------------------------------------------------------------

namespace {

constexpr char kDialogClass[] = "#32770";

QPoint DialogPosition(const DialogTemplate& tmpl, HWND owner, const QSize& size) {
    const QRect offset = DialogUnitsToPixels(tmpl.x, tmpl.y, 0, 0);
    if (tmpl.style & DS_CENTER) {
        // Centred with its frame on the part of the screen no panel covers.
        const QRect area = WorkArea();
        const QMargins frame = DialogFrameMargins().value_or(QMargins());
        const QSize outer = size.grownBy(frame);
        QPoint at(area.left() + (area.width() - outer.width()) / 2,
                  area.top() + (area.height() - outer.height()) / 2);
        // Larger than the area, it keeps its title bar on it.
        at = QPoint(std::max(at.x(), area.left()), std::max(at.y(), area.top()));
        return at + QPoint(frame.left(), frame.top());
    }
    // A classic dialog's place is relative to its owner's client area.
    if (!(tmpl.style & DS_ABSALIGN) && owner)
        return ClientOrigin(owner) + offset.topLeft();
    return offset.topLeft();
}

HWND CreateDialogWindow(const DialogTemplate& tmpl, HINSTANCE instance, HWND owner) {
    const QRect client = DialogUnitsToPixels(0, 0, tmpl.cx, tmpl.cy);
    const QPoint at = DialogPosition(tmpl, owner, client.size());
    CreateParams p;
    p.class_name = kDialogClass;
    p.text = tmpl.caption ? tmpl.caption : "";
    // The modal run shows the dialog once it is ready.
    p.style = tmpl.style & ~WS_VISIBLE;
    p.ex_style = tmpl.ex_style;
    p.SetRect(QRect(at, client.size()));
    // The template places the client area; the frame lies around it.
    p.client_rect = true;
    p.parent = owner;
    p.instance = instance;
    p.font = &DialogFont();
    return CreateWindowFromParams(p);
}

bool CreateItems(const DialogTemplate& tmpl, HWND dialog, HINSTANCE instance) {
    for (const DialogItemTemplate& item : tmpl.items) {
        CreateParams p;
        p.class_name = item.class_name ? item.class_name : "";
        p.text = item.text ? item.text : "";
        p.style = item.style | WS_CHILD;
        p.ex_style = item.ex_style;
        p.SetRect(DialogUnitsToPixels(item.x, item.y, item.cx, item.cy));
        p.parent = dialog;
        p.id = item.id;
        p.instance = instance;
        p.font = &DialogFont();
        if (!CreateWindowFromParams(p))
            return false;
    }
    return true;
}

// Makes the dialog and its controls; nullptr, with nothing left behind, when
// any control can not be made.
HWND CreateDialogFromTemplate(const DialogTemplate& tmpl, HINSTANCE instance, HWND owner,
                              DLGPROC proc) {
    const HWND dialog = CreateDialogWindow(tmpl, instance, owner);
    if (!dialog)
        return nullptr;
    Window* w = Find(dialog);
    w->dialog = std::make_unique<DialogState>();
    const QSize base = DialogBaseUnits();
    w->dialog->base_x = base.width();
    w->dialog->base_y = base.height();
    if (!CreateItems(tmpl, dialog, instance)) {
        DestroyWindow(dialog);
        return nullptr;
    }
    NameControls(dialog);
    w->dialog->proc = proc;
    return dialog;
}

//-----------------------------------------------------------------------------
// [SECTION] Modal run
//-----------------------------------------------------------------------------

std::deque<std::function<void(HWND)>>& ModalHooks() {
    static std::deque<std::function<void(HWND)>> hooks;
    return hooks;
}

DialogState* StateOf(HWND dialog) {
    Window* w = Find(dialog);
    return w ? w->dialog.get() : nullptr;
}

void InitialiseDialog(HWND dialog, LPARAM param) {
    const HWND first = NextTabStop(dialog, nullptr, false);
    const LRESULT set_focus =
        SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
    if (set_focus && first && IsWindow(first))
        FocusDialogControl(first);
    // The procedure may have given the dialog its caption.
    NameControls(dialog);
}

}  // namespace

void QueueModalHook(std::function<void(HWND)> hook) {
    ModalHooks().push_back(std::move(hook));
}

void ClearModalHooks() {
    ModalHooks().clear();
}

std::size_t QueuedModalHookCount() {
    return ModalHooks().size();
}

void RunModalHook(HWND modal) {
    if (ModalHooks().empty())
        return;
    auto hook = std::move(ModalHooks().front());
    ModalHooks().pop_front();
    hook(modal);
}

INT_PTR RunModalDialogWindow(HWND dialog, HWND owner) {
    const bool disable_owner = owner && IsWindowEnabled(owner);
    if (disable_owner)
        EnableWindow(owner, FALSE);
    if (!StateOf(dialog)->ended)
        ShowWindow(dialog, SW_SHOW);
    RunModalLoop(
        dialog, [dialog] { return !StateOf(dialog) || StateOf(dialog)->ended; },
        [dialog](const MSG& msg) {
            return OfferToMessageFilters(msg, MSGF_DIALOGBOX) || HandleDialogMessage(dialog, msg);
        });
    const DialogState* state = StateOf(dialog);
    const INT_PTR result = state && state->ended ? state->result : -1;
    // The owner comes back before the dialog goes, so the activation returns
    // to it, with the keyboard on the control that had it.
    if (disable_owner) {
        EnableWindow(owner, TRUE);
        GiveBackActivation(owner);
    }
    DestroyWindow(dialog);
    return result;
}

INT_PTR RunDialogTemplate(const DialogTemplate& tmpl, HINSTANCE instance, HWND owner, DLGPROC proc,
                          LPARAM param) {
    EnsureLayerStarted();
    InstallAccessibleInterfaces();
    owner = RootOf(owner);
    const HWND dialog = CreateDialogFromTemplate(tmpl, instance, owner, proc);
    if (!dialog)
        return -1;
    InitialiseDialog(dialog, param);
    if (!StateOf(dialog))
        return -1;
    return RunModalDialogWindow(dialog, owner);
}

//-----------------------------------------------------------------------------
// [SECTION] Dialog class
//-----------------------------------------------------------------------------

namespace {

// DC_HASDEFID in the high word of DM_GETDEFID's answer.
constexpr WORD kHasDefaultId = 0x534B;

LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_INITDIALOG:
            return 0;
        case WM_CLOSE: {
            // The close box becomes the Cancel command, unless Cancel is disabled.
            const HWND cancel = GetDlgItem(dialog, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ACTIVATE:
            // The control that had the keyboard when the dialog was left gets it back.
            if (LOWORD(wparam) != WA_INACTIVE)
                RestoreFocus(dialog);
            return 0;
        case DM_GETDEFID:
            return MAKELONG(static_cast<WORD>(DefaultButtonId(dialog)), kHasDefaultId);
        case WM_NEXTDLGCTL:
            MoveDialogFocus(dialog, wparam, lparam);
            return 0;
        default:
            return DefWindowProcA(dialog, message, wparam, lparam);
    }
}

LRESULT CALLBACK DialogWindowProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    DialogState* state = StateOf(dialog);
    if (state && state->proc) {
        if (const INT_PTR handled = state->proc(dialog, message, wparam, lparam)) {
            // Only WM_INITDIALOG passes the procedure's own answer on.
            return message == WM_INITDIALOG ? handled : 0;
        }
    }
    return DefaultDialogProcessing(dialog, message, wparam, lparam);
}

}  // namespace

// A dialog's own widget is a plain window: the dialog manager's keys reach it
// through the queue like any other input.
void RegisterDialogClass() {
    AddClass(WindowClass{.name = kDialogClass, .proc = DialogWindowProc});
}

}  // namespace velmark::win

using namespace velmark::win;

INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR template_name, HWND owner, DLGPROC proc,
                               LPARAM init_param) {
    if (!template_name || !IS_INTRESOURCE(template_name))
        return -1;
    const auto id = static_cast<int>(reinterpret_cast<ULONG_PTR>(template_name));
    const DialogTemplate* tmpl = FindProgramTemplate(id);
    if (!tmpl)
        return -1;
    return RunDialogTemplate(*tmpl, instance, owner, proc, init_param);
}

BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
    Window* w = Find(dialog);
    if (!w || !w->dialog)
        return FALSE;
    w->dialog->result = result;
    w->dialog->ended = true;
    return TRUE;
}
