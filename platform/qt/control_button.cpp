// The button class: push and default push buttons, check boxes and group
// boxes. A click, and Space on a focused button, reach the parent as
// BN_CLICKED; BM_SETCHECK changes a check box silently.
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

// A check box without BS_AUTOCHECKBOX leaves its state to the program.
class CheckBox : public QCheckBox {
  public:
    CheckBox(bool automatic, QWidget* parent) : QCheckBox(parent), automatic_(automatic) {}

  protected:
    void nextCheckState() override {
        if (automatic_)
            QCheckBox::nextCheckState();
    }

  private:
    bool automatic_;
};

DWORD ButtonType(const Window& w) {
    return w.style & BS_TYPEMASK;
}

bool IsCheckBox(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

QWidget* MakeGroupBox(Window& w, QWidget* parent) {
    auto* box = new QGroupBox(parent);
    // A frame only: clicks reach the controls it surrounds.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    w.show_text = [box](const std::string& text) {
        box->setTitle(FromAnsi(text));
        FitCaption(box);
    };
    return box;
}

QWidget* MakeButton(Window& w, QWidget* parent) {
    const DWORD type = ButtonType(w);
    if (type == BS_GROUPBOX)
        return MakeGroupBox(w, parent);
    QAbstractButton* button;
    if (IsCheckBox(type)) {
        button = new CheckBox(type == BS_AUTOCHECKBOX, parent);
    } else {
        auto* push = new QPushButton(parent);
        push->setDefault(type == BS_DEFPUSHBUTTON);
        push->setAutoDefault(false);
        button = push;
    }
    button->setFocusPolicy(Qt::StrongFocus);
    w.show_text = [button](const std::string& text) {
        button->setText(FromAnsi(text));
        FitCaption(button);
    };
    const HWND hwnd = w.handle;
    QObject::connect(button, &QAbstractButton::clicked, [hwnd] { NotifyParent(hwnd, BN_CLICKED); });
    return button;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = Find(hwnd);
    auto* button = w ? dynamic_cast<QAbstractButton*>(w->widget.data()) : nullptr;
    switch (message) {
        case BM_GETCHECK:
            return button && button->isCheckable() && button->isChecked() ? BST_CHECKED
                                                                          : BST_UNCHECKED;
        case BM_SETCHECK:
            if (button && button->isCheckable()) {
                const QSignalBlocker block(button);
                button->setChecked(wparam == BST_CHECKED);
            }
            return 0;
        case BM_CLICK:
            if (button && button->isEnabled())
                button->click();
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

}  // namespace

void RegisterButtonClass() {
    AddClass(WindowClass{.name = "button", .proc = ButtonProc, .factory = MakeButton});
}

}  // namespace velmark::win
