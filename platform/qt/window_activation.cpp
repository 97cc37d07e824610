// Activation and the keyboard's place. Every top-level window remembers the
// widget in it that had the keyboard last; when the window is active again
// (a modal window over it has ended, or the user comes back from another
// program) that widget gets the keyboard back, as the platform's dialog
// manager does. A disabled window takes no activation and no close request:
// the user is sent on to the enabled window it owns, the modal one that
// disabled it.
//
// Index
//   [SECTION] Remembering
//   [SECTION] Giving the keyboard back
//   [SECTION] Disabled windows
//   [SECTION] Watch
#include <QApplication>
#include <QEvent>

#include "platform/qt/dialog_manager.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {

//-----------------------------------------------------------------------------
// [SECTION] Remembering
//-----------------------------------------------------------------------------

namespace {

// The entry of the top-level window whose widget shows `widget`, if any.
// Pop-ups of a control (a combo box's list) are windows of their own and
// belong to none.
Window* TopLevelOf(QWidget* widget) {
    if (!widget)
        return nullptr;
    Window* top = Find(RootOf(HandleOfWidget(widget)));
    return top && top->widget && top->widget == widget->window() ? top : nullptr;
}

void Remember(QWidget* widget) {
    Window* top = TopLevelOf(widget);
    if (top && widget != top->widget)
        top->last_focus = widget;
}

bool CanTakeFocusBack(const Window& top, const QWidget* widget) {
    return widget && widget != top.widget && widget->isVisible() && widget->isEnabled() &&
           top.widget->isAncestorOf(widget);
}

bool IsTemplateDialog(const Window& w) {
    return w.dialog && w.dialog->from_template;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Giving the keyboard back
//-----------------------------------------------------------------------------

void RestoreFocus(HWND hwnd) {
    Window* top = Find(hwnd);
    if (!top || !top->widget || IsChild(*top) || !top->widget->isEnabled())
        return;
    // Qt's own memory is the freshest (it follows SetFocus on an inactive
    // window too), but disabling a window wipes it; ours outlives that.
    QWidget* back = top->widget->focusWidget();
    if (!CanTakeFocusBack(*top, back))
        back = top->last_focus;
    if (CanTakeFocusBack(*top, back)) {
        const HWND control = HandleOfWidget(back);
        if (IsTemplateDialog(*top) && GetParent(control) == hwnd)
            FocusDialogControl(control);
        else
            back->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (IsTemplateDialog(*top)) {
        if (const HWND first = NextTabStop(hwnd, nullptr, false))
            FocusDialogControl(first);
    } else if (!top->dialog) {
        SetFocus(hwnd);
    }
}

void GiveBackActivation(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->widget || IsChild(*w))
        return;
    if (!w->off_screen && w->widget->isVisible()) {
        w->widget->raise();
        w->widget->activateWindow();
    }
    RestoreFocus(hwnd);
}

//-----------------------------------------------------------------------------
// [SECTION] Disabled windows
//-----------------------------------------------------------------------------

HWND EnabledPopupOf(HWND hwnd) {
    HWND last = nullptr;
    for (HWND candidate : TopLevelWindows()) {
        const Window* c = Find(candidate);
        if (c->parent == hwnd && candidate != hwnd && c->widget->isVisible())
            last = candidate;
    }
    if (!last || IsWindowEnabled(last))
        return last;
    // Owners are made before what they own, so the chain ends.
    return EnabledPopupOf(last);
}

void BringPopupForward(HWND hwnd) {
    const HWND popup = EnabledPopupOf(hwnd);
    Window* w = Find(popup);
    if (!w || !w->widget)
        return;
    w->widget->raise();
    w->widget->activateWindow();
}

//-----------------------------------------------------------------------------
// [SECTION] Watch
//-----------------------------------------------------------------------------

namespace {

void Activated(QWidget* widget, bool active) {
    const HWND hwnd = HandleOfWidget(widget);
    Window* w = Find(hwnd);
    if (!w || w->widget != widget || IsChild(*w))
        return;
    if (active && !IsWindowEnabled(hwnd)) {
        BringPopupForward(hwnd);
        return;
    }
    SendMessageA(hwnd, WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, 0), 0);
}

class FocusWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (!target->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(target);
        switch (event->type()) {
            case QEvent::FocusIn:
                Remember(widget);
                break;
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
                if (widget->isWindow())
                    Activated(widget, event->type() == QEvent::WindowActivate);
                break;
            default:
                break;
        }
        return false;
    }
};

}  // namespace

void InstallFocusMemory() {
    qApp->installEventFilter(new FocusWatch(qApp));
}

}  // namespace velmark::win
