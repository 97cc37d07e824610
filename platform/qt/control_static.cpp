// The static class: labels aligned left, centred or right, which wrap their
// words like the platform's and let clicks through.
#include <QLabel>

#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

// The low five bits of the style pick the static's type. Only SS_RIGHT and the centred type change
// the alignment; every other type is shown aligned left, and all of them keep to the top.
constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kSsCenter = 0x1;

Qt::Alignment StaticAlignment(DWORD style) {
    switch (style & kStaticTypeMask) {
        case SS_RIGHT:
            return Qt::AlignRight | Qt::AlignTop;
        case kSsCenter:
            return Qt::AlignHCenter | Qt::AlignTop;
        default:
            return Qt::AlignLeft | Qt::AlignTop;
    }
}

QWidget* MakeStatic(Window& w, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(StaticAlignment(w.style));
    label->setWordWrap(true);
    label->setFocusPolicy(Qt::NoFocus);
    // Clicks on a label go through to whatever lies under it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // DefWindowProcA's WM_SETTEXT stores the new text in the window and then calls this hook. As a
    // result, the label follows every SetWindowText, and the caption is fitted again after each
    // change.
    w.show_text = [label, hwnd = w.handle](const std::string& text) {
        label->setText(FromAnsi(text));
        FitCaption(label);
        NameControlsAgain(hwnd);
    };
    return label;
}

// Every message goes to the default processing, so text reaches the label only through show_text.
LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

void RegisterStaticClass() {
    AddClass(WindowClass{.name = "static", .proc = StaticProc, .factory = MakeStatic});
}

}  // namespace velmark::win
