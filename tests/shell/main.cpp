// The shell's tests run real windows of the platform layer, offscreen.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/win32.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitCommonControls();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
