// Start-up and shut-down, the message pump and the editor's launch.
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "dialog_utils/dialog_utils.h"
#include "editor/editor_dialog.h"
#include "platform/dialog_template.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"
#include "resources/program_title.h"
#include "shell/command_line.h"
#include "shell/shell.h"

namespace velmark {
namespace {

ShellState g_shell;

// The host window's class: no double clicks, so the window never receives
// double-click messages.
constexpr UINT kHostClassStyle = CS_VREDRAW | CS_HREDRAW | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
constexpr DWORD kHostWindowStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
constexpr char kHostClassName[] = " ";
constexpr char kHostTitle[] = " ";
constexpr DWORD kSingleStepSleepMs = 10;

void CopyCommandLine(LPCSTR command_line) {
    g_shell.command_line_copy = nullptr;
    if (command_line == nullptr || command_line[0] == '\0') {
        return;
    }
    const std::size_t size = std::strlen(command_line) + 1;
    // Nothing reads the copy, so a failed allocation just leaves it null.
    if (auto* copy = static_cast<char*>(std::malloc(size))) {
        std::memcpy(copy, command_line, size);
        g_shell.command_line_copy = copy;
    }
}

void FreeCommandLine() {
    if (g_shell.command_line_copy != nullptr) {
        std::free(g_shell.command_line_copy);
        g_shell.command_line_copy = nullptr;
    }
}

void EmptyHandlerTable() {
    for (std::uint32_t message = 0; message < kMessageHandlerSlots; ++message) {
        SetMessageHandler(message, nullptr);
    }
}

bool RegisterHostClass(HINSTANCE instance) {
    WNDCLASSA wc{};
    wc.style = kHostClassStyle;
    wc.lpfnWndProc = HostWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kHostClassName;
    return RegisterClassA(&wc) != 0;
}

int PumpSingleStep() {
    if (GetActiveWindow() != g_shell.host_window) {
        SetFocus(g_shell.host_window);
    }
    Sleep(kSingleStepSleepMs);
    if (!PeekMessageA(&g_shell.current_message, nullptr, 0, 0, PM_REMOVE)) {
        return 1;
    }
    if (g_shell.current_message.message == WM_QUIT) {
        return 0;
    }
    TranslateMessage(&g_shell.current_message);
    DispatchMessageA(&g_shell.current_message);
    return 1;
}

}  // namespace

ShellState& Shell() {
    return g_shell;
}

int PumpMessages() {
    if (g_shell.pump_mode != 0) {
        return PumpSingleStep();
    }
    // Drain mode: WM_QUIT is dispatched like any other message.
    while (PeekMessageA(&g_shell.current_message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&g_shell.current_message);
        DispatchMessageA(&g_shell.current_message);
    }
    return 1;
}

void SeedRandom() {
    std::srand(static_cast<unsigned>(static_cast<std::uint32_t>(std::time(nullptr))));
}

int OpenEditor() {
    // The templates are the program's resources, where the dialogs are found.
    win::UseDialogTemplates(resources::AllDialogTemplates());
    SetWindowTextA(g_shell.host_window, kProgramTitle);
    RunModalDialog(g_shell.host_window, ids::kEditorDialog, EditorDialogProc);
    return 1;
}

int ProgramEntry(HINSTANCE instance, LPSTR command_line, int show_command) {
    CopyCommandLine(command_line);
    EmptyHandlerTable();
    if (!RegisterHostClass(instance)) {
        FreeCommandLine();
        return 0;
    }
    g_shell.host_window = CreateWindowExA(0, kHostClassName, kHostTitle, kHostWindowStyle, 0, 0, 0,
                                          0, nullptr, nullptr, instance, nullptr);
    if (g_shell.host_window == nullptr) {
        FreeCommandLine();
        return 0;
    }
    ShowWindow(g_shell.host_window, show_command);
    UpdateWindow(g_shell.host_window);
    SetFocus(g_shell.host_window);
    ShowCursor(TRUE);
    SeedRandom();
    PumpMessages();
    OpenAtStart(FilesToOpen(command_line));
    OpenEditor();
    PumpMessages();
    FreeCommandLine();
    // WM_DESTROY posts the quit message; nothing takes it, as the entry returns now.
    DestroyWindow(g_shell.host_window);
    return 1;
}

}  // namespace velmark

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR command_line,
                   int show_command) {
    return velmark::ProgramEntry(instance, command_line, show_command);
}
