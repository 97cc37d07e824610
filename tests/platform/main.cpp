// The platform tests run against real Qt widgets, offscreen, in the classic
// style the program uses; the application must exist before any test.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "resources/dialog_templates.h"

int main(int argc, char** argv) {
    // Offscreen unless a display is asked for by name (to try the tests on X).
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Windows"));
    velmark::win::UseDialogTemplates(velmark::resources::AllDialogTemplates());
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
