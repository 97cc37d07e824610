// What a screen reader says for a dialog's controls. A name the program
// gave a control through the annotation service (SetHwndPropStr) comes
// first. Otherwise a button, a check box,
// a group box and a label are named by their own text; any other control
// by the text of the label before it in template order, as the platform
// names one: the search goes back through the controls made before it and
// ends at the first label, or at a control that starts a group and is a tab
// stop. A control that finds none is named after its dialog's caption, or,
// for a dialog without one, after the control of the owner that opened it.
//
// Qt names a combo box on Linux by its selected entry, whatever name it is
// given; the layer's combo boxes and dialogs get interfaces of their own.
//
// A group box of a dialog made from a template is the container of the
// controls it frames, as a screen reader presents a group: they are its
// children in the accessibility tree (and it their parent), though all are
// the dialog's children as windows. Qt's own interface of each control is
// kept and only its parent is changed, by a wrapper that passes every other
// question on to it.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

constexpr char kNamedProperty[] = "velmark_named";
constexpr char kAlertProperty[] = "velmark_alert";

bool NamedByOwnText(const Window& w) {
    return w.class_name == "button" || w.class_name == "static";
}

QString WithoutMnemonics(const std::string& text) {
    QString shown = FromAnsi(text);
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

// The platform's label search, back from the control at `index`.
QString LabelBefore(const Window& dialog, std::size_t index) {
    constexpr DWORD kGroupStop = WS_GROUP | WS_TABSTOP;
    while (index-- > 0) {
        const Window* before = Find(dialog.children[index]);
        if (!before)
            continue;
        if (before->class_name == "static")
            return WithoutMnemonics(before->text);
        if ((before->style & kGroupStop) == kGroupStop)
            break;
    }
    return {};
}

// What a control without a label of its own is called: where the user is.
QString PlaceName(const Window& dialog) {
    if (!dialog.text.empty())
        return WithoutMnemonics(dialog.text);
    const Window* owner = Find(dialog.parent);
    if (owner && owner->last_focus) {
        const Window* opener = Find(HandleOfWidget(owner->last_focus));
        if (opener && opener->class_name == "button" && !opener->text.empty())
            return WithoutMnemonics(opener->text);
    }
    return owner ? WithoutMnemonics(owner->text) : QString();
}

//-----------------------------------------------------------------------------
// Group boxes as containers
//-----------------------------------------------------------------------------

bool IsGroupBox(const Window& w) {
    return w.class_name == "button" && (w.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The dialog made from a template that `w` is a control of, or null.
const Window* TemplateDialogOf(const Window& w) {
    if (!IsChild(w))
        return nullptr;
    const Window* dialog = Find(w.parent);
    return dialog && dialog->widget && dialog->dialog && dialog->dialog->from_template ? dialog
                                                                                       : nullptr;
}

// The smallest group box of the same dialog whose rectangle holds all of
// `w`'s; null when none frames it.
const Window* FrameOf(const Window& w) {
    const Window* dialog = TemplateDialogOf(w);
    if (!dialog || !w.widget)
        return nullptr;
    const QRect rect = w.widget->geometry();
    const Window* frame = nullptr;
    qint64 frame_area = 0;
    for (HWND child : dialog->children) {
        const Window* box = Find(child);
        if (!box || box == &w || !box->widget || !IsGroupBox(*box))
            continue;
        const QRect around = box->widget->geometry();
        const qint64 area = qint64{around.width()} * around.height();
        if (around.contains(rect) && (!frame || area < frame_area)) {
            frame = box;
            frame_area = area;
        }
    }
    return frame;
}

// The accessible parent of a control: its frame, or its dialog.
QAccessibleInterface* ContainerInterface(const Window& w) {
    if (const Window* frame = FrameOf(w))
        return QAccessible::queryAccessibleInterface(frame->widget);
    const Window* dialog = Find(w.parent);
    return dialog && dialog->widget ? QAccessible::queryAccessibleInterface(dialog->widget)
                                    : nullptr;
}

// The controls of `container` (a template dialog or one of its group boxes)
// whose accessible parent it is, in template order.
std::vector<QWidget*> Members(const Window& container) {
    const Window* dialog = IsChild(container) ? Find(container.parent) : &container;
    std::vector<QWidget*> members;
    if (!dialog)
        return members;
    const Window* wanted = IsChild(container) ? &container : nullptr;
    for (HWND child : dialog->children) {
        const Window* control = Find(child);
        if (control && control->widget && FrameOf(*control) == wanted)
            members.push_back(control->widget);
    }
    return members;
}

QAccessibleInterface* MemberAt(const Window* container, int index) {
    if (!container || index < 0)
        return nullptr;
    const std::vector<QWidget*> members = Members(*container);
    return index < static_cast<int>(members.size())
               ? QAccessible::queryAccessibleInterface(members[static_cast<std::size_t>(index)])
               : nullptr;
}

int MemberCount(const Window* container) {
    return container ? static_cast<int>(Members(*container).size()) : 0;
}

int IndexOfMember(const Window* container, const QAccessibleInterface* child) {
    if (!container || !child)
        return -1;
    const std::vector<QWidget*> members = Members(*container);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i] == child->object())
            return static_cast<int>(i);
    }
    return -1;
}

