// The editor's template with no editor behind it, for driving the layer's
// dialogs in a real X server: Name opens template 102 over it, LOAD the
// open dialog, Close ends. It prints what the dialogs gave back and, when
// the name dialog is confirmed, how much of the screen under that dialog
// shows the dialog's own pixels, read back from the root window as the
// display shows them.
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cstdio>

#include "platform/testing.h"
#include "platform/win32.h"
#include "resources/dialog_templates.h"

namespace {

constexpr int kEditorTemplate = 101;
constexpr int kNameTemplate = 102;
constexpr int kLoadButton = 1041;
constexpr int kNameButton = 1102;
constexpr int kNameEdit = 1103;

// The share, in percent, of the dialog's client pixels that the screen shows
// as the dialog itself renders them. A dialog drawn black, or not drawn at
// all over the editor, comes out far below 100; the text typed last may not
// be on the screen yet, which costs a few pixels only.
int PercentOnScreen(HWND dialog) {
    QWidget* widget = velmark::testing::WidgetOf(dialog);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!widget || !screen)
        return 0;
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = screen->grabWindow(0, at.x(), at.y(), own.width(), own.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.size() != own.size() || own.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y) {
        for (int x = 0; x < own.width(); ++x)
            same += own.pixel(x, y) == shown.pixel(x, y);
    }
    return static_cast<int>(same * 100 / (qint64{own.width()} * own.height()));
}

INT_PTR CALLBACK NameProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) {
        char name[64] = {};
        GetDlgItemTextA(dialog, kNameEdit, name, sizeof name);
        std::printf("name: %s\n", name);
        std::printf("name dialog on screen: %d\n", PercentOnScreen(dialog));
        EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK EditorProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    switch (LOWORD(wparam)) {
        case kNameButton:
            DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kNameTemplate), dialog,
                            NameProc, 0);
            break;
        case kLoadButton: {
            char path[1024] = {};
            OPENFILENAMEA ofn{};
            ofn.lStructSize = sizeof ofn;
            ofn.hwndOwner = dialog;
            ofn.lpstrFilter = "All Files\0*.*\0";
            ofn.lpstrFile = path;
            ofn.nMaxFile = sizeof path;
            ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
            if (GetOpenFileNameA(&ofn))
                std::printf("open: %s\n", path);
            break;
        }
        case IDOK:
            EndDialog(dialog, 0);
            break;
        default:
            return FALSE;
    }
    std::fflush(stdout);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    velmark::win::UseDialogTemplates(velmark::resources::AllDialogTemplates());
    return static_cast<int>(DialogBoxParamA(
        GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kEditorTemplate), nullptr, EditorProc, 0));
}
