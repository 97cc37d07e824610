// Shared helpers of the platform tests: a guard against hanging loops, a
// dialog procedure that records what a dialog is told, and ways to run a
// template with actions inside its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "platform/win32.h"

namespace velmark::test {

// Fails the test and ends every modal loop if the test is still running
// after a long while, so that no test can hang.
class LoopGuard {
  public:
    LoopGuard() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            ADD_FAILURE() << "a message loop did not end in time";
            testing::AbandonModalLoops();
            PostQuitMessage(0);
        });
        timer_.start(20000);
    }

  private:
    QTimer timer_;
};

// What every test of the layer needs: a guard, the common controls, and the
// layer back as it was afterwards.
class LayerTest : public ::testing::Test {
  protected:
    void SetUp() override { InitCommonControls(); }
    void TearDown() override { testing::ResetLayer(); }

    LoopGuard guard_;
};

// A shown top-level window of its own class with `proc`.
inline HWND CreateOwner(const char* class_name, WNDPROC proc, int x = 0, int y = 0) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);  // fails harmlessly when a test runs twice
    return CreateWindowExA(0, class_name, "owner", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                           x, y, 400, 300, nullptr, nullptr, nullptr, nullptr);
}

// One message a dialog procedure received.
struct Received {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    LRESULT position = 0;  // a trackbar's position, read while WM_HSCROLL is handled
};

// Records what the dialog's procedure is told; WM_INITDIALOG answers TRUE.
struct Recorder {
    std::vector<Received> messages;
    HWND initial_focus_param = nullptr;

    static Recorder*& Current() {
        static Recorder* current = nullptr;
        return current;
    }
    Recorder() { Current() = this; }
    ~Recorder() { Current() = nullptr; }

    std::vector<Received> Of(UINT message) const {
        std::vector<Received> out;
        for (const Received& r : messages) {
            if (r.message == message)
                out.push_back(r);
        }
        return out;
    }
    // The WM_COMMAND notifications with this code, as control identifiers.
    std::vector<int> Commands(WORD code) const {
        std::vector<int> ids;
        for (const Received& r : Of(WM_COMMAND)) {
            if (HIWORD(r.wparam) == code)
                ids.push_back(LOWORD(r.wparam));
        }
        return ids;
    }
    void Clear() { messages.clear(); }
};

inline INT_PTR CALLBACK RecordingProc(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
    Recorder* r = Recorder::Current();
    if (!r)
        return FALSE;
    if (message == WM_INITDIALOG) {
        r->initial_focus_param = reinterpret_cast<HWND>(wparam);
        return TRUE;
    }
    if (message == WM_COMMAND || message == WM_HSCROLL || message == WM_SYSCOMMAND ||
        message == WM_TIMER) {
        LRESULT position = 0;
        if (message == WM_HSCROLL)
            position = SendMessageA(reinterpret_cast<HWND>(lparam), TBM_GETPOS, 0, 0);
        r->messages.push_back({message, wparam, lparam, position});
    }
    return FALSE;
}

// Runs `template_id` modally; `act` runs inside its loop once it is shown,
// then the dialog ends with 1 unless `act` ended it.
inline INT_PTR RunTemplate(int template_id, std::function<void(HWND)> act,
                           DLGPROC proc = RecordingProc, HWND owner = nullptr) {
    testing::RunInNextModalLoop([act = std::move(act)](HWND dialog) {
        act(dialog);
        EndDialog(dialog, 1);
    });
    return DialogBoxParamA(GetModuleHandleA(nullptr),
                           MAKEINTRESOURCEA(static_cast<WORD>(template_id)), owner, proc, 0);
}

// Lets the dialog manager and the controls handle what is queued, as the
// modal loop would.
inline void Pump(HWND dialog) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

inline QWidget* Control(HWND dialog, int id) {
    return testing::WidgetOf(GetDlgItem(dialog, id));
}

inline std::string WindowText(HWND hwnd) {
    char buffer[512];
    GetWindowTextA(hwnd, buffer, sizeof buffer);
    return buffer;
}

}  // namespace velmark::test
