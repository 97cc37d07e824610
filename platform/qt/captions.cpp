// Captions that fit their rectangles. The dialog font is set as it is
// drawn, without squeezing its letters: what the user typed (names in the
// lists, values in the boxes) must read exactly as typed at every size. A
// caption the program gave that would be cut off at a small size is set in
// the condensed face of the same family instead, which is drawn to be read
// narrow.
#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/qt/layer_internals.h"

namespace velmark::win {

QFont CaptionFont(const QFont& font, const QString& text, int room) {
    if (QFontMetrics(font).horizontalAdvance(text) <= room)
        return font;
    QFont narrow = font;
    narrow.setStretch(QFont::SemiCondensed);
    return narrow;
}

namespace {

// The caption's text and the width it has, from the control's kind.
QString CaptionOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text().remove(QLatin1Char('&'));
    if (const auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title().remove(QLatin1Char('&'));
    return {};
}

int RoomOf(const QWidget* control) {
    const QStyle* style = control->style();
    if (qobject_cast<const QCheckBox*>(control))
        return control->width() - style->pixelMetric(QStyle::PM_IndicatorWidth) -
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
    if (qobject_cast<const QPushButton*>(control))
        return control->width() - 2 * style->pixelMetric(QStyle::PM_ButtonMargin);
    if (qobject_cast<const QGroupBox*>(control))
        return control->width() - 2 * QFontMetrics(control->font()).averageCharWidth();
    return control->width();
}

// Set on a control once a CaptionWatch watches it.
constexpr char kWatchedProperty[] = "velmark_caption_watched";

// Watches a caption's size; the text's changes call FitCaption.
class CaptionWatch : public QObject {
  public:
    explicit CaptionWatch(QWidget* control) : QObject(control) {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            FitCaption(static_cast<QWidget*>(object));
        return false;
    }
};

}  // namespace

void FitCaption(QWidget* control) {
    // Marked on the control itself: a search of its children by type would
    // take any child object for the watch, since the watch has no type
    // information of its own.
    if (!control->property(kWatchedProperty).toBool()) {
        control->setProperty(kWatchedProperty, true);
        new CaptionWatch(control);
    }
    if (control->property(kLaidOutProperty).toBool())
        return;
    const QString text = CaptionOf(control);
    // A caption of several lines wraps instead.
    const QFontMetrics metrics(control->font());
    if (text.contains(QLatin1Char('\n')) || control->height() >= 2 * metrics.lineSpacing())
        return;
    // The font the control was given, without the narrow face chosen before.
    QFont given = control->font();
    given.setStretch(QFont::AnyStretch);
    const QFont fitted = CaptionFont(given, text, RoomOf(control));
    if (fitted != control->font())
        control->setFont(fitted);
}

}  // namespace velmark::win
