// The trackbar class "msctls_trackbar32", available after
// InitCommonControls. Each movement reaches the parent as WM_HSCROLL (or
// WM_VSCROLL when vertical) with its scroll code, always after the position
// has changed, so the parent reads the new one. TB_ENDTRACK follows every
// key release and mouse release.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <array>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

struct KeyStep {
    int qt_key;
    WORD code;
};

// Left and Up both step toward lower values, and Right and Down both step toward higher ones,
// whatever the trackbar's orientation.
constexpr std::array kKeySteps = {
    KeyStep{Qt::Key_Left, TB_LINEUP},    KeyStep{Qt::Key_Up, TB_LINEUP},
    KeyStep{Qt::Key_Right, TB_LINEDOWN}, KeyStep{Qt::Key_Down, TB_LINEDOWN},
    KeyStep{Qt::Key_PageUp, TB_PAGEUP},  KeyStep{Qt::Key_PageDown, TB_PAGEDOWN},
    KeyStep{Qt::Key_Home, TB_TOP},       KeyStep{Qt::Key_End, TB_BOTTOM},
};

// Searches the table in order and returns null for any key not in it. The key handlers use that
// null to pass such keys on.
const KeyStep* StepOf(int qt_key) {
    for (const KeyStep& step : kKeySteps) {
        if (step.qt_key == qt_key)
            return &step;
    }
    return nullptr;
}

class Trackbar : public QSlider {
  public:
    Trackbar(Window& w, QWidget* parent)
        : QSlider((w.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent), hwnd_(w.handle) {
        // The default range is 0 to 100 with a page of 20, which is the fifth of the range that
        // SetRangeKeepingPage would give.
        setRange(0, 100);
        setSingleStep(1);
        setPageStep(20);
        setFocusPolicy(Qt::StrongFocus);
        if (w.style & TBS_NOTICKS)
            setTickPosition(QSlider::NoTicks);
        else
            setTickPosition((w.style & TBS_BOTH) ? QSlider::TicksBothSides : QSlider::TicksBelow);
    }

    // The platform's page is a fifth of the range unless the program set one.
    void SetRangeKeepingPage(int min, int max) {
        // A maximum below the minimum is raised to the minimum, so setting the range 50 to 10
        // leaves a range of 50 to 50.
        setRange(min, std::max(min, max));
        // The page is a fifth of the span, but never less than 1. For example, 0 to 100 gives a
        // page of 20, and 0 to 3 gives 3 / 5 = 0, which is raised to 1.
        if (!page_set_)
            setPageStep(std::max(1, (maximum() - minimum()) / 5));
    }
    void SetPage(int page) {
        page_set_ = true;
        setPageStep(page);
    }
    // Where the thumb is, as the mouse handling sees it.
    QRect HandleRect() const {
        const QStyleOptionSlider option = Options();
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }

  protected:
    // A key outside the table is ignored, so Qt hands it on to the parent widget. For a key in the
    // table, the value is set before Notify, so the parent reads the new position. setValue keeps
    // a Target that falls beyond the range inside the range.
    void keyPressEvent(QKeyEvent* event) override {
        const KeyStep* step = StepOf(event->key());
        if (!step) {
            event->ignore();
            return;
        }
        setValue(Target(step->code));
        Notify(step->code);
    }
    // Releases that come from auto-repeat are skipped, so a held key ends in one TB_ENDTRACK.
    void keyReleaseEvent(QKeyEvent* event) override {
        if (StepOf(event->key()) && !event->isAutoRepeat())
            Notify(TB_ENDTRACK);
    }
    // Presses of any button other than the left are dropped, and QSlider never sees them.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        setFocus(Qt::MouseFocusReason);
        const QPoint p = event->position().toPoint();
        const QRect handle = HandleRect();
        if (handle.contains(p)) {
            dragging_ = true;
            // The offset is the distance from the thumb's leading edge to the press. For example,
            // with the thumb at x 40 and a press at x 46 the offset is 6, and a later move to x 86
            // is read as ValueAt(80), so the thumb stays under the same point of the cursor.
            grab_offset_ = Along(p) - Along(handle.topLeft());
            setSliderDown(true);
            return;
        }
        // A press before the thumb pages toward lower values, and a press after it pages toward
        // higher ones.
        const WORD code = Along(p) < Along(handle.topLeft()) ? TB_PAGEUP : TB_PAGEDOWN;
        setValue(Target(code));
        Notify(code);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_)
            return;
        const int position = ValueAt(Along(event->position().toPoint()) - grab_offset_);
        // Moves that land on the same value send nothing.
        if (position != value()) {
            setValue(position);
            Notify(TB_THUMBTRACK);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        if (dragging_) {
            dragging_ = false;
            setSliderDown(false);
            Notify(TB_THUMBPOSITION);
        }
        // TB_ENDTRACK follows every left release, whether it ends a drag or a page click.
        Notify(TB_ENDTRACK);
    }
    // Only a trackbar that has the keyboard moves with the wheel; over any
    // other the wheel goes on to what lies under it.
    void wheelEvent(QWheelEvent* event) override {
        if (!hasFocus()) {
            event->ignore();
            return;
        }
        // A wheel turned away from the user steps toward lower values. Any other delta, zero
        // included, steps toward higher values.
        const WORD code = event->angleDelta().y() > 0 ? TB_LINEUP : TB_LINEDOWN;
        setValue(Target(code));
        Notify(code);
        Notify(TB_ENDTRACK);
    }

