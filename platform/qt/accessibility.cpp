// What a screen reader says for a dialog's controls. A button, a check box,
// a group box and a label are named by their own text; any other control
// by the text of the label before it in template order, as the platform
// names one: the search goes back through the controls made before it and
// ends at the first label, or at a control that starts a group and is a tab
// stop. A control that finds none is named after its dialog's caption, or,
// for a dialog without one, after the control of the owner that opened it.
//
// Qt names a combo box on Linux by its selected entry, whatever name it is
// given; the layer's combo boxes and dialogs get interfaces of their own.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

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

// The combo box as the platform shows it to a screen reader: its name, and
// the selected entry as its value and as the text it shows.
class ComboBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ComboBoxInterface(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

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
};

QAccessibleInterface* LayerInterfaces(const QString&, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    const Window* w = Find(HandleOfWidget(widget));
    if (!w || w->widget != widget)
        return nullptr;
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return new ComboBoxInterface(box);
    if (!IsChild(*w) && w->dialog && w->dialog->from_template)
        return new DialogInterface(widget);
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

void NameControls(HWND dialog) {
    Window* w = Find(dialog);
    if (!w || !w->widget)
        return;
    w->widget->setProperty(kNamedProperty, true);
    for (std::size_t i = 0; i < w->children.size(); ++i) {
        const Window* control = Find(w->children[i]);
        if (!control || !control->widget || NamedByOwnText(*control))
            continue;
        QString name = LabelBefore(*w, i);
        if (name.isEmpty())
            name = PlaceName(*w);
        if (control->widget->accessibleName() != name)
            control->widget->setAccessibleName(name);
    }
}

void NameControlsAgain(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (!w || !w->widget)
        return;
    const HWND dialog = IsChild(*w) ? w->parent : hwnd;
    const Window* d = Find(dialog);
    if (d && d->widget && d->widget->property(kNamedProperty).toBool())
        NameControls(dialog);
}

void ShowAsAlert(HWND box, const QString& text) {
    if (Window* w = Find(box); w && w->widget) {
        w->widget->setProperty(kAlertProperty, true);
        w->widget->setAccessibleDescription(text);
    }
}

}  // namespace velmark::win
