/*
 * These tests drive HostWindowProc directly and through real windows, checking the bounded
 * message-handler table, the shared shell and input state the procedure updates, and the two
 * PumpMessages modes. RecordingHandler stores each call in g_calls and returns g_handler_result,
 * so a test decides whether a handler takes a message (1) or declines it (0). SetUp empties every
 * handler slot, resets Shell() and Input(), and drains the thread's queue, so no test sees
 * another's messages. The cursor display count belongs to the process, so each test that changes
 * it puts it back with SetCursorCount.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/shell.h"

namespace velmark {
namespace {

// One handler call, in the order RecordingHandler saw it.
struct Call {
    std::uint32_t message;
    std::uint32_t wparam;
    std::int32_t lparam;
};
// This is global because the handler is a free function with no context argument. SetUp clears it
// before each test.
std::vector<Call> g_calls;
// What RecordingHandler returns. The default-procedure test shows that 0 lets a table message
// through to the default processing and 1 keeps it out.
std::int32_t g_handler_result = 0;

std::int32_t RecordingHandler(HWND, std::uint32_t message, std::uint32_t wparam,
                              std::int32_t lparam) {
    g_calls.push_back({message, wparam, lparam});
    return g_handler_result;
}

// The cursor display count, read without changing it.
int CursorCount() {
    // ShowCursor returns the new count, so raising it by one and then lowering it returns the
    // count as it was: from 2, it goes to 3 and back to 2, and 2 is returned.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// ShowCursor moves the count by one only, so this steps it one call at a time and re-reads it each
// round until it equals count.
void SetCursorCount(int count) {
    while (CursorCount() < count)
        ShowCursor(TRUE);
    while (CursorCount() > count)
        ShowCursor(FALSE);
}

// With no window filter and PM_REMOVE, this empties the thread's whole queue. It counts the
// WM_QUIT messages, so a test can check that exactly one quit was posted.
int DrainQuitMessages() {
    int quits = 0;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            ++quits;
    }
    return quits;
}

class HostWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clears slots 0 through kMessageHandlerSlots - 1, so no handler installed by an earlier
        // test runs here.
        for (std::uint32_t m = 0; m < kMessageHandlerSlots; ++m)
            SetMessageHandler(m, nullptr);
        g_calls.clear();
        g_handler_result = 0;
        // A reset destroyed flag matters: SecondDestroyDoesNothing shows that a set flag blocks
        // the next WM_DESTROY.
        Shell() = ShellState{};
        Input() = InputState{};
        DrainQuitMessages();
    }
    void TearDown() override { DrainQuitMessages(); }
};

// Slot 1999 is accepted and slots 2000 and 0xFFFFFFFF are refused with 0. A refused slot reads
// back as null. Installing null empties a slot and still returns 1.
TEST_F(HostWindowTest, HandlerTableBounds) {
    EXPECT_EQ(SetMessageHandler(1999, RecordingHandler), 1);
    EXPECT_EQ(GetMessageHandler(1999), RecordingHandler);
    EXPECT_EQ(SetMessageHandler(2000, RecordingHandler), 0);
    EXPECT_EQ(SetMessageHandler(0xFFFFFFFFu, RecordingHandler), 0);
    EXPECT_EQ(GetMessageHandler(2000), nullptr);
    EXPECT_EQ(SetMessageHandler(1999, nullptr), 1);
    EXPECT_EQ(GetMessageHandler(1999), nullptr);
}

// The first WM_DESTROY calls the handler once, sets destroyed, shows the cursor once and posts one
// quit, and the procedure returns 0. A second WM_DESTROY adds no call, no cursor change and no
// second quit.
TEST_F(HostWindowTest, SecondDestroyDoesNothing) {
    SetMessageHandler(WM_DESTROY, RecordingHandler);
    g_handler_result = 1;  // its result is ignored: the quit message is posted anyway
    const int cursor_before = CursorCount();

    EXPECT_EQ(HostWindowProc(nullptr, WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(Shell().destroyed, 1);
    EXPECT_EQ(CursorCount(), cursor_before + 1);
    EXPECT_EQ(HostWindowProc(nullptr, WM_DESTROY, 0, 0), 0);
    EXPECT_EQ(CursorCount(), cursor_before + 1);
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(DrainQuitMessages(), 1);
    SetCursorCount(cursor_before);
}

// The comparison is on the whole wparam: SC_KEYMENU alone is swallowed with 0 before any handler
// runs, but SC_KEYMENU | 0x1 is offered to the handler with its wparam unchanged.
TEST_F(HostWindowTest, KeyMenuIsSwallowedOtherSystemCommandsAreOffered) {
    SetMessageHandler(WM_SYSCOMMAND, RecordingHandler);
    g_handler_result = 1;
    EXPECT_EQ(HostWindowProc(nullptr, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(HostWindowProc(nullptr, WM_SYSCOMMAND, SC_KEYMENU | 0x1, 0), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].wparam, SC_KEYMENU | 0x1u);
}

// A palette change whose wparam is Shell().host_window came from this window and is dropped. A
// change from any other window goes to the handler in the WM_QUERYNEWPALETTE slot, still carrying
// WM_PALETTECHANGED and its wparam.
TEST_F(HostWindowTest, PaletteChangeFromItselfIsIgnoredOthersGoToTheQueryPaletteSlot) {
    Shell().host_window = reinterpret_cast<HWND>(0x1234);
    SetMessageHandler(WM_QUERYNEWPALETTE, RecordingHandler);
    g_handler_result = 1;
    EXPECT_EQ(HostWindowProc(nullptr, WM_PALETTECHANGED, 0x1234, 0), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(HostWindowProc(nullptr, WM_PALETTECHANGED, 0x5678, 0), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].message, WM_PALETTECHANGED);
    EXPECT_EQ(g_calls[0].wparam, 0x5678u);
}

TEST_F(HostWindowTest, ActivationHidesTheCursorWhateverTheCount) {
    const int saved = CursorCount();
    struct Case {
        int count_before;
        WPARAM active;
        int count_after;
    };
    // Activation gives these results: from 3 the count ends at 0, from 0 at -1, and from -2 at -3.
    // Deactivation raises 0 to 1. Each case first sets its own starting count, so the order of the
    // cases does not matter.
    const Case cases[] = {{3, TRUE, 0}, {0, TRUE, -1}, {-2, TRUE, -3}, {0, FALSE, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count_before);
        SetCursorCount(c.count_before);
        HostWindowProc(nullptr, WM_ACTIVATEAPP, c.active, 0);
        EXPECT_EQ(CursorCount(), c.count_after);
    }
    SetCursorCount(saved);
}

// The position follows the last message's lparam. The button flags build up across messages and
// nothing clears them in between: left ends up, but was both pressed and released; right ends down
// and pressed; and moved is set by the first message.
TEST_F(HostWindowTest, MouseMessagesFillTheInputStateBeforeTheHandlerRuns) {
    struct Step {
        UINT message;
        int x, y;
    };
    const Step steps[] = {{WM_MOUSEMOVE, 10, 20},
                          {WM_LBUTTONDOWN, 11, 21},
                          {WM_RBUTTONDOWN, 12, 22},
                          {WM_LBUTTONUP, 13, 23}};
    for (const auto& s : steps) {
        // MAKELPARAM puts x in the low 16 bits and y in the high 16 bits.
        HostWindowProc(nullptr, s.message, 0, MAKELPARAM(s.x, s.y));
    }
    const InputState& in = Input();
    EXPECT_EQ(in.x, 13);
    EXPECT_EQ(in.y, 23);
    EXPECT_EQ(in.moved, 1);
    EXPECT_EQ(in.left_down, 0);
    EXPECT_EQ(in.left_pressed, 1);
    EXPECT_EQ(in.left_released, 1);
    EXPECT_EQ(in.right_down, 1);
    EXPECT_EQ(in.right_pressed, 1);
    EXPECT_EQ(in.right_released, 0);

    // A double click is no message of the table: nothing recorded, no slot.
    SetMessageHandler(WM_LBUTTONDBLCLK, RecordingHandler);
    // A double click lies outside the handled set: Input() keeps x at 13, and the handler
    // installed for it is never called.
    HostWindowProc(nullptr, WM_LBUTTONDBLCLK, 0, MAKELPARAM(99, 99));
    EXPECT_EQ(Input().x, 13);
    EXPECT_TRUE(g_calls.empty());
}

// A handler that takes the message makes the procedure return 0. The handler sees wparam 7 and the
// negative lparam -1 unchanged.
TEST_F(HostWindowTest, HandledMessagesReturnZeroUnhandledOnesGoToTheDefault) {
    SetMessageHandler(WM_USER + 2, RecordingHandler);
    g_handler_result = 1;
    EXPECT_EQ(HostWindowProc(nullptr, WM_USER + 2, 7, -1), 0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].wparam, 7u);
    EXPECT_EQ(g_calls[0].lparam, -1);
}

// What no handler takes goes to the platform's default processing: a
// message outside the table (WM_SETTEXT sets the text), and a table message
// whose slot is empty or whose handler declines it (SC_CLOSE closes the
// window). A handler that takes the message keeps the default out.
TEST_F(HostWindowTest, UnhandledMessagesReachTheDefaultProcedure) {
    // Default processing needs a real window, so a class using HostWindowProc is registered. Its
    // RegisterClassA result is not checked.
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostWindowProc;
    wc.lpszClassName = "host window default test";
    RegisterClassA(&wc);
    auto make_window = [] {
        return CreateWindowExA(0, "host window default test", "before", WS_POPUP, 0, 0, 0, 0,
                               nullptr, nullptr, nullptr, nullptr);
    };

    const int cursor_before = CursorCount();
    const HWND titled = make_window();
    ASSERT_NE(titled, nullptr);
    // WM_SETTEXT has no slot. Default processing sets the title and returns TRUE, and
    // GetWindowTextA reads the title back.
    EXPECT_EQ(HostWindowProc(titled, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after")), TRUE);
    char title[16] = {};
    GetWindowTextA(titled, title, sizeof title);
    EXPECT_STREQ(title, "after");
    DestroyWindow(titled);

    struct Case {
        const char* name;
        bool installed;
        std::int32_t handler_result;
        bool closes;
    };
    const Case cases[] = {
        {"empty slot", false, 0, true},
        {"handler declines", true, 0, true},
        {"handler takes it", true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing destroyed lets this window's WM_DESTROY run its full path again.
        Shell().destroyed = 0;
        g_calls.clear();
        SetMessageHandler(WM_SYSCOMMAND, c.installed ? RecordingHandler : nullptr);
        g_handler_result = c.handler_result;
        const HWND hwnd = make_window();
        ASSERT_NE(hwnd, nullptr);
        // SC_CLOSE returns 0 in every case. Only when no handler takes it does the default
        // processing destroy the window, which IsWindow then reports.
        EXPECT_EQ(HostWindowProc(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
        EXPECT_EQ(g_calls.size(), c.installed ? 1u : 0u);
        EXPECT_EQ(IsWindow(hwnd) == FALSE, c.closes);
        if (IsWindow(hwnd)) {
            SetMessageHandler(WM_SYSCOMMAND, nullptr);
            DestroyWindow(hwnd);
        }
        SetCursorCount(cursor_before);  // each destruction shows the cursor once
        // Drops the quit that this window's destruction posted.
        DrainQuitMessages();
    }
}

// With pump_mode 0 and the queue that SetUp already emptied, the drain ends at once with 1.
TEST_F(HostWindowTest, DrainModeOnAnEmptyQueueReturnsOne) {
    Shell().pump_mode = 0;
    EXPECT_EQ(PumpMessages(), 1);
}

// Mode 1 takes one message. A WM_QUIT makes it return 0 and stays in Shell().current_message
// without being dispatched. The next call finds the queue empty and returns 1.
TEST_F(HostWindowTest, SingleStepModeStopsAtQuitWithoutDispatching) {
    Shell().pump_mode = 1;
    PostQuitMessage(0);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_EQ(Shell().current_message.message, WM_QUIT);
    EXPECT_EQ(PumpMessages(), 1);  // the queue is empty now
}

// Two messages are posted. Mode 1 dispatches only the first (wparam 1), then mode 0 dispatches the
// rest, for two calls in all.
TEST_F(HostWindowTest, SingleStepDispatchesOneMessage) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = HostWindowProc;
    wc.lpszClassName = "host window test";
    RegisterClassA(&wc);
    const HWND hwnd = CreateWindowExA(0, "host window test", "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    Shell().host_window = hwnd;
    SetMessageHandler(WM_USER + 1, RecordingHandler);
    Shell().pump_mode = 1;
    PostMessageA(hwnd, WM_USER + 1, 1, 0);
    PostMessageA(hwnd, WM_USER + 1, 2, 0);
    EXPECT_EQ(PumpMessages(), 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].wparam, 1u);
    Shell().pump_mode = 0;
    EXPECT_EQ(PumpMessages(), 1);
    EXPECT_EQ(g_calls.size(), 2u);
    // This lets the window's WM_DESTROY run its full path; TearDown drains the quit it posts.
    Shell().destroyed = 0;
    DestroyWindow(hwnd);
}

TEST_F(HostWindowTest, FailedRegistrationReturnsZeroAndFreesTheCommandLine) {
    // The host class exists already, so the entry's registration fails.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = " ";
    RegisterClassA(&wc);
    char command_line[] = "--some args";
    // When registration fails, the entry returns 0 and leaves both command_line_copy and
    // host_window null.
    EXPECT_EQ(ProgramEntry(GetModuleHandleA(nullptr), command_line, SW_SHOW), 0);
    EXPECT_EQ(Shell().command_line_copy, nullptr);
    EXPECT_EQ(Shell().host_window, nullptr);
}

}  // namespace
}  // namespace velmark
