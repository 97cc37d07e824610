// The combo box class as a drop-down list. Its rectangle's height is the
// height with the list dropped down; the closed control is one line high.
// The user's choice, by mouse or by keyboard, reaches the parent as
// CBN_SELCHANGE; a selection the program makes is silent. The wheel chooses
// only in a box that has the keyboard.
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>
#include <QtMath>

#include "platform/qt/item_list.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

constexpr DWORD kComboTypeMask = 0x3;

class ComboBox : public QComboBox {
  public:
    ComboBox(Window& w, QWidget* parent) : QComboBox(parent), sorted_((w.style & CBS_SORT) != 0) {
        setEditable((w.style & kComboTypeMask) != CBS_DROPDOWNLIST);
        setFocusPolicy(Qt::StrongFocus);
        const HWND hwnd = w.handle;
        connect(this, &QComboBox::activated, [hwnd] { NotifyParent(hwnd, CBN_SELCHANGE); });
    }

    ItemList items;
    bool sorted() const { return sorted_; }

    void Place(const QRect& rect) {
        dropped_height_ = rect.height();
        const int closed = std::min(ClosedHeight(), rect.height());
        setGeometry(rect.x(), rect.y(), rect.width(), closed);
    }
    void SelectSilently(int index) {
        const QSignalBlocker block(this);
        setCurrentIndex(index);
    }

    void showPopup() override {
        setMaxVisibleItems(RowsDroppedDown());
        QComboBox::showPopup();
    }

  protected:
    // Closed, PageDown and PageUp move by a page of the dropped-down list,
    // as far as its last or first entry, and tell the parent as a choice
    // by any other key does.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        if ((key != Qt::Key_PageDown && key != Qt::Key_PageUp) ||
            (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) || count() == 0) {
            QComboBox::keyPressEvent(event);
            return;
        }
        const int step = std::max(1, RowsDroppedDown() - 1);
        const int from = currentIndex();
        const int to = key == Qt::Key_PageDown ? std::min(count() - 1, std::max(from, 0) + step)
                                               : std::max(0, from - step);
        if (to != from) {
            setCurrentIndex(to);
            emit activated(to);
        }
    }

    // The wheel is for the box that has the keyboard: one the pointer only
    // passes over on its way elsewhere keeps its choice, and the wheel goes
    // on to what lies under it.
    void wheelEvent(QWheelEvent* event) override {
        if (!hasFocus()) {
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }

  private:
    // One line of text or a small icon, whichever is higher, in the style's
    // frame: the closed box is as high whatever its entries are.
    int ClosedHeight() const {
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const int line = qCeil(QFontMetricsF(font()).height());
        const QSize content(0, std::max({line, 14, iconSize().height()}) + 2);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, this).height();
    }

    // As many rows as the dropped-down rectangle holds below the closed control.
    int RowsDroppedDown() const {
        const int row = std::max(1, view()->sizeHintForRow(0));
        return std::max(1, (dropped_height_ - height()) / row);
    }

    bool sorted_;
    int dropped_height_ = 0;
};

QWidget* MakeComboBox(Window& w, QWidget* parent);

ComboBox* ComboOf(HWND hwnd) {
    return WidgetMadeBy<ComboBox>(hwnd, MakeComboBox);
}

LRESULT InsertAt(ComboBox& combo, int index, std::string text) {
    const int selected = combo.currentIndex();
    {
        const QSignalBlocker block(&combo);
        combo.insertItem(index, FromAnsi(text));
        combo.items.Insert(index, std::move(text));
    }
    // Adding a string never selects one.
    if (selected < 0)
        combo.SelectSilently(-1);
    return index;
}

LRESULT DeleteAt(ComboBox& combo, int index) {
    if (!combo.items.Has(index))
        return CB_ERR;
    const bool was_selected = combo.currentIndex() == index;
    {
        const QSignalBlocker block(&combo);
        combo.removeItem(index);
        combo.items.Remove(index);
    }
    if (was_selected)
        combo.SelectSilently(-1);
    return combo.items.Count();
}

std::string SelectedText(const ComboBox& combo) {
    if (combo.isEditable())
        return ToAnsi(combo.currentText());
    return combo.items.Has(combo.currentIndex()) ? combo.items.At(combo.currentIndex())
                                                 : std::string();
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ComboBox* combo = ComboOf(hwnd);
    if (!combo)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    const int index = IndexArgument(wparam);
    switch (message) {
        case CB_ADDSTRING: {
            std::string text = TextArgument(lparam);
            const int place = combo->items.PlaceFor(text, combo->sorted());
            return InsertAt(*combo, place, std::move(text));
        }
        case CB_INSERTSTRING: {
            const int place = combo->items.InsertionIndex(index);
            return place < 0 ? CB_ERR : InsertAt(*combo, place, TextArgument(lparam));
        }
        case CB_DELETESTRING:
            return DeleteAt(*combo, index);
        case CB_RESETCONTENT: {
            const QSignalBlocker block(combo);
            combo->clear();
            combo->items.Clear();
            return 0;
        }
        case CB_GETCOUNT:
            return combo->items.Count();
        case CB_GETCURSEL:
            return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
        case CB_SETCURSEL:
            // An index outside the list clears the selection.
            combo->SelectSilently(combo->items.Has(index) ? index : -1);
            return combo->items.Has(index) ? index : CB_ERR;
        case CB_GETLBTEXT:
            return combo->items.CopyOut(index, lparam, CB_ERR);
        case CB_GETLBTEXTLEN:
            return combo->items.Has(index) ? static_cast<LRESULT>(combo->items.At(index).size())
                                           : CB_ERR;
        case WM_GETTEXT:
            return CopyTextOut(SelectedText(*combo), wparam, lparam);
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(SelectedText(*combo).size());
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

QWidget* MakeComboBox(Window& w, QWidget* parent) {
    auto* combo = new ComboBox(w, parent);
    w.place = [combo](const QRect& rect) { combo->Place(rect); };
    return combo;
}

}  // namespace

void RegisterComboBoxClass() {
    AddClass(WindowClass{.name = "combobox", .proc = ComboBoxProc, .factory = MakeComboBox});
}

}  // namespace velmark::win