  private:
    // The result may lie outside the range; each caller passes it to setValue.
    int Target(WORD code) const {
        switch (code) {
            case TB_LINEUP:
                return value() - singleStep();
            case TB_LINEDOWN:
                return value() + singleStep();
            case TB_PAGEUP:
                return value() - pageStep();
            case TB_PAGEDOWN:
                return value() + pageStep();
            case TB_TOP:
                return minimum();
            case TB_BOTTOM:
                return maximum();
            default:
                return value();
        }
    }
    int Along(const QPoint& p) const { return orientation() == Qt::Horizontal ? p.x() : p.y(); }
    QStyleOptionSlider Options() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return option;
    }
    int ValueAt(int pixel) const {
        const QStyleOptionSlider option = Options();
        const QRect groove =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
        const QRect handle = HandleRect();
        const bool horizontal = orientation() == Qt::Horizontal;
        const int length = horizontal ? handle.width() : handle.height();
        const int start = horizontal ? groove.x() : groove.y();
        // The span is the distance the thumb's leading edge can travel along the groove. For
        // example, a groove from x 0 to 199 with a 20-pixel thumb gives 199 - 20 + 1 - 0 = 180. A
        // pixel of 90 then maps to the middle of the range, and upsideDown reverses the mapping.
        const int span = (horizontal ? groove.right() : groove.bottom()) - length + 1 - start;
        return QStyle::sliderValueFromPosition(minimum(), maximum(), pixel - start, span,
                                               option.upsideDown);
    }
    void Notify(WORD code) {
        // A window that is gone, or has no parent, gets no notification.
        Window* w = Find(hwnd_);
        if (!w || !w->parent)
            return;
        // Only the thumb codes carry the position, in the high word of wparam, cut to 16 bits.
        // Every other code sends 0 there.
        const bool with_position = code == TB_THUMBPOSITION || code == TB_THUMBTRACK;
        const UINT message = orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
        SendMessageA(w->parent, message,
                     MAKEWPARAM(code, with_position ? static_cast<WORD>(value()) : 0),
                     reinterpret_cast<LPARAM>(hwnd_));
    }

    HWND hwnd_;
    bool dragging_ = false;
    bool page_set_ = false;
    int grab_offset_ = 0;
};

QWidget* MakeTrackbar(Window& w, QWidget* parent);

Trackbar* TrackbarOf(HWND hwnd) {
    return WidgetMadeBy<Trackbar>(hwnd, MakeTrackbar);
}

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Trackbar* bar = TrackbarOf(hwnd);
    if (!bar)
        return DefWindowProcA(hwnd, message, wparam, lparam);
    const int value = static_cast<int>(lparam);
    switch (message) {
        case TBM_GETPOS:
            return bar->value();
        case TBM_GETRANGEMIN:
            return bar->minimum();
        case TBM_GETRANGEMAX:
            return bar->maximum();
        case TBM_SETPOS:
            // A position outside the range is clamped to the nearer end.
            bar->setValue(std::clamp(value, bar->minimum(), bar->maximum()));
            return 0;
        case TBM_SETRANGE:
            // The low word of lparam is the minimum and the high word is the maximum, each read as
            // a signed 16-bit value. For example, 0x0064FFF6 gives a range of -10 to 100.
            bar->SetRangeKeepingPage(static_cast<short>(LOWORD(static_cast<DWORD>(lparam))),
                                     static_cast<short>(HIWORD(static_cast<DWORD>(lparam))));
            return 0;
        case TBM_SETRANGEMIN:
            bar->SetRangeKeepingPage(value, bar->maximum());
            return 0;
        case TBM_SETRANGEMAX:
            bar->SetRangeKeepingPage(bar->minimum(), value);
            return 0;
        case TBM_GETPAGESIZE:
            return bar->pageStep();
        case TBM_SETPAGESIZE: {
            const int old = bar->pageStep();
            // Once a page has been set, later range changes keep it instead of taking a fifth of
            // the range.
            bar->SetPage(value);
            return old;
        }
        case TBM_GETLINESIZE:
            return bar->singleStep();
        case TBM_SETLINESIZE: {
            const int old = bar->singleStep();
            bar->setSingleStep(value);
            return old;
        }
        default:
            return DefWindowProcA(hwnd, message, wparam, lparam);
    }
}

QWidget* MakeTrackbar(Window& w, QWidget* parent) {
    return new Trackbar(w, parent);
}

}  // namespace

// Returns an empty rectangle for a handle that is not a trackbar.
QRect TrackbarThumbRect(HWND hwnd) {
    const Trackbar* bar = TrackbarOf(hwnd);
    return bar ? bar->HandleRect() : QRect();
}

void RegisterTrackbarClass() {
    AddClass(WindowClass{.name = TRACKBAR_CLASSA, .proc = TrackbarProc, .factory = MakeTrackbar});
}

}  // namespace velmark::win
