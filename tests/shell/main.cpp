// The shell's tests run real windows of the platform layer, offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/win32.h"
#include "resources/dialog_templates.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitCommonControls();
    velmark::win::UseDialogTemplates(velmark::resources::AllDialogTemplates());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
