#include "dialog_utils/dialog_utils.h"

#include <gtest/gtest.h>

namespace velmark {
namespace {

TEST(DialogUtils, CenteredPositionHalvesBeforeSubtractingAndStaysOnTheDesktop) {
    struct Case {
        RECT desktop;
        LONG width, height, x, y;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, 300, 201, 362, 284},
        {{0, 0, 1025, 769}, 301, 203, 362, 283},  // 512 - 150, 384 - 101
        // The left and top edges do not enter the middle.
        {{100, 50, 1124, 818}, 300, 201, 412, 309},
        // Taller than the desktop: the title bar stays at its top edge.
        {{0, 0, 1280, 720}, 852, 975, 214, 0},
        // Larger both ways: the top-left corner stays on it.
        {{0, 0, 800, 600}, 1000, 700, 0, 0},
        {{10, 20, 800, 600}, 1000, 700, 10, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " on " << c.desktop.right
                                        << "x" << c.desktop.bottom);
        const POINT at = CenteredPosition(c.desktop, c.width, c.height);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
    }
}

INT_PTR CALLBACK EndAtOnce(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        EndDialog(dialog, 0);
        return TRUE;
    }
    return FALSE;
}

TEST(DialogUtils, RunModalDialogReturnsTheEndValueOrMinusOne) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "dialog utils owner";
    RegisterClassA(&wc);
    const HWND owner = CreateWindowExA(0, "dialog utils owner", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(RunModalDialog(owner, 102, EndAtOnce), 0);
    EXPECT_EQ(RunModalDialog(owner, 4242, EndAtOnce), -1);
    DestroyWindow(owner);
}

TEST(DialogUtils, CenterWindowKeepsTheSizeAndCentres) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "dialog utils centred";
    RegisterClassA(&wc);
    const HWND hwnd = CreateWindowExA(0, "dialog utils centred", "", WS_POPUP | WS_VISIBLE, 5, 5,
                                      300, 201, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    RECT before{};
    GetWindowRect(hwnd, &before);
    EXPECT_NE(CenterWindowOnDesktop(hwnd), 0);
    RECT after{};
    RECT desktop{};
    GetWindowRect(hwnd, &after);
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    const POINT expected =
        CenteredPosition(desktop, before.right - before.left, before.bottom - before.top);
    EXPECT_EQ(after.left, expected.x);
    EXPECT_EQ(after.top, expected.y);
    DestroyWindow(hwnd);
}

}  // namespace
}  // namespace velmark
