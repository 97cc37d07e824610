// Draws a dialog template as the layer shows it and writes it to a PNG:
//   render_template OUTPUT.png [TEMPLATE_ID]
// It also lists every control whose text does not fit its rectangle, and
// exits non-zero when there is one, so a change of font or style that cuts
// a text off is seen.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/testing.h"
#include "platform/win32.h"
#include "resources/dialog_templates.h"

namespace {

constexpr UINT kGrab = WM_USER + 100;

const char* g_output = nullptr;
int g_cut = -1;

// The width the text needs inside the control, beside what the style draws.
int NeededWidth(QWidget* w, const QString& text) {
    const QFontMetrics metrics(w->font());
    const int text_width = metrics.horizontalAdvance(text);
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->sizeHint().width();
    if (qobject_cast<QPushButton*>(w))
        return text_width + 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    if (qobject_cast<QGroupBox*>(w))
        return text_width + 2 * metrics.averageCharWidth();
    return text_width;
}

QString TextOf(QWidget* w) {
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    return QString();
}

int CountCutTexts(HWND dialog) {
    int cut = 0;
    int controls = 0;
    for (QWidget* w : velmark::testing::WidgetOf(dialog)->findChildren<QWidget*>(
             QString(), Qt::FindDirectChildrenOnly)) {
        if (!velmark::testing::HandleOf(w))
            continue;
        ++controls;
        const QString text = TextOf(w);
        if (text.isEmpty())
            continue;
        const int need = NeededWidth(w, text);
        const int need_height = QFontMetrics(w->font()).height();
        if (need > w->width() || need_height > w->height()) {
            ++cut;
            std::printf("cut: %d \"%s\" needs %dx%d, has %dx%d\n",
                        GetDlgCtrlID(velmark::testing::HandleOf(w)), text.toUtf8().constData(),
                        need, need_height, w->width(), w->height());
        }
    }
    std::printf("%d controls, %d texts cut off\n", controls, cut);
    return cut;
}

INT_PTR CALLBACK GrabProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        // Drawn once the modal run has shown the dialog.
        PostMessageA(dialog, kGrab, 0, 0);
        return TRUE;
    }
    if (message == kGrab) {
        QWidget* widget = velmark::testing::WidgetOf(dialog);
        g_cut = CountCutTexts(dialog);
        const bool saved = widget->grab().save(QString::fromLocal8Bit(g_output), "PNG");
        EndDialog(dialog, saved ? 1 : 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: render_template OUTPUT.png [TEMPLATE_ID]\n", stderr);
        return 2;
    }
    g_output = argv[1];
    const int id = argc > 2 ? std::atoi(argv[2]) : 101;
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    velmark::win::UseDialogTemplates(velmark::resources::AllDialogTemplates());
    const INT_PTR result = DialogBoxParamA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(static_cast<WORD>(id)), nullptr, GrabProc, 0);
    if (result != 1) {
        std::fprintf(stderr, "render_template: template %d could not be drawn to %s\n", id,
                     g_output);
        return 1;
    }
    return g_cut == 0 ? 0 : 1;
}
