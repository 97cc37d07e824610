// Windows of a program's own class and the thread's message queue: creation
// and destruction, posting, sending, quitting, timers, and the user's input
// arriving as the platform's messages.
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>

#include "support.h"

namespace velmark::test {
namespace {

std::vector<Received>& Log() {
    static std::vector<Received> log;
    return log;
}

std::vector<std::pair<HWND, UINT>>& Destroyed() {
    static std::vector<std::pair<HWND, UINT>> order;
    return order;
}

LRESULT CALLBACK LoggingProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT)
        Log().push_back({message, wparam, lparam});
    if (message == WM_DESTROY)
        Destroyed().push_back({hwnd, message});
    if (message == WM_USER + 7)
        return static_cast<LRESULT>(wparam * 2);
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

constexpr char kClass[] = "window test class";

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void SetUp() override {
        Log().clear();
        Destroyed().clear();
        window_ =
            CreateWindowExA(0, kClass, "test", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 40,
                            30, 200, 120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window_, nullptr);
        Drain();
        Log().clear();
    }
    void TearDown() override {
        if (IsWindow(window_))
            DestroyWindow(window_);
        Drain();
    }
    // Dispatches everything queued, as a program's pump does.
    static void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    std::vector<UINT> Messages() const {
        std::vector<UINT> out;
        for (const Received& r : Log())
            out.push_back(r.message);
        return out;
    }

    LoopGuard guard_;
    HWND window_ = nullptr;
};

TEST_F(WindowTest, ClassesAreUniqueByNameWhateverTheCase) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = "WINDOW TEST CLASS";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    wc.lpszClassName = nullptr;
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr),
              nullptr);
}

TEST_F(WindowTest, CreationAndDestructionTellTheProcedure) {
    const HWND child = CreateWindowExA(0, kClass, "child", WS_CHILD | WS_VISIBLE, 1, 2, 30, 20,
                                       window_, reinterpret_cast<HMENU>(77), nullptr, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(Messages().front(), static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(GetDlgCtrlID(child), 77);
    EXPECT_EQ(GetParent(child), window_);
    EXPECT_EQ(GetWindowLongPtrA(window_, GWLP_HINSTANCE),
              reinterpret_cast<LONG_PTR>(GetModuleHandleA(nullptr)));

    EXPECT_TRUE(DestroyWindow(window_));
    // The window hears of it first, then its child.
    ASSERT_EQ(Destroyed().size(), 2u);
    EXPECT_EQ(Destroyed()[0].first, window_);
    EXPECT_EQ(Destroyed()[1].first, child);
    EXPECT_FALSE(IsWindow(window_));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(DestroyWindow(window_));
}

TEST_F(WindowTest, PostedMessagesComeInOrderThenTheQuit) {
    EXPECT_TRUE(PostMessageA(window_, WM_USER + 1, 1, 0));
    PostQuitMessage(5);
    EXPECT_TRUE(PostMessageA(window_, WM_USER + 2, 2, 0));
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0));
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, SendCallsTheProcedureAtOnce) {
    EXPECT_EQ(SendMessageA(window_, WM_USER + 7, 21, 0), 42);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_USER + 7});
    SetWindowTextA(window_, "caption");
    EXPECT_EQ(WindowText(window_), "caption");
    EXPECT_EQ(testing::WidgetOf(window_)->windowTitle(), QStringLiteral("caption"));
}

