// The application shell: start-up and shut-down, the invisible host window
// with its table of per-message handlers and its input state, and the
// message pump.
#pragma once

#include <cstdint>

#include "platform/win32.h"

namespace velmark {

// A per-message handler of the host window; nonzero means "handled".
using MessageHandler = std::int32_t (*)(HWND hwnd, std::uint32_t message, std::uint32_t wparam,
                                        std::int32_t lparam);

inline constexpr std::uint32_t kMessageHandlerSlots = 2000;

struct ShellState {
    HWND host_window = nullptr;
    char* command_line_copy = nullptr;  // heap block owned by the shell, or null
    std::int32_t pump_mode = 0;         // 0 = drain mode, nonzero = single-step mode
    std::int32_t destroyed = 0;         // set by the first WM_DESTROY of the host window
    MSG current_message{};
};

// Mouse input seen by the host window. The latched flags are only ever set
// here; clearing them is up to whoever consumes them.
struct InputState {
    std::uint16_t x = 0;
    std::uint16_t y = 0;
    std::uint8_t moved = 0;
    std::uint8_t left_down = 0;
    std::uint8_t right_down = 0;
    std::uint8_t left_pressed = 0;
    std::uint8_t left_released = 0;
    std::uint8_t right_pressed = 0;
    std::uint8_t right_released = 0;
};

// The process-wide instances.
ShellState& Shell();
InputState& Input();

// Stores `handler` (null empties the slot) for `message`. Returns 1, or 0
// without any change when `message` is 2000 or more.
int SetMessageHandler(std::uint32_t message, MessageHandler handler);

// The handler in the slot of `message`, or null; null for 2000 or more.
MessageHandler GetMessageHandler(std::uint32_t message);

// One step of the message pump. Returns 0 only in single-step mode when the
// message taken is WM_QUIT, 1 otherwise.
int PumpMessages();

// Seeds the C library's generator with the current time in seconds.
void SeedRandom();

// Gives the host window the program title and runs the editor dialog
// modally over it. Returns 1 when the user has closed the editor.
int OpenEditor();

// The host window's procedure.
LRESULT HostWindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

// Start-up and shut-down. Returns 1 after a normal run, 0 when the window
// class cannot be registered or the host window cannot be created.
int ProgramEntry(HINSTANCE instance, LPSTR command_line, int show_command);

}  // namespace velmark
