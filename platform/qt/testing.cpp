// The test facilities of platform/testing.h.
#include "platform/testing.h"

#include <QApplication>
#include <QFileDialog>
#include <QWheelEvent>

#include "platform/qt/dialog_manager.h"
#include "platform/qt/layer_internals.h"

namespace velmark::testing {

QWidget* WidgetOf(HWND hwnd) {
    win::Window* w = win::Find(hwnd);
    return w ? w->widget.data() : nullptr;
}

HWND HandleOf(const QWidget* widget) {
    return win::HandleOfWidget(widget);
}

QRect TrackbarThumb(HWND trackbar) {
    return win::TrackbarThumbRect(trackbar);
}

std::string EditShownText(HWND edit) {
    return win::EditShownText(edit).toStdString();
}

void TurnWheelOver(HWND hwnd, int notches) {
    QWidget* widget = WidgetOf(hwnd);
    if (!widget)
        return;
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

void RunInNextModalLoop(std::function<void(HWND modal)> action) {
    win::QueueModalHook(std::move(action));
}

std::size_t ModalActionsWaiting() {
    return win::QueuedModalHookCount();
}

void ForgetModalActions() {
    win::ClearModalHooks();
}

QFileDialog* FileDialogOf(HWND modal) {
    return qobject_cast<QFileDialog*>(WidgetOf(modal));
}

int DialogFontPixelsFor(int available_width, int available_height) {
    return win::DialogFontPixelsFor(QSize(available_width, available_height));
}

QFont DialogFontOfPixels(int pixels) {
    return win::DialogFontOfSize(pixels);
}

QSize DialogBaseUnitsOf(const QFont& font) {
    return win::BaseUnitsOf(font);
}

QFont CaptionFontFor(const QFont& font, const char* text, int room) {
    return win::CaptionFont(font, QString::fromLatin1(text), room);
}

void AbandonModalLoops() {
    win::AbandonModalLoops();
}

void SetWorkArea(const QRect& area) {
    win::WorkAreaForTests() = area;
}

void ResetLayer() {
    win::WorkAreaForTests() = QRect();
    win::ClearModalHooks();
    win::RemoveAllHooks();
    win::EnsureLayerStarted();
    win::RemoveClass(TRACKBAR_CLASSA);
    win::ForgetLastFileDialogFolder();
}

}  // namespace velmark::testing
