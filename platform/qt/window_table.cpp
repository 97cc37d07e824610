// The window table: handles and their entries, creation and destruction.
// The calls on a window's state are in window_state.cpp, its place in
// window_geometry.cpp.
//
// Index
//   [SECTION] Table and look-ups
//   [SECTION] Creation
//   [SECTION] Destruction
//   [SECTION] Creation call
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <unordered_map>

#include "platform/qt/input_translation.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Table and look-ups
//-----------------------------------------------------------------------------

constexpr char kHandleProperty[] = "velmark_hwnd";

struct Table {
    // Hashed: every message looks its window up, often several times over.
    std::unordered_map<std::uintptr_t, std::unique_ptr<Window>> windows;
    // Handles are never reused, so a stale handle can not reach a new window.
    std::uintptr_t next = 0x10010;
    HWND desktop = nullptr;
};

Table& TheTable() {
    static Table table;
    return table;
}

// Handles grow with each new window, so their order is the creation order.
template <typename Keep>
std::vector<HWND> HandlesInCreationOrder(Keep keep) {
    std::vector<HWND> handles;
    for (auto& [key, w] : TheTable().windows) {
        if (keep(*w))
            handles.push_back(w->handle);
    }
    std::sort(handles.begin(), handles.end(), [](HWND a, HWND b) {
        return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    });
    return handles;
}

HWND NewHandle() {
    Table& t = TheTable();
    t.next += 4;
    return reinterpret_cast<HWND>(t.next);
}

Qt::WindowFlags TopLevelFlags(DWORD style, bool dialog) {
    Qt::WindowFlags flags = dialog ? Qt::Dialog : Qt::Window;
    if ((style & WS_CAPTION) != WS_CAPTION)
        return flags | Qt::FramelessWindowHint;
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

QWidget* MakeWidget(Window& w, const WindowClass& cls, QWidget* parent_widget) {
    if (cls.factory)
        return cls.factory(w, parent_widget);
    return new PlainWindow(w, parent_widget);
}

}  // namespace

void PlaceTopLevel(Window& w, int x, int y, int width, int height, bool client_rect) {
    QWidget* widget = w.widget;
    w.off_screen = width <= 0 || height <= 0;
    if (w.off_screen)
        widget->hide();
    // A window of no size still needs a pixel for the display to accept it.
    const QSize size(std::max(width, 1), std::max(height, 1));
    if (client_rect)
        widget->setGeometry(QRect(QPoint(x, y), size));
    else
        widget->move(x, y);
    if (w.style & WS_THICKFRAME)
        widget->resize(size);
    else
        widget->setFixedSize(size);
}

void PlaceWindow(Window& w, int x, int y, int width, int height, bool client_rect) {
    if (!IsChild(w)) {
        PlaceTopLevel(w, x, y, width, height, client_rect);
    } else if (w.place) {
        w.place(QRect(x, y, width, height));
    } else {
        w.widget->setGeometry(x, y, width, height);
    }
}

namespace {

// Makes a top-level widget transient for its owner's window whenever its
// own window is made, which is when it is first shown. Making it earlier
// would put a window on the display before the program has placed the
// dialog: each later move then goes to the display and comes back as an
// event.
class TransientForOwner : public QObject {
  public:
    TransientForOwner(QWidget* widget, QWidget* owner) : QObject(widget), owner_(owner) {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(object);
        if (event->type() != QEvent::WinIdChange || !widget->windowHandle())
            return false;
        if (owner_) {
            owner_->winId();
            widget->windowHandle()->setTransientParent(owner_->windowHandle());
        }
        return false;
    }

