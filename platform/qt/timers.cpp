// Timers: each one is a Qt timer whose expiry queues one WM_TIMER for its
// window unless one is already waiting, so a slow handler never finds a
// backlog of ticks. Every modal loop takes them from the same queue.
#include <QTimer>
#include <map>
#include <utility>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

// The platform's shortest and longest periods.
constexpr UINT kMinimumPeriod = 10;
constexpr UINT kMaximumPeriod = 0x7FFFFFFF;

using TimerKey = std::pair<HWND, UINT_PTR>;

std::map<TimerKey, std::unique_ptr<QTimer>>& Timers() {
    static std::map<TimerKey, std::unique_ptr<QTimer>> timers;
    return timers;
}

// A timer without a window gets a fresh identifier, as the platform does.
UINT_PTR FreeThreadTimerId() {
    UINT_PTR id = 1;
    while (Timers().count({nullptr, id}))
        ++id;
    return id;
}

}  // namespace

void KillAllTimers() {
    Timers().clear();
}

void KillTimersOf(HWND hwnd) {
    std::erase_if(Timers(), [hwnd](const auto& entry) { return entry.first.first == hwnd; });
}

}  // namespace velmark::win

using namespace velmark::win;

UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse_ms, TIMERPROC proc) {
    if (hwnd && !Find(hwnd))
        return 0;
    if (!hwnd)
        id = FreeThreadTimerId();
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(static_cast<int>(std::clamp(elapse_ms, kMinimumPeriod, kMaximumPeriod)));
    QObject::connect(timer.get(), &QTimer::timeout,
                     [hwnd, id, proc] { QueueTimerMessage(hwnd, id, proc); });
    timer->start();
    Timers()[{hwnd, id}] = std::move(timer);
    return hwnd ? (id ? id : 1) : id;
}

BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    DropTimerMessage(hwnd, id);
    return Timers().erase({hwnd, id}) ? TRUE : FALSE;
}
