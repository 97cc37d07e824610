// The thread's message queue. Posted messages and input wait here in order;
// a pending quit comes after them and timer ticks last, as on the platform.
// Taking a message first lets Qt deliver its pending events, which become
// queued messages or synchronous notifications.
//
// Index
//   [SECTION] Queue
//   [SECTION] Taking messages
//   [SECTION] Message calls
//   [SECTION] Modal loops
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <deque>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Queue
//-----------------------------------------------------------------------------

struct Posted {
    MSG msg;
    QString text;  // the characters a key message carries
    Qt::KeyboardModifiers modifiers;
};

struct TimerTick {
    HWND hwnd;
    UINT_PTR id;
    TIMERPROC proc;
    DWORD time;
};

struct Queue {
    std::deque<Posted> posted;
    std::deque<TimerTick> ticks;
    bool quit_pending = false;
    int quit_code = 0;
    // What the key message taken last carried, for TranslateMessage.
    Posted last_key{};
    int modal_depth = 0;
    int abandon_depth = 0;  // loops deeper than this run on; 0 when not abandoning
    bool abandoning = false;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

DWORD TickCount() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<DWORD>(clock.elapsed());
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const QPoint cursor = QCursor::pos();
    return MSG{hwnd, message, wparam, lparam, TickCount(), POINT{cursor.x(), cursor.y()}};
}

bool IsKeyMessage(UINT message) {
    return message >= WM_KEYDOWN && message <= WM_SYSKEYUP;
}

//-----------------------------------------------------------------------------
// [SECTION] Taking messages
//-----------------------------------------------------------------------------

struct Filter {
    HWND hwnd;
    UINT min;
    UINT max;

    bool InRange(UINT message) const {
        return (min == 0 && max == 0) || (message >= min && message <= max);
    }
    bool Matches(HWND target, UINT message) const {
        if (!InRange(message))
            return false;
        if (hwnd == reinterpret_cast<HWND>(-1))
            return target == nullptr;
        return hwnd == nullptr || hwnd == target;
    }
};

bool TakePosted(const Filter& f, MSG* msg, bool remove) {
    Queue& q = TheQueue();
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!f.Matches(it->msg.hwnd, it->msg.message))
            continue;
        *msg = it->msg;
        if (remove) {
            if (IsKeyMessage(it->msg.message))
                q.last_key = *it;
            q.posted.erase(it);
        }
        return true;
    }
    return false;
}

bool TakeQuit(const Filter& f, MSG* msg, bool remove) {
    Queue& q = TheQueue();
    if (!q.quit_pending || !f.InRange(WM_QUIT))
        return false;
    *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quit_code), 0);
    if (remove)
        q.quit_pending = false;
    return true;
}

bool TakeTick(const Filter& f, MSG* msg, bool remove) {
    Queue& q = TheQueue();
    for (auto it = q.ticks.begin(); it != q.ticks.end(); ++it) {
        if (!f.Matches(it->hwnd, WM_TIMER))
            continue;
        *msg = MakeMessage(it->hwnd, WM_TIMER, it->id, reinterpret_cast<LPARAM>(it->proc));
        msg->time = it->time;
        if (remove)
            q.ticks.erase(it);
        return true;
    }
    return false;
}

bool Take(const Filter& f, MSG* msg, bool remove) {
    return TakePosted(f, msg, remove) || TakeQuit(f, msg, remove) || TakeTick(f, msg, remove);
}

}  // namespace

void ProcessQtEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

