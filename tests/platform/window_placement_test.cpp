// Where the layer puts a centred dialog: on the work area (the screen less
// the panels a desktop reserves), never under a panel, and with its title
// bar on the area when the dialog is larger than it.
#include <QGuiApplication>
#include <QScreen>

#include "support.h"

namespace velmark::test {
namespace {

using PlacementTest = LayerTest;

QRect FrameOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The frame of a message box saying `text`, taken while it is open.
QRect MessageBoxFrame(const char* text) {
    QRect frame;
    testing::RunInNextModalLoop([&frame](HWND box) {
        frame = FrameOf(box);
        EndDialog(box, IDOK);
    });
    MessageBoxA(nullptr, text, "placement", MB_OK);
    return frame;
}

// Panels on two sides of unequal size: centring on the whole screen would
// put the box elsewhere, and partly under the wider panel.
TEST_F(PlacementTest, ACentredDialogIsCentredOnTheWorkAreaNotTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect area = screen.adjusted(120, 50, -10, -90);
    testing::SetWorkArea(area);

    // The desktop a program measures to centre its own windows is the area too.
    RECT desktop{};
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    EXPECT_EQ(
        QRect(QPoint(desktop.left, desktop.top), QPoint(desktop.right - 1, desktop.bottom - 1)),
        area);
    RECT client{};
    ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &client));
    EXPECT_EQ(QSize(client.right, client.bottom), area.size());

    const QRect frame = MessageBoxFrame("Centred on what is left of the screen.");
    ASSERT_FALSE(frame.isEmpty());
    EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " "
                                      << frame.width() << "x" << frame.height();
    // Centred to the pixel that an odd difference leaves over.
    EXPECT_LE(std::abs((frame.left() - area.left()) - (area.right() - frame.right())), 1);
    EXPECT_LE(std::abs((frame.top() - area.top()) - (area.bottom() - frame.bottom())), 1);
}

TEST_F(PlacementTest, ADialogLargerThanTheWorkAreaKeepsItsTitleBarOnIt) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect area(screen.left() + 200, screen.top() + 150, 60, 40);
    // The frame's size is learnt from the first window shown in a process;
    // the first box is placed without it (a known offset of the frame's
    // width). One box first, as the editor is before any box it shows.
    MessageBoxFrame("First.");
    testing::SetWorkArea(area);
    const QRect frame = MessageBoxFrame("Larger than the small area that is left of the screen.");
    ASSERT_GT(frame.width(), area.width());
    ASSERT_GT(frame.height(), area.height());
    EXPECT_EQ(frame.topLeft(), area.topLeft());
}

}  // namespace
}  // namespace velmark::test
