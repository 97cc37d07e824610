// The list box class (single selection). With LBS_SORT, LB_ADDSTRING puts a
// string in its sorted place; LB_INSERTSTRING never sorts. With LBS_NOTIFY
// the user's selection reaches the parent as LBN_SELCHANGE, once per click
// or key; a selection the program makes is silent. The user can move the
// selection but never clear it: a single-selection list box has no input
// for that (Qt's Ctrl+click on the selected row would).
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalBlocker>

#include "platform/qt/item_list.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

class ListBox : public QListWidget {
  public:
    ListBox(Window& w, QWidget* parent)
        : QListWidget(parent),
          hwnd_(w.handle),
          notify_((w.style & LBS_NOTIFY) != 0),
          sorted_((w.style & LBS_SORT) != 0) {
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setUniformItemSizes(true);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy((w.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded
                                                          : Qt::ScrollBarAlwaysOff);
        if (!(w.style & WS_BORDER))
            setFrameShape(QFrame::NoFrame);
    }

    ItemList items;
    bool sorted() const { return sorted_; }

    int Selected() const {
        const QList<QModelIndex> rows = selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // Only the list's own signals are held back: the view still hears the
    // selection model and repaints just the rows whose selection changed.
    // The parent hears of the user's selections alone (Notify).
    void Select(int index) {
        const QSignalBlocker block(this);
        if (index < 0) {
            clearSelection();
            return;
        }
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(index));
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        const int before = Selected();
        QListWidget::mousePressEvent(event);
        KeepSelection(before);
        // A click on a row is a selection, even of the row already selected.
        if (indexAt(event->position().toPoint()).isValid())
            Notify(LBN_SELCHANGE);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        const int before = Selected();
        QListWidget::mouseMoveEvent(event);
        KeepSelection(before);
        if ((event->buttons() & Qt::LeftButton) && Selected() != before)
            Notify(LBN_SELCHANGE);
    }
    // Qt takes a Ctrl+click's deselection on the release.
    void mouseReleaseEvent(QMouseEvent* event) override {
        const int before = Selected();
        QListWidget::mouseReleaseEvent(event);
        KeepSelection(before);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        mousePressEvent(event);
        if (indexAt(event->position().toPoint()).isValid())
            Notify(LBN_DBLCLK);
    }
    void keyPressEvent(QKeyEvent* event) override {
        const int before = Selected();
        QListWidget::keyPressEvent(event);
        KeepSelection(before);
        if (Selected() != before)
            Notify(LBN_SELCHANGE);
    }

  private:
    // Input that cleared the selection (a Ctrl+click or Ctrl+Space on the
    // selected row) leaves the row selected, quietly.
    void KeepSelection(int before) {
        if (before >= 0 && Selected() < 0)
            Select(before);
    }
    void Notify(WORD code) {
        if (notify_)
            NotifyParent(hwnd_, code);
    }

    HWND hwnd_;
    bool notify_;
    bool sorted_;
};

QWidget* MakeListBox(Window& w, QWidget* parent);

ListBox* ListOf(HWND hwnd) {
    return WidgetMadeBy<ListBox>(hwnd, MakeListBox);
}

LRESULT InsertAt(ListBox& list, int index, std::string text) {
    const QSignalBlocker block(&list);
    const QSignalBlocker block_selection(list.selectionModel());
    list.insertItem(index, FromAnsi(text));
    list.items.Insert(index, std::move(text));
    return index;
}

// Removing the selected string leaves no selection: the selection goes with
// its row. Qt would move its keyboard caret off a row that goes by selecting
// the row it lands on, so the caret is taken off first and put back on the
// row that takes the old one's place, without selecting it.
LRESULT DeleteAt(ListBox& list, int index) {
    if (!list.items.Has(index))
        return LB_ERR;
    const QSignalBlocker block(&list);
    QItemSelectionModel& selection = *list.selectionModel();
    const QSignalBlocker block_selection(&selection);
    const bool caret_goes = list.currentRow() == index;
    if (caret_goes)
        selection.setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    delete list.takeItem(index);
    list.items.Remove(index);
    if (caret_goes && list.count() > 0) {
        selection.setCurrentIndex(list.model()->index(std::min(index, list.count() - 1), 0),
                                  QItemSelectionModel::NoUpdate);
    }
    return list.items.Count();
}

LRESULT SetSelection(ListBox& list, int index) {
    if (!list.items.Has(index)) {
        list.Select(-1);
        return LB_ERR;
    }
    list.Select(index);
    return index;
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    ListBox* list = ListOf(hwnd);
    if (!list)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    const int index = IndexArgument(wparam);
    switch (message) {
        case LB_ADDSTRING: {
            std::string text = TextArgument(lparam);
            const int place = list->items.PlaceFor(text, list->sorted());
            return InsertAt(*list, place, std::move(text));
        }
        case LB_INSERTSTRING: {
            const int place = list->items.InsertionIndex(index);
            return place < 0 ? LB_ERR : InsertAt(*list, place, TextArgument(lparam));
        }
        case LB_DELETESTRING:
            return DeleteAt(*list, index);
        case LB_RESETCONTENT: {
            const QSignalBlocker block(list);
            const QSignalBlocker block_selection(list->selectionModel());
            list->clear();
            list->items.Clear();
            return 0;
        }
        case LB_SETCURSEL:
            return SetSelection(*list, index);
        case LB_GETCURSEL:
            return list->Selected();
        case LB_GETTEXT:
            return list->items.CopyOut(index, lparam, LB_ERR);
        case LB_GETTEXTLEN:
            return list->items.Has(index) ? static_cast<LRESULT>(list->items.At(index).size())
                                          : LB_ERR;
        case LB_GETCOUNT:
            return list->items.Count();
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

QWidget* MakeListBox(Window& w, QWidget* parent) {
    return new ListBox(w, parent);
}

}  // namespace

void RegisterListBoxClass() {
    AddClass(WindowClass{.name = "listbox", .proc = ListBoxProc, .factory = MakeListBox});
}

}  // namespace velmark::win