void WaitForQtEvents() {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

void ForgetMessagesOf(HWND hwnd) {
    Queue& q = TheQueue();
    std::erase_if(q.posted, [hwnd](const Posted& p) { return p.msg.hwnd == hwnd; });
    std::erase_if(q.ticks, [hwnd](const TimerTick& t) { return t.hwnd == hwnd; });
}

void QueueTimerMessage(HWND hwnd, UINT_PTR id, TIMERPROC proc) {
    Queue& q = TheQueue();
    for (const TimerTick& t : q.ticks) {
        if (t.hwnd == hwnd && t.id == id)
            return;
    }
    q.ticks.push_back(TimerTick{hwnd, id, proc, TickCount()});
}

void DropTimerMessage(HWND hwnd, UINT_PTR id) {
    std::erase_if(TheQueue().ticks,
                  [&](const TimerTick& t) { return t.hwnd == hwnd && t.id == id; });
}

void PostKeyMessage(HWND hwnd, UINT message, int vk, const QString& text,
                    Qt::KeyboardModifiers modifiers) {
    const bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
    // Repeat count 1; bit 29 says Alt is held, bits 30 and 31 that the key goes up.
    LPARAM lparam = 1;
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP)
        lparam |= LPARAM{1} << 29;
    if (up)
        lparam |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
    TheQueue().posted.push_back(
        Posted{MakeMessage(hwnd, message, static_cast<WPARAM>(vk), lparam), text, modifiers});
}

Qt::KeyboardModifiers LastKeyModifiers() {
    return TheQueue().last_key.modifiers;
}

//-----------------------------------------------------------------------------
// [SECTION] Modal loops
//-----------------------------------------------------------------------------

bool RunModalLoop(HWND modal, const std::function<bool()>& done,
                  const std::function<bool(const MSG&)>& filter) {
    Queue& q = TheQueue();
    ++q.modal_depth;
    ProcessQtEvents();
    RunModalHook(modal);
    bool quit = false;
    // The loop waits for Qt itself rather than in GetMessageA: a dialog often
    // ends from a notification sent while Qt delivers input, with no message
    // queued, and must close at once.
    while (!done() && !q.abandoning) {
        MSG msg;
        if (!Take(Filter{nullptr, 0, 0}, &msg, true)) {
            WaitForQtEvents();
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The outer loop must see the quit too.
            PostQuitMessage(static_cast<int>(msg.wParam));
            quit = true;
            break;
        }
        if (filter && filter(msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (--q.modal_depth == 0)
        q.abandoning = false;
    return !quit;
}

void AbandonModalLoops() {
    if (TheQueue().modal_depth > 0)
        TheQueue().abandoning = true;
}

}  // namespace velmark::win

using namespace velmark::win;

//-----------------------------------------------------------------------------
// [SECTION] Message calls
//-----------------------------------------------------------------------------

BOOL WINAPI PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    if (!msg)
        return FALSE;
    ProcessQtEvents();
    return Take(Filter{hwnd, filter_min, filter_max}, msg, (remove & PM_REMOVE) != 0) ? TRUE
                                                                                      : FALSE;
}

BOOL WINAPI GetMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max) {
    if (!msg)
        return -1;
    const Filter f{hwnd, filter_min, filter_max};
    ProcessQtEvents();
    while (!Take(f, msg, true)) {
        if (TheQueue().abandoning) {
            *msg = MakeMessage(nullptr, WM_NULL, 0, 0);
            return TRUE;
        }
        WaitForQtEvents();
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

// Key-down messages that carry characters are followed by their characters,
// one message per byte in the ANSI code page.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const Posted& last = TheQueue().last_key;
    if (last.msg.hwnd != msg->hwnd || last.msg.message != msg->message ||
        last.msg.wParam != msg->wParam || last.msg.time != msg->time || last.text.isEmpty())
        return TRUE;
    const UINT char_message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    // The characters come next, before input that was already waiting.
    auto& posted = TheQueue().posted;
    auto at = posted.begin();
    for (const char byte : ToAnsi(last.text)) {
        at = posted.insert(at, Posted{MakeMessage(msg->hwnd, char_message,
                                                  static_cast<unsigned char>(byte), msg->lParam),
                                      QString(), last.modifiers});
        ++at;
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    // A timer with its own procedure calls it, with or without a window.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (hwnd && !Find(hwnd))
        return FALSE;
    TheQueue().posted.push_back(Posted{MakeMessage(hwnd, message, wparam, lparam), QString(), {}});
    return TRUE;
}

void WINAPI PostQuitMessage(int exit_code) {
    TheQueue().quit_pending = true;
    TheQueue().quit_code = exit_code;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = Find(hwnd);
    if (!w || !w->proc)
        return 0;
    return w->proc(hwnd, message, wparam, lparam);
}
