// The message box, built from an internal template and run through the same
// dialog machinery and modal loop as the program's dialogs, so the owner's
// timers keep ticking while it is open.
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/qt/dialog_manager.h"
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

// MB_DEFBUTTON2 makes the second button the default, where there is one.
int DefaultButtonIndex(UINT type, const ButtonSet& set) {
    return (type & MB_DEFMASK) == MB_DEFBUTTON2 && ButtonCount(set) > 1 ? 1 : 0;
}

// Lays the text out in lines of at most `width` pixels: broken between
// words, and inside a word (a long path) only where the word alone is wider
// than a line. Draws it when given a painter; returns the size it takes.
QSize LayOutText(const QString& text, const QFont& font, int width, QPainter* painter = nullptr) {
    const QFontMetrics metrics(font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // A line's box as Qt's own text drawing spaces lines: its ascent and
    // descent and the pixel of the baseline.
    const int step = std::max(metrics.height() + 1, metrics.lineSpacing());
    int widest = 0;
    int y = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += step;
            widest = std::max(widest, static_cast<int>(std::ceil(line.naturalTextWidth())));
        }
        layout.endLayout();
        if (painter)
            layout.draw(painter, QPointF(0, 0));
    }
    return QSize(widest, y);
}

// The widest the text may be: room for 40 characters, or half the area the
// screen leaves windows, whichever is more; never more than that area.
int WidestText() {
    const QFontMetrics metrics(DialogFont());
    const int area = WorkArea().width();
    const int margins = 2 * kMargin * DialogBaseUnits().width() / 4 + 32;
    return std::max(1,
                    std::min(std::max(metrics.averageCharWidth() * 40, area / 2), area - margins));
}

// The text's size in dialog units, rounded up, laid out as the label shows it.
QSize TextSize(const QString& text) {
    const QSize need = LayOutText(text, DialogFont(), WidestText());
    const QSize base = DialogBaseUnits();
    return QSize((need.width() * 4 + base.width() - 1) / base.width(),
                 (need.height() * 8 + base.height() - 1) / base.height());
}

// The width in dialog units the title bar needs for the caption, the close
// box and the manager's own buttons, so a narrow box does not cut its title.
// The manager's title font is not known; it is taken as the dialog font in
// bold, no smaller than 12 pixels.
int TitleWidth(const QString& caption) {
    QFont title = DialogFontOfSize(std::max(DialogFont().pixelSize(), 12));
    title.setBold(true);
    const int buttons = 4 * QFontMetrics(title).height() + 16;
    const int need = QFontMetrics(title).horizontalAdvance(caption) + buttons;
    const int base = DialogBaseUnits().width();
    return std::min((need * 4 + base - 1) / base, (WorkArea().width() - 32) * 4 / base);
}

// Shows the box's text laid out as TextSize measured it: a path too long
// for a line is broken inside, where the label alone would overflow.
class TextPainter : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        auto* label = static_cast<QLabel*>(object);
        QPainter painter(label);
        painter.setPen(label->palette().color(label->foregroundRole()));
        LayOutText(label->text(), label->font(), label->width(), &painter);
        return true;
    }
};

// An internal template: the text above a centred row of buttons, one of them
// the default.
struct MessageBoxTemplate {
    std::vector<DialogItemTemplate> items;
    DialogTemplate header{};
};

// `shown` is the text as it appears; `text` the same in the ANSI code page.
void BuildTemplate(MessageBoxTemplate& t, const QString& shown, const char* text,
                   const char* caption, const ButtonSet& set, int default_index) {
    const QSize text_size = TextSize(shown);
    const int n = ButtonCount(set);
    const int row = n * kButtonWidth + (n - 1) * kButtonGap;
    const int width = std::max(
        {text_size.width() + 2 * kMargin, row + 2 * kMargin, TitleWidth(FromAnsi(caption))});
    const int buttons_y = kMargin + text_size.height() + kMargin;
    t.items.push_back({1, -1, "static", 0, kTextStyle, kMargin, kMargin,
                       static_cast<short>(text_size.width()),
                       static_cast<short>(text_size.height()), text});
    for (int i = 0; i < n; ++i) {
        const int x = (width - row) / 2 + i * (kButtonWidth + kButtonGap);
        t.items.push_back({i + 2, set.ids[static_cast<std::size_t>(i)], "button", 0,
                           kButtonStyle | (i == 0 ? WS_GROUP : 0) |
                               (i == default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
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
    int default_id;
    const QString* wide_text;  // null: the template's ANSI text is shown
    QString shown;             // the text as it appears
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
        ShowAsAlert(dialog, params->shown);
        for (QLabel* label : w->widget->findChildren<QLabel*>()) {
            // Sized to its text in the dialog font: never a narrower face.
            label->setProperty(kLaidOutProperty, true);
            label->setFont(DialogFont());
            label->installEventFilter(new TextPainter(label));
        }
        // The keyboard starts on the default button, as Enter would press it.
        if (params->default_id != params->set->ids[0]) {
            FocusDialogControl(GetDlgItem(dialog, params->default_id));
            return FALSE;
        }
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
    const int default_index = DefaultButtonIndex(type, set);
    BuildTemplate(t, shown, text, caption, set, default_index);
    const BoxParams params{&set, set.ids[static_cast<std::size_t>(default_index)],
                           wide ? &shown : nullptr, shown};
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
