// Stock objects, icons and cursors, and the cursor's display count.
#include <QApplication>
#include <QCursor>

#include "platform/qt/layer_internals.h"

namespace {

// Stock objects are fixed addresses: nobody frees them.
struct StockObject {
    int index;
};
constexpr int kStockBrushes = 6;  // white, light grey, grey, dark grey, black, null
const StockObject kBrushes[kStockBrushes] = {{0}, {1}, {2}, {3}, {4}, {5}};
const StockObject kApplicationIcon{32512};
const StockObject kArrowCursor{32512};

int g_cursor_count = 0;

}  // namespace

HGDIOBJ WINAPI GetStockObject(int object) {
    if (object < 0 || object >= kStockBrushes)
        return nullptr;
    return reinterpret_cast<HGDIOBJ>(const_cast<StockObject*>(&kBrushes[object]));
}

// The program carries no icon or cursor resources: only the system's own,
// asked for without an instance, exist.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDI_APPLICATION)
        return nullptr;
    return reinterpret_cast<HICON>(const_cast<StockObject*>(&kApplicationIcon));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDC_ARROW)
        return nullptr;
    return reinterpret_cast<HCURSOR>(const_cast<StockObject*>(&kArrowCursor));
}

// The cursor shows over the program's windows while the count is 0 or more.
int WINAPI ShowCursor(BOOL show) {
    const bool was_shown = g_cursor_count >= 0;
    g_cursor_count += show ? 1 : -1;
    const bool shown = g_cursor_count >= 0;
    if (was_shown && !shown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    else if (!was_shown && shown)
        QGuiApplication::restoreOverrideCursor();
    return g_cursor_count;
}