const Window* WindowOfWidget(const QWidget* widget) {
    const Window* w = Find(HandleOfWidget(widget));
    return w && w->widget == widget ? w : nullptr;
}

// A group box: a container named by its caption, or by the name the
// program gave it.
class GroupBoxInterface : public QAccessibleWidget {
  public:
    explicit GroupBoxInterface(QWidget* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            const Window* w = WindowOfWidget(widget());
            return w ? WithoutMnemonics(w->text) : QString();
        }
        return QAccessibleWidget::text(t);
    }
    QAccessibleInterface* parent() const override {
        const Window* w = WindowOfWidget(widget());
        return w ? ContainerInterface(*w) : QAccessibleWidget::parent();
    }
    int childCount() const override { return MemberCount(WindowOfWidget(widget())); }
    QAccessibleInterface* child(int index) const override {
        return MemberAt(WindowOfWidget(widget()), index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return IndexOfMember(WindowOfWidget(widget()), child);
    }
};

// Qt's own interface of a control, with its container as its parent.
class ControlInterface : public QAccessibleInterface {
  public:
    explicit ControlInterface(QAccessibleInterface* own) : own_(own), object_(own->object()) {}

    bool isValid() const override { return object_ && own_->isValid(); }
    // Asked once more as Qt's cache is emptied at exit, which may have
    // deleted Qt's own interface first: answered without it.
    QObject* object() const override { return object_; }
    QWindow* window() const override { return own_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return own_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return own_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return own_->childAt(x, y); }
    QAccessibleInterface* parent() const override {
        const Window* w = WindowOfWidget(static_cast<QWidget*>(own_->object()));
        return w ? ContainerInterface(*w) : own_->parent();
    }
    QAccessibleInterface* child(int index) const override { return own_->child(index); }
    int childCount() const override { return own_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return own_->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return own_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { own_->setText(t, text); }
    QRect rect() const override { return own_->rect(); }
    QAccessible::Role role() const override { return own_->role(); }
    QAccessible::State state() const override { return own_->state(); }
    QColor foregroundColor() const override { return own_->foregroundColor(); }
    QColor backgroundColor() const override { return own_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return own_->interface_cast(type);
    }
    void virtual_hook(int id, void* data) override { own_->virtual_hook(id, data); }

  private:
    // Held by Qt's cache of interfaces, which keeps it until the end.
    QAccessibleInterface* own_;
    QPointer<QObject> object_;
};

// The widget whose own interface Qt is making: the layer's factory stands
// aside for it.
const QObject* g_making_own = nullptr;

QAccessibleInterface* OwnInterface(QWidget* widget) {
    const QObject* outer = std::exchange(g_making_own, widget);
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(widget);
    g_making_own = outer;
    return own;
}

// The combo box as the platform shows it to a screen reader: its name, and
// the selected entry as its value and as the text it shows.
class ComboBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ComboBoxInterface(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QAccessibleInterface* parent() const override {
        const Window* w = WindowOfWidget(widget());
        return w ? ContainerInterface(*w) : QAccessibleWidget::parent();
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return Shown();
        return QAccessibleWidget::text(t);
    }

    // The shown entry, read only.
    QString text(int start, int end) const override { return Shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(Shown().size()); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    // The drop-down list, open or not, as Qt gives it.
    int childCount() const override { return ListInterface() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? ListInterface() : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child == ListInterface() ? 0 : -1;
    }

  private:
    QString Shown() const { return static_cast<const QComboBox*>(widget())->currentText(); }
    QAccessibleInterface* ListInterface() const {
        auto* box = static_cast<QComboBox*>(widget());
        return box->view() ? QAccessible::queryAccessibleInterface(box->view()) : nullptr;
    }
};

// A dialog, or a message box, which a screen reader reads out on its own.
class DialogInterface : public QAccessibleWidget {
  public:
    explicit DialogInterface(QWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    QAccessible::Role role() const override {
        return widget()->property(kAlertProperty).toBool() ? QAccessible::AlertMessage
                                                           : QAccessible::Dialog;
    }
    // Its controls but those a group box frames, and the group boxes.
    int childCount() const override { return MemberCount(Self()); }
    QAccessibleInterface* child(int index) const override { return MemberAt(Self(), index); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return IndexOfMember(Self(), child);
    }

  private:
    const Window* Self() const { return WindowOfWidget(widget()); }
};

QAccessibleInterface* LayerInterfaces(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (object == g_making_own)
        return nullptr;
    const Window* w = WindowOfWidget(widget);
    if (!w)
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return new ComboBoxInterface(box);
    if (!IsChild(*w) && w->dialog && w->dialog->from_template)
        return new DialogInterface(widget);
    if (IsGroupBox(*w) && TemplateDialogOf(*w))
        return new GroupBoxInterface(widget);
    // Every control, so that it answers for its place whenever it is asked,
    // not only for the place it had when first asked.
    if (TemplateDialogOf(*w)) {
        if (QAccessibleInterface* own = OwnInterface(widget))
            return new ControlInterface(own);
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(LayerInterfaces);
        return true;
    }();
    (void)installed;
}

namespace {

// Control `index` of `dialog` gets the name the platform finds for it,
// unless it names itself or the program named it.
void GiveFoundName(const Window& dialog, std::size_t index) {
    const Window* control = Find(dialog.children[index]);
    if (!control || !control->widget || NamedByOwnText(*control) ||
        !control->annotated_name.isNull())
        return;
    QString name = LabelBefore(dialog, index);
    if (name.isEmpty())
        name = PlaceName(dialog);
    if (control->widget->accessibleName() != name)
        control->widget->setAccessibleName(name);
}

bool IsNamed(const Window* dialog) {
    return dialog && dialog->widget && dialog->widget->property(kNamedProperty).toBool();
}

}  // namespace

void NameControls(HWND dialog) {
    Window* w = Find(dialog);
    if (!w || !w->widget)
        return;
    w->widget->setProperty(kNamedProperty, true);
    for (std::size_t i = 0; i < w->children.size(); ++i)
        GiveFoundName(*w, i);
}

void NameControlsAgain(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (!w || !w->widget)
        return;
    const HWND dialog = IsChild(*w) ? w->parent : hwnd;
    if (IsNamed(Find(dialog)))
        NameControls(dialog);
}

void ShowAsAlert(HWND box, const QString& text) {
    if (Window* w = Find(box); w && w->widget) {
        w->widget->setProperty(kAlertProperty, true);
        w->widget->setAccessibleDescription(text);
    }
}

//-----------------------------------------------------------------------------
// The annotation service
//-----------------------------------------------------------------------------

namespace {

bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

bool IsClientArea(DWORD object_id, DWORD child_id) {
    return object_id == static_cast<DWORD>(OBJID_CLIENT) &&
           child_id == static_cast<DWORD>(CHILDID_SELF);
}

// The name goes on the widget at once and stays there; the label search
// leaves a window with a name of its own alone.
class AccPropServices final : public IAccPropServices {
  public:
    ULONG Release() override { return 1; }

    HRESULT SetHwndPropStr(HWND hwnd, DWORD object_id, DWORD child_id, MSAAPROPID property,
                           LPCWSTR text) override {
        Window* w = Find(hwnd);
        if (!w || !w->widget || !text || !IsClientArea(object_id, child_id) ||
            !SameGuid(property, PROPID_ACC_NAME))
            return E_INVALIDARG;
        w->annotated_name = QString::fromUtf16(text);
        if (w->widget->accessibleName() != w->annotated_name)
            w->widget->setAccessibleName(w->annotated_name);
        return S_OK;
    }

    HRESULT ClearHwndProps(HWND hwnd, DWORD object_id, DWORD child_id, const MSAAPROPID* properties,
                           int count) override {
        Window* w = Find(hwnd);
        if (!w || !IsClientArea(object_id, child_id) || (count > 0 && !properties))
            return E_INVALIDARG;
        for (int i = 0; i < count; ++i) {
            if (!SameGuid(properties[i], PROPID_ACC_NAME))
                return E_INVALIDARG;
        }
        if (count == 0 || w->annotated_name.isNull())
            return S_OK;
        w->annotated_name = QString();
        if (w->widget)
            w->widget->setAccessibleName(QString());
        // Back to the name the platform finds for this control alone.
        const Window* dialog = IsChild(*w) ? Find(w->parent) : nullptr;
        if (IsNamed(dialog)) {
            const auto& children = dialog->children;
            const auto at = std::find(children.begin(), children.end(), hwnd);
            if (at != children.end())
                GiveFoundName(*dialog, static_cast<std::size_t>(at - children.begin()));
        }
        return S_OK;
    }
};

// COM's thread state, as far as the one object needs it.
int g_com_initialized = 0;

}  // namespace

}  // namespace velmark::win

using velmark::win::AccPropServices;

HRESULT WINAPI CoInitializeEx(LPVOID, DWORD) {
    return velmark::win::g_com_initialized++ == 0 ? S_OK : S_FALSE;
}

void WINAPI CoUninitialize() {
    if (velmark::win::g_com_initialized > 0)
        --velmark::win::g_com_initialized;
}

HRESULT WINAPI CoCreateInstance(REFCLSID class_id, LPUNKNOWN, DWORD, REFIID interface_id,
                                LPVOID* object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    if (velmark::win::g_com_initialized == 0)
        return CO_E_NOTINITIALIZED;
    if (!velmark::win::SameGuid(class_id, CLSID_AccPropServices))
        return REGDB_E_CLASSNOTREG;
    if (!velmark::win::SameGuid(interface_id, IID_IAccPropServices))
        return E_NOINTERFACE;
    static AccPropServices services;
    *object = static_cast<IAccPropServices*>(&services);
    return S_OK;
}

BOOL WINAPI SystemParametersInfoA(UINT action, UINT, LPVOID param, UINT) {
    if (action != SPI_GETSCREENREADER || !param) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<BOOL*>(param) = QAccessible::isActive() ? TRUE : FALSE;
    return TRUE;
}
