// The message box, built from an internal template and run through the same
// dialog machinery and modal loop as the program's dialogs, so the owner's
// timers keep ticking while it is open.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <array>
#include <limits>
#include <span>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/qt/layer_internals.h"

namespace velmark::win {
namespace {

constexpr UINT kButtonsMask = 0xF;
constexpr short kMargin = 7;
constexpr short kButtonWidth = 50;
constexpr short kButtonHeight = 14;
constexpr short kButtonGap = 4;
constexpr std::uint32_t kButtonStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
constexpr std::uint32_t kTextStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;

struct ButtonSet {
    UINT type;
    std::array<int, 2> ids;  // 0 when absent
    int escape_id;           // what Escape and the close box answer; 0: nothing
};

constexpr std::array kButtonSets = {
    ButtonSet{MB_OK, {IDOK, 0}, IDOK},
    ButtonSet{MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
    ButtonSet{MB_YESNO, {IDYES, IDNO}, 0},
};

const char* ButtonText(int id) {
    switch (id) {
        case IDOK:
            return "OK";
        case IDCANCEL:
            return "Cancel";
        case IDYES:
            return "&Yes";
        default:
            return "&No";
    }
}

const ButtonSet& ButtonSetOf(UINT type) {
    for (const ButtonSet& set : kButtonSets) {
        if (set.type == (type & kButtonsMask))
            return set;
    }
    return kButtonSets[0];
}

int ButtonCount(const ButtonSet& set) {
    return set.ids[1] ? 2 : 1;
}

// The text's size in dialog units, rounded up: each of its lines on one
// line where the widest fits a box of at most half the screen's width, else
// wrapped at that width. The label that shows it lays it out the same way.
QSize TextSize(const QString& text) {
    const QFontMetrics metrics(DialogFont());
    QScreen* screen = QGuiApplication::primaryScreen();
    const int widest = std::max(metrics.averageCharWidth() * 40,
                                screen ? screen->availableGeometry().width() / 2 : 0);
    const QSize need = metrics
                           .boundingRect(QRect(0, 0, widest, std::numeric_limits<int>::max() / 2),
                                         Qt::AlignLeft | Qt::TextWordWrap, text)
                           .size();
    const QSize base = DialogBaseUnits();
    return QSize((need.width() * 4 + base.width() - 1) / base.width(),
                 (need.height() * 8 + base.height() - 1) / base.height());
}

// An internal template: the text above a centred row of buttons, the first
// of them the default.
struct MessageBoxTemplate {
    std::vector<DialogItemTemplate> items;
    DialogTemplate header{};
};

// `shown` is the text as it appears; `text` the same in the ANSI code page.
void BuildTemplate(MessageBoxTemplate& t, const QString& shown, const char* text,
                   const char* caption, const ButtonSet& set) {
    const QSize text_size = TextSize(shown);
    const int n = ButtonCount(set);
    const int row = n * kButtonWidth + (n - 1) * kButtonGap;
    const int width = std::max(text_size.width(), row) + 2 * kMargin;
    const int buttons_y = kMargin + text_size.height() + kMargin;
    t.items.push_back({1, -1, "static", 0, kTextStyle, kMargin, kMargin,
                       static_cast<short>(text_size.width()),
                       static_cast<short>(text_size.height()), text});
    for (int i = 0; i < n; ++i) {
        const int x = (width - row) / 2 + i * (kButtonWidth + kButtonGap);
        t.items.push_back({i + 2, set.ids[static_cast<std::size_t>(i)], "button", 0,
                           kButtonStyle | (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON),
                           static_cast<short>(x), static_cast<short>(buttons_y), kButtonWidth,
                           kButtonHeight, ButtonText(set.ids[static_cast<std::size_t>(i)])});
    }
    // Without an answer for the close box, the box has none.
    const DWORD system_menu = set.escape_id ? WS_SYSMENU : 0;
    t.header = DialogTemplate{0,
                              false,
                              WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER | system_menu,
                              0,
                              0,
                              0,
                              static_cast<short>(width),
                              static_cast<short>(buttons_y + kButtonHeight + kMargin),
                              caption,
                              nullptr,
                              0,
                              t.items};
}

struct BoxParams {
    const ButtonSet* set;
    const QString* wide_text;  // null: the template's ANSI text is shown
};

// Text that the ANSI code page cannot hold goes straight to the label.
void ShowWideText(const Window& box, const QString& text) {
    for (const HWND child : box.children) {
        const Window* item = Find(child);
        if (auto* label = item ? qobject_cast<QLabel*>(item->widget.data()) : nullptr)
            label->setText(text);
    }
}

INT_PTR CALLBACK MessageBoxProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    Window* w = Find(dialog);
    if (!w)
        return FALSE;
    if (message == WM_INITDIALOG) {
        const auto* params = reinterpret_cast<const BoxParams*>(lparam);
        w->user_data = reinterpret_cast<LPARAM>(params->set);
        if (params->wide_text)
            ShowWideText(*w, *params->wide_text);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const auto* set = reinterpret_cast<const ButtonSet*>(w->user_data);
    int id = LOWORD(wparam);
    if (id == IDCANCEL)
        id = set->escape_id;
    if (id && (id == set->ids[0] || id == set->ids[1]))
        EndDialog(dialog, id);
    return TRUE;
}

int RunMessageBox(HWND owner, const QString& shown, const char* text, const char* caption,
                  UINT type, bool wide) {
    const ButtonSet& set = ButtonSetOf(type);
    MessageBoxTemplate t;
    BuildTemplate(t, shown, text, caption, set);
    const BoxParams params{&set, wide ? &shown : nullptr};
    const INT_PTR result = RunDialogTemplate(t.header, nullptr, owner, MessageBoxProc,
                                             reinterpret_cast<LPARAM>(&params));
    return result < 0 ? 0 : static_cast<int>(result);
}

QString FromWide(LPCWSTR text) {
    return text ? QString::fromUtf16(text) : QString();
}

}  // namespace
}  // namespace velmark::win

using namespace velmark::win;

// Returns the button chosen, or 0 when the box could not be made.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    text = text ? text : "";
    return RunMessageBox(owner, FromAnsi(text), text, caption ? caption : "Error", type, false);
}

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    const QString shown = FromWide(text);
    return RunMessageBox(owner, shown, ToAnsi(shown).c_str(),
                         caption ? ToAnsi(FromWide(caption)).c_str() : "Error", type, true);
}
