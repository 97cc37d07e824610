// The editor's tests drive the real editor dialog of the platform layer,
// offscreen and in the classic style the program uses (the positions the
// tests click depend on it); the document operations need no window but
// share the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "platform/win32.h"
#include "resources/dialog_templates.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Recovery copies of this run, apart from the user's and other runs'.
    QTemporaryDir state_folder;
    qputenv("XDG_STATE_HOME", state_folder.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    InitCommonControls();
    velmark::win::UseDialogTemplates(velmark::resources::AllDialogTemplates());
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