  private:
    QPointer<QWidget> owner_;
};

// A window owned by one on the screen is its dialog: it stays above it and
// out of the desktop's window list. One whose owner is off the screen stands
// for the program there, as a window of its own.
void SetUpTopLevel(Window& w, bool adopted) {
    QWidget* widget = w.widget;
    Window* owner = Find(w.parent);
    const bool owner_on_screen = owner && owner->widget && !owner->off_screen;
    if (adopted) {
        w.text = ToAnsi(widget->windowTitle());
    } else {
        widget->setWindowFlags(TopLevelFlags(w.style, w.class_name == "#32770" && owner_on_screen));
        widget->setWindowTitle(FromAnsi(w.text));
    }
    w.show_text = [widget](const std::string& text) {
        widget->setWindowTitle(FromAnsi(text));
        if (text.empty())
            ShowEmptyTitle(widget);
    };
    if (owner_on_screen)
        new TransientForOwner(widget, owner->widget->window());
}

}  // namespace

HWND DesktopHandle() {
    Table& t = TheTable();
    if (!t.desktop) {
        auto entry = std::make_unique<Window>();
        entry->handle = NewHandle();
        entry->class_name = "#32769";
        entry->style = WS_POPUP | WS_VISIBLE;
        t.desktop = entry->handle;
        t.windows.emplace(reinterpret_cast<std::uintptr_t>(t.desktop), std::move(entry));
    }
    return t.desktop;
}

Window::Window() = default;

Window::~Window() {
    if (widget) {
        widget->setProperty(kHandleProperty, QVariant());
        widget->hide();
        // Deleted later: the widget may be in the middle of its own event.
        widget->deleteLater();
    }
}

Window* Find(HWND hwnd) {
    auto& windows = TheTable().windows;
    auto it = windows.find(reinterpret_cast<std::uintptr_t>(hwnd));
    return it == windows.end() ? nullptr : it->second.get();
}

HWND HandleOfWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kHandleProperty);
        if (v.isValid())
            return reinterpret_cast<HWND>(v.value<quintptr>());
    }
    return nullptr;
}

bool IsChild(const Window& w) {
    return (w.style & WS_CHILD) != 0;
}

HWND RootOf(HWND hwnd) {
    Window* w = Find(hwnd);
    while (w && IsChild(*w) && Find(w->parent))
        w = Find(w->parent);
    return w ? w->handle : nullptr;
}

QPoint ClientOrigin(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return QPoint(0, 0);
    return w->widget->mapToGlobal(QPoint(0, 0));
}

void ReleaseWidget(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !w->widget)
        return;
    w->widget->setProperty(kHandleProperty, QVariant());
    w->widget = nullptr;
}

void ReleaseAllWindows() {
    Table& t = TheTable();
    for (auto& [key, w] : t.windows) {
        if (!IsChild(*w) && w->widget)
            delete w->widget.data();  // its children's widgets go with it
        w->widget = nullptr;
    }
    t.windows.clear();
    t.desktop = nullptr;
}

std::vector<HWND> TopLevelWindows() {
    return HandlesInCreationOrder([](const Window& w) { return !IsChild(w) && w.widget; });
}

//-----------------------------------------------------------------------------
// [SECTION] Creation
//-----------------------------------------------------------------------------

HWND CreateWindowFromParams(const CreateParams& p) {
    EnsureLayerStarted();
    const WindowClass* cls = FindClass(p.class_name);
    if (!cls)
        return nullptr;
    Window* parent = Find(p.parent);
    if ((p.style & WS_CHILD) && (!parent || !parent->widget))
        return nullptr;

    auto entry = std::make_unique<Window>();
    Window& w = *entry;
    w.handle = NewHandle();
    w.class_name = cls->name;
    w.proc = cls->proc;
    w.parent =
        parent ? (IsChild(*parent) || (p.style & WS_CHILD) ? p.parent : RootOf(p.parent)) : nullptr;
    w.id = (p.style & WS_CHILD) ? p.id : 0;
    w.style = p.style;
    w.ex_style = p.ex_style;
    w.instance = p.instance;
    w.class_style = cls->style;
    w.background = cls->background;
    w.text = p.text;
    TheTable().windows.emplace(reinterpret_cast<std::uintptr_t>(w.handle), std::move(entry));

    QWidget* parent_widget = (p.style & WS_CHILD) ? parent->widget.data() : nullptr;
    w.widget = p.adopt ? p.adopt : MakeWidget(w, *cls, parent_widget);
    if (!p.adopt)
        w.made_by = cls->factory;
    w.widget->setProperty(kHandleProperty,
                          QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(w.handle)));
    // A child that shows the font through its parent already is not given it
    // again: a font change makes a combo box build its drop-down list at once.
    if (p.font && (!parent_widget || w.widget->font() != *p.font))
        w.widget->setFont(*p.font);
    if (IsChild(w)) {
        parent->children.push_back(w.handle);
        parent->first_child_with_id.try_emplace(w.id, w.handle);
        // A new child goes below its siblings: the first one created stays on top.
        w.widget->lower();
    } else {
        SetUpTopLevel(w, p.adopt != nullptr);
    }
    if (w.show_text)
        w.show_text(w.text);
    if (!p.adopt)
        PlaceWindow(w, p.x, p.y, p.width, p.height, p.client_rect);
    if (p.style & WS_DISABLED)
        w.widget->setEnabled(false);

    const HWND hwnd = w.handle;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(p.param)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (Window* created = Find(hwnd); created && (created->style & WS_VISIBLE)) {
        created->style &= ~WS_VISIBLE;
        ShowWindow(hwnd, SW_SHOW);
    }
    return Find(hwnd) ? hwnd : nullptr;
}