TEST_F(WindowTest, TimerKeepsAtMostOneTickWaitingAndKillTimerDropsIt) {
    ASSERT_EQ(SetTimer(window_, 9, 10, nullptr), 9u);
    // Let the timer expire several times without taking its ticks.
    QElapsedTimer clock;
    clock.start();
    MSG msg;
    while (clock.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    int ticks = 0;
    while (PeekMessageA(&msg, window_, WM_TIMER, WM_TIMER, PM_REMOVE)) {
        EXPECT_EQ(msg.wParam, 9u);
        ++ticks;
    }
    EXPECT_EQ(ticks, 1);

    // A tick arrives again, through GetMessage, and reaches the procedure.
    ASSERT_TRUE(GetMessageA(&msg, window_, WM_TIMER, WM_TIMER));
    DispatchMessageA(&msg);
    EXPECT_EQ(Messages(), std::vector<UINT>{WM_TIMER});

    while (clock.elapsed() < 150)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(KillTimer(window_, 9));
    EXPECT_FALSE(PeekMessageA(&msg, window_, WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_FALSE(KillTimer(window_, 9));
}

UINT_PTR g_timer_proc_id = 0;

void CALLBACK CountingTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    if (!hwnd && message == WM_TIMER)
        g_timer_proc_id = id;
}

TEST_F(WindowTest, ThreadTimerGetsItsOwnIdentifierAndCallsItsProcedure) {
    const UINT_PTR id = SetTimer(nullptr, 0, 10, CountingTimerProc);
    ASSERT_NE(id, 0u);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, reinterpret_cast<HWND>(-1), WM_TIMER, WM_TIMER));
    DispatchMessageA(&msg);
    EXPECT_EQ(g_timer_proc_id, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(WindowTest, MouseInputArrivesWithClientCoordinates) {
    QWidget* w = testing::WidgetOf(window_);
    QTest::mouseMove(w, QPoint(30, 40));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(31, 41));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(32, 42));
    QTest::mouseClick(w, Qt::RightButton, {}, QPoint(5, 6));
    Drain();
    const std::vector<Received> expected = {
        {WM_MOUSEMOVE, 0, MAKELPARAM(30, 40)}, {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(31, 41)},
        {WM_LBUTTONUP, 0, MAKELPARAM(32, 42)}, {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 6)},
        {WM_RBUTTONUP, 0, MAKELPARAM(5, 6)},
    };
    std::vector<Received> mouse;
    for (const Received& r : Log()) {
        if (r.message >= WM_MOUSEMOVE && r.message <= WM_RBUTTONDBLCLK)
            mouse.push_back(r);
    }
    ASSERT_EQ(mouse.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mouse[i].message, expected[i].message);
        EXPECT_EQ(mouse[i].wparam, expected[i].wparam);
        EXPECT_EQ(mouse[i].lparam, expected[i].lparam);
    }
}

