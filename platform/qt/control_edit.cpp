// The edit class (single line). Every change of the text, the program's
// included, reaches the parent as EN_CHANGE before the call returns. A
// read-only edit takes the focus and lets its text be selected, not typed.
//
// A text wider than its box would show cut at the edge with nothing to say
// so (a "-20547" read as "-2054"). Without the keyboard the box shows it
// ending in an ellipsis and gives the whole text as its tooltip; with the
// keyboard it shows the text itself, scrolled to the caret, to be read and
// edited whole. The text the program reads is always the whole one.
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

constexpr DWORD kEsCenter = 0x1;
constexpr DWORD kEsRight = 0x2;

// The pixels QLineEdit keeps between its contents rectangle and its text.
constexpr int kTextMarginX = 2;
constexpr int kTextMarginY = 1;

class Edit : public QLineEdit {
  public:
    explicit Edit(QWidget* parent) : QLineEdit(parent) {
        connect(this, &QLineEdit::textChanged, this, [this] { MarkCut(); });
    }

    // The text as the box shows it now: whole, or cut with an ellipsis.
    QString Shown() const { return cut_ && !hasFocus() ? Elided() : text(); }
    // The whole text is a tooltip away while the box shows it cut. Called
    // for every new text, the program's too, whose change signals are blocked,
    // and for every new width or font: what a paint then needs is known.
    void MarkCut() {
        cut_ = IsCut();
        const QString tip = cut_ ? text() : QString();
        if (toolTip() != tip)
            setToolTip(tip);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        if (hasFocus() || !cut_) {
            QLineEdit::paintEvent(event);
            return;
        }
        QPainter painter(this);
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
        painter.setPen(
            palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(TextRect(), static_cast<int>(alignment()), Elided());
    }
    void resizeEvent(QResizeEvent* event) override {
        QLineEdit::resizeEvent(event);
        MarkCut();
    }
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            MarkCut();
    }
    // Leaving the box shows the text from its start again, as it is shown
    // before any editing.
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        update();
    }

  private:
    QRect TextRect() const {
        QStyleOptionFrame panel;
        initStyleOption(&panel);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
        return contents.marginsRemoved(textMargins())
            .adjusted(kTextMarginX, kTextMarginY, -kTextMarginX, -kTextMarginY);
    }
    bool IsCut() const { return fontMetrics().horizontalAdvance(text()) > TextRect().width(); }
    QString Elided() const {
        return fontMetrics().elidedText(text(), Qt::ElideRight, TextRect().width());
    }

    bool cut_ = false;
};

QWidget* MakeEdit(Window& w, QWidget* parent);

Edit* EditOf(HWND hwnd) {
    return WidgetMadeBy<Edit>(hwnd, MakeEdit);
}

Qt::Alignment EditAlignment(DWORD style) {
    if (style & kEsRight)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (style & kEsCenter)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QWidget* MakeEdit(Window& w, QWidget* parent) {
    auto* edit = new Edit(parent);
    edit->setFrame((w.style & WS_BORDER) != 0);
    edit->setAlignment(EditAlignment(w.style));
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setTextMargins(0, 0, 0, 0);
    if (w.style & ES_READONLY) {
        edit->setReadOnly(true);
        // The platform draws a read-only edit on the dialog's face colour.
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        edit->setPalette(p);
    }
    if (w.style & ES_NUMBER)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    edit->setText(FromAnsi(w.text));
    const HWND hwnd = w.handle;
    QObject::connect(edit, &QLineEdit::textEdited, [hwnd] { NotifyParent(hwnd, EN_CHANGE); });
    return edit;
}

void SetSelection(QLineEdit& edit, WPARAM start_arg, LPARAM end_arg) {
    const int length = static_cast<int>(edit.text().size());
    const int start = static_cast<int>(static_cast<INT_PTR>(start_arg));
    const int end = static_cast<int>(end_arg);
    if (start == -1) {
        edit.deselect();
        return;
    }
    const int from = std::clamp(start, 0, length);
    const int to = end < 0 ? length : std::clamp(end, 0, length);
    edit.setSelection(std::min(from, to), std::abs(to - from));
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Edit* edit = EditOf(hwnd);
    if (!edit)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    switch (message) {
        case WM_SETTEXT: {
            const QString text = FromAnsi(TextArgument(lparam));
            // Text the box already holds, with the caret at its start and
            // nothing selected, modified or to undo, is left as it is: writing
            // it again would only lay the line out and move the caret twice.
            if (text != edit->text() || edit->cursorPosition() != 0 || edit->hasSelectedText() ||
                edit->isModified() || edit->isUndoAvailable() || edit->isRedoAvailable()) {
                const QSignalBlocker block(edit);
                edit->setText(text);
                edit->setCursorPosition(0);
                edit->MarkCut();
            }
            NotifyParent(hwnd, EN_CHANGE);
            return TRUE;
        }
        case WM_GETTEXT:
            return CopyTextOut(ToAnsi(edit->text()), wparam, lparam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(ToAnsi(edit->text()).size());
        case EM_SETSEL:
            SetSelection(*edit, wparam, lparam);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

}  // namespace

QString EditShownText(HWND hwnd) {
    const Edit* edit = EditOf(hwnd);
    return edit ? edit->Shown() : QString();
}

void RegisterEditClass() {
    AddClass(WindowClass{.name = "edit", .proc = EditProc, .factory = MakeEdit});
}

}  // namespace velmark::win