//-----------------------------------------------------------------------------
// [SECTION] Destruction
//-----------------------------------------------------------------------------

namespace {

std::vector<HWND> OwnedWindows(HWND owner) {
    return HandlesInCreationOrder(
        [owner](const Window& w) { return !IsChild(w) && w.parent == owner; });
}

// The platform tells the window first, then its children.
void SendDestroyMessages(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    if (Window* w = Find(hwnd)) {
        const std::vector<HWND> children = w->children;
        for (HWND child : children)
            SendDestroyMessages(child);
    }
}

void ForgetChild(Window& parent, const Window& child) {
    std::erase(parent.children, child.handle);
    auto first = parent.first_child_with_id.find(child.id);
    if (first == parent.first_child_with_id.end() || first->second != child.handle)
        return;
    parent.first_child_with_id.erase(first);
    // The next child with the same identifier, in creation order, takes its place.
    for (HWND sibling : parent.children) {
        if (Window* s = Find(sibling); s && s->id == child.id) {
            parent.first_child_with_id.emplace(child.id, sibling);
            return;
        }
    }
}

// Only the root of the destroyed tree releases its widget: the children's
// widgets go with it.
void RemoveEntries(HWND hwnd, bool root) {
    Window* w = Find(hwnd);
    if (!w)
        return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        RemoveEntries(child, false);
    KillTimersOf(hwnd);
    ForgetMessagesOf(hwnd);
    if (Window* parent = Find(w->parent); parent && IsChild(*w))
        ForgetChild(*parent, *w);
    if (!root && w->widget) {
        w->widget->setProperty(kHandleProperty, QVariant());
        w->widget = nullptr;
    }
    TheTable().windows.erase(reinterpret_cast<std::uintptr_t>(hwnd));
}

}  // namespace
}  // namespace velmark::win

using namespace velmark::win;

BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || hwnd == TheTable().desktop)
        return FALSE;
    for (HWND owned : OwnedWindows(hwnd))
        DestroyWindow(owned);
    if (!Find(hwnd))
        return TRUE;
    SendDestroyMessages(hwnd);
    RemoveEntries(hwnd, true);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return Find(hwnd) != nullptr;
}

//-----------------------------------------------------------------------------
// [SECTION] Creation call
//-----------------------------------------------------------------------------

HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style,
                            int x, int y, int width, int height, HWND parent, HMENU menu_or_id,
                            HINSTANCE instance, LPVOID param) {
    if (!class_name || IS_INTRESOURCE(class_name))
        return nullptr;
    CreateParams p;
    p.class_name = class_name;
    p.text = window_name ? window_name : "";
    p.style = style;
    p.ex_style = ex_style;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.parent = parent;
    p.id = static_cast<int>(reinterpret_cast<std::intptr_t>(menu_or_id));
    p.instance = instance;
    p.param = param;
    return CreateWindowFromParams(p);
}