TEST_F(WindowTest, KeysArriveAsVirtualKeysWithTheirCharacters) {
    QTest::keyClick(testing::WidgetOf(window_), Qt::Key_A);
    QTest::keyClick(testing::WidgetOf(window_), Qt::Key_F5);
    Drain();
    const std::vector<Received>& log = Log();
    ASSERT_EQ(Messages(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
    EXPECT_EQ(log[0].wparam, 0x41u);
    EXPECT_EQ(log[1].wparam, static_cast<WPARAM>('a'));
    EXPECT_EQ(log[3].wparam, 0x74u);
}

TEST_F(WindowTest, AltAloneAsksForTheSystemMenuAndAltWithAKeyDoesNot) {
    QWidget* w = testing::WidgetOf(window_);
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt);
    Drain();
    std::vector<UINT> commands;
    for (const Received& r : Log()) {
        if (r.message == WM_SYSCOMMAND)
            commands.push_back(static_cast<UINT>(r.wparam));
    }
    EXPECT_EQ(commands, std::vector<UINT>{SC_KEYMENU});

    Log().clear();
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(w, Qt::Key_X, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt);
    Drain();
    for (const Received& r : Log())
        EXPECT_NE(r.message, static_cast<UINT>(WM_SYSCOMMAND));
}

TEST_F(WindowTest, CloseBoxBecomesScCloseAndThenDestroysByDefault) {
    QCloseEvent close;
    QApplication::sendEvent(testing::WidgetOf(window_), &close);
    Drain();
    EXPECT_EQ(Messages(), (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window_));
}

TEST_F(WindowTest, ShowCursorKeepsTheDisplayCount) {
    EXPECT_EQ(ShowCursor(TRUE), 1);
    EXPECT_EQ(ShowCursor(FALSE), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ShowCursor(FALSE), -1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(WindowTest, RectanglesOfDesktopAndWindows) {
    RECT desktop;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &desktop));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(desktop.right - desktop.left, screen.width());
    EXPECT_EQ(desktop.bottom - desktop.top, screen.height());

    RECT before;
    ASSERT_TRUE(GetWindowRect(window_, &before));
    const int width = before.right - before.left;
    const int height = before.bottom - before.top;
    ASSERT_TRUE(MoveWindow(window_, 100, 60, width, height, TRUE));
    RECT after;
    ASSERT_TRUE(GetWindowRect(window_, &after));
    EXPECT_EQ(after.left, 100);
    EXPECT_EQ(after.top, 60);
    EXPECT_EQ(after.right - after.left, width);
    EXPECT_EQ(after.bottom - after.top, height);
}

TEST_F(WindowTest, StockObjectsIconsAndCursors) {
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    EXPECT_NE(GetStockObject(BLACK_BRUSH), GetStockObject(WHITE_BRUSH));
    // The program has no icon of its own; the system's arrow and icon exist.
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(32512)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(testing::WidgetOf(window_)->palette().color(QPalette::Window), QColor(Qt::black));
}

// An owned window reaches the display when it is first shown, where it was
// placed and transient for its owner; placed earlier, each move would go
// to the display and come back.
TEST_F(WindowTest, AnOwnedWindowReachesTheDisplayWhenShownAboveItsOwner) {
    ShowWindow(window_, SW_SHOWDEFAULT);
    Drain();
    const HWND owned = CreateWindowExA(0, kClass, "owned", WS_POPUP | WS_CAPTION, 300, 200, 150,
                                       100, window_, nullptr, nullptr, nullptr);
    ASSERT_NE(owned, nullptr);
    QWidget* widget = testing::WidgetOf(owned);
    EXPECT_FALSE(widget->testAttribute(Qt::WA_WState_Created));
    ASSERT_TRUE(MoveWindow(owned, 320, 210, 150, 100, FALSE));
    EXPECT_FALSE(widget->testAttribute(Qt::WA_WState_Created));
    ShowWindow(owned, SW_SHOWNORMAL);
    Drain();
    ASSERT_NE(widget->windowHandle(), nullptr);
    EXPECT_EQ(widget->windowHandle()->transientParent(),
              testing::WidgetOf(window_)->windowHandle());
    RECT rect;
    ASSERT_TRUE(GetWindowRect(owned, &rect));
    EXPECT_EQ(rect.left, 320);
    EXPECT_EQ(rect.top, 210);
    DestroyWindow(owned);
}

TEST_F(WindowTest, FocusAndActivation) {
    const HWND child = CreateWindowExA(0, kClass, "child", WS_CHILD | WS_VISIBLE, 1, 2, 30, 20,
                                       window_, reinterpret_cast<HMENU>(3), nullptr, nullptr);
    ShowWindow(window_, SW_SHOWDEFAULT);
    Drain();
    SetFocus(child);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_EQ(GetActiveWindow(), window_);
    SetFocus(window_);
    EXPECT_EQ(GetFocus(), window_);
}

}  // namespace
}  // namespace velmark::test

namespace velmark::test {
namespace {

TEST_F(WindowTest, ApplicationActivationReachesTopLevelWindowsOncePerChange) {
    // The display server's word on activation, as Qt passes it on.
    auto display_says = [](Qt::ApplicationState state) {
        emit qApp->applicationStateChanged(state);
    };
    display_says(Qt::ApplicationActive);
    Log().clear();
    display_says(Qt::ApplicationInactive);
    display_says(Qt::ApplicationInactive);
    display_says(Qt::ApplicationActive);
    display_says(Qt::ApplicationActive);
    std::vector<WPARAM> activations;
    for (const Received& r : Log()) {
        if (r.message == WM_ACTIVATEAPP)
            activations.push_back(r.wparam);
    }
    EXPECT_EQ(activations, (std::vector<WPARAM>{FALSE, TRUE}));
}

}  // namespace
}  // namespace velmark::test
