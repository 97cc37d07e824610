#include "bench/direct_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <string_view>

#include "document/labels.h"
#include "editor/document_ops.h"
#include "resources/control_ids.h"
#include "resources/dialog_templates.h"

namespace velmark::bench {
namespace {

//-----------------------------------------------------------------------------
// Template to widgets: what a Qt program would write for these controls
//-----------------------------------------------------------------------------

// The font and the dialog unit the layer uses, so the rectangles are the same.
QFont TemplateFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    font.setStyleHint(QFont::SansSerif);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Pixels per four horizontal and eight vertical dialog units.
QSize DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return QSize((letters / 26 + 1) / 2, metrics.height());
}

QRect ToPixels(const QSize& unit, int x, int y, int cx, int cy) {
    const int w = unit.width();
    const int h = unit.height();
    return QRect(x * w / 4, y * h / 8, cx * w / 4, cy * h / 8);
}

constexpr std::uint32_t kButtonType = 0xF;
constexpr std::uint32_t kDefaultPush = 0x1;
constexpr std::uint32_t kCheckBox = 0x3;
constexpr std::uint32_t kGroupBox = 0x7;
constexpr std::uint32_t kReadOnly = 0x800;
constexpr std::uint32_t kRightAligned = 0x2;
constexpr std::uint32_t kBorder = 0x00800000;

QWidget* MakeButton(const resources::DialogItemTemplate& item, QWidget* parent) {
    const QString text = QString::fromLatin1(item.text);
    switch (item.style & kButtonType) {
        case kGroupBox: {
            auto* box = new QGroupBox(text, parent);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            return box;
        }
        case kCheckBox:
            return new QCheckBox(text, parent);
        default: {
            auto* push = new QPushButton(text, parent);
            push->setDefault((item.style & kButtonType) == kDefaultPush);
            push->setAutoDefault(false);
            return push;
        }
    }
}

QWidget* MakeEdit(const resources::DialogItemTemplate& item, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame((item.style & kBorder) != 0);
    edit->setTextMargins(0, 0, 0, 0);
    if (item.style & kReadOnly) {
        edit->setReadOnly(true);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        edit->setPalette(p);
    }
    return edit;
}

QWidget* MakeLabel(const resources::DialogItemTemplate& item, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(item.text), parent);
    label->setWordWrap(true);
    const bool right = (item.style & 0x1F) == kRightAligned;
    label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

QWidget* MakeList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

QWidget* MakeSlider(QWidget* parent) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    slider->setPageStep(20);
    slider->setTickPosition(QSlider::NoTicks);
    return slider;
}

QWidget* MakeWidget(const resources::DialogItemTemplate& item, QWidget* parent) {
    const std::string_view kind = item.class_name;
    if (kind == "button")
        return MakeButton(item, parent);
    if (kind == "edit")
        return MakeEdit(item, parent);
    if (kind == "static")
        return MakeLabel(item, parent);
    if (kind == "listbox")
        return MakeList(parent);
    if (kind == "combobox")
        return new QComboBox(parent);
    return MakeSlider(parent);
}

// The row's controls are read as combo boxes or number boxes only.
constexpr bool RowControlsAreChoicesOrNumbers() {
    for (const RowBinding& binding : RowBindings) {
        if (binding.kind != ControlKind::kChoice && binding.kind != ControlKind::kSignedNumber &&
            binding.kind != ControlKind::kUnsignedNumber)
            return false;
    }
    return true;
}
static_assert(RowControlsAreChoicesOrNumbers(), "a row control of a new kind needs a case here");

QString LabelText(const LabelBuffer& label) {
    return QString::fromLatin1(label.data());
}

std::int32_t ReadNumber(const QLineEdit* edit) {
    return edit->text().toInt();
}

void WriteNumber(QLineEdit* edit, std::int64_t value) {
    edit->setText(QString::number(value));
    edit->setCursorPosition(0);
}

std::int32_t ReadChoice(const QComboBox* combo) {
    return combo->currentIndex();
}

void WriteChoice(QComboBox* combo, std::int32_t code) {
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(code >= 0 && code < combo->count() ? code : -1);
}

}  // namespace

//-----------------------------------------------------------------------------
// Building
//-----------------------------------------------------------------------------

DirectEditor::DirectEditor(PatternFile& file, EditorState& state)
    : file_(file), state_(state), dialog_(new QDialog) {
    Build();
    ResolveControls();
}

DirectEditor::~DirectEditor() {
    delete dialog_;
}

void DirectEditor::Build() {
    const resources::DialogTemplate& tmpl = *resources::FindDialogTemplate(ids::kEditorDialog);
    const QFont font = TemplateFont();
    dialog_->setFont(font);
    dialog_->setWindowTitle(QString::fromLatin1(tmpl.caption));
    const QSize unit = DialogUnits(font);
    const QRect client = ToPixels(unit, 0, 0, tmpl.cx, tmpl.cy);
    dialog_->setFixedSize(client.size());
    for (const resources::DialogItemTemplate& item : tmpl.items) {
        QWidget* widget = MakeWidget(item, dialog_);
        const QRect rect = ToPixels(unit, item.x, item.y, item.cx, item.cy);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // Its rectangle is the height dropped down; closed it is one line.
            widget->setGeometry(rect.x(), rect.y(), rect.width(),
                                std::min(combo->sizeHint().height(), rect.height()));
        } else {
            widget->setGeometry(rect);
        }
        widget->lower();  // the first made stays on top, as in the template
        by_id_.emplace_back(item.id, widget);
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        dialog_->move(screen->geometry().center() - client.center());
    }
}

QWidget* DirectEditor::Control(int id) const {
    for (const auto& [control_id, widget] : by_id_) {
        if (control_id == id)
            return widget;
    }
    return nullptr;
}

void DirectEditor::ResolveControls() {
    patterns_ = static_cast<QListWidget*>(Control(ids::kPatternList));
    commands_ = static_cast<QListWidget*>(Control(ids::kCommandList));
    // Every tie between a control and the document comes from the editor's
    // own binding tables, so a field added or moved there reaches this
    // dialog too instead of leaving it measuring a different form.
    for (const RowBinding& binding : RowBindings) {
        row_controls_.push_back({binding.field, binding.kind, Control(binding.control)});
    }
    status_ = static_cast<QLineEdit*>(Control(ids::kStatusLabel));
    for (const FieldBinding& binding : ParameterBindings) {
        if (binding.control != 0)
            params_.emplace_back(binding.field, static_cast<QLineEdit*>(Control(binding.control)));
    }
    for (const FieldBinding& binding : FlagBindings) {
        if (binding.field != 0)
            flags_.emplace_back(binding.field, static_cast<QCheckBox*>(Control(binding.control)));
    }
    for (const ConditionBinding& binding : ConditionBindings) {
        conditions_.push_back({binding.word, binding.kind, Control(binding.control)});
    }
    for (const TrackbarPair& pair : TrackbarPairs) {
        auto* slider = static_cast<QSlider*>(Control(pair.trackbar));
        trackbars_.push_back(
            {pair.trackbar, slider, static_cast<QLineEdit*>(Control(pair.number_box)), pair.field});
        QObject::connect(slider, &QSlider::valueChanged, dialog_,
                         [this, id = pair.trackbar] { OnTrackbar(id); });
    }
}

//-----------------------------------------------------------------------------
// Lists
//-----------------------------------------------------------------------------

void DirectEditor::FillPatternList() {
    const QSignalBlocker block(patterns_);
    patterns_->clear();
    LabelBuffer label;
    for (int pattern = 0; pattern < kPatternCount; ++pattern) {
        FormatPatternLabel(label, pattern, file_.names[pattern]);
        patterns_->addItem(LabelText(label));
    }
    patterns_->setCurrentRow(state_.current_pattern);
}

void DirectEditor::FillCommandList() {
    {
        const QSignalBlocker block(commands_);
        commands_->clear();
        LabelBuffer label;
        const Pattern& pattern = CurrentPattern(file_, state_);
        for (int row = 0; row < kRowCount; ++row) {
            FormatCommandLabel(label, row, pattern.rows[row]);
            commands_->addItem(LabelText(label));
        }
        commands_->setCurrentRow(0);
    }
    state_.current_row = 0;
    ShowCommand();
}

void DirectEditor::RefreshCommandLabels() {
    const QSignalBlocker block(commands_);
    LabelBuffer label;
    const Pattern& pattern = CurrentPattern(file_, state_);
    for (int row = 0; row < kRowCount; ++row) {
        FormatCommandLabel(label, row, pattern.rows[row]);
        QListWidgetItem* item = commands_->item(row);
        const QString text = LabelText(label);
        if (item->text() != text)
            item->setText(text);
    }
    commands_->setCurrentRow(state_.current_row);
    // The new texts don't reach the screen by themselves while the list's
    // signals are blocked; the editor's list shows them, so this one must too.
    commands_->viewport()->update();
}

//-----------------------------------------------------------------------------
// Form
//-----------------------------------------------------------------------------

void DirectEditor::StoreCommand() {
    CommandRecord& row = CurrentRow(file_, state_);
    for (const RowControl& c : row_controls_) {
        const std::int64_t value = c.kind == ControlKind::kChoice
                                       ? ReadChoice(static_cast<QComboBox*>(c.widget))
                                       : ReadNumber(static_cast<QLineEdit*>(c.widget));
        WriteValue(BytesOf(row), kRowFields[c.field], 0, value);
    }
    for (const auto& [param, edit] : params_)
        row.params[param] = static_cast<std::int16_t>(ReadNumber(edit));
    row.flags = 0;
    for (const auto& [mask, box] : flags_) {
        if (box->isChecked())
            row.flags |= mask;
    }
}

void DirectEditor::ShowCommand() {
    const CommandRecord& row = CurrentRow(file_, state_);
    for (const RowControl& c : row_controls_) {
        const std::int64_t value = ReadValue(BytesOf(row), kRowFields[c.field], 0);
        if (c.kind == ControlKind::kChoice)
            WriteChoice(static_cast<QComboBox*>(c.widget), static_cast<std::int32_t>(value));
        else
            WriteNumber(static_cast<QLineEdit*>(c.widget), value);
    }
    for (const auto& [param, edit] : params_)
        WriteNumber(edit, row.params[param]);
    for (const auto& [mask, box] : flags_)
        box->setChecked((row.flags & mask) != 0);
}

void DirectEditor::StoreConditions() {
    OperatingConditions& conditions = CurrentConditions(file_, state_);
    for (const ConditionControl& c : conditions_) {
        std::int32_t value = 0;
        switch (c.kind) {
            case ControlKind::kSignedNumber:
            case ControlKind::kUnsignedNumber:
                value = ReadNumber(static_cast<QLineEdit*>(c.widget));
                break;
            case ControlKind::kCheck:
                value = static_cast<QCheckBox*>(c.widget)->isChecked() ? 1 : 0;
                break;
            case ControlKind::kChoice:
                value = ReadChoice(static_cast<QComboBox*>(c.widget));
                break;
            case ControlKind::kTrackbar:
                value = static_cast<QSlider*>(c.widget)->value();
                break;
        }
        SetConditionWord(conditions, c.word, value);
    }
}

void DirectEditor::ShowTrackbar(const TrackbarControl& bar, std::uint32_t value) {
    WriteNumber(bar.box, value);
    const QSignalBlocker block(bar.slider);
    bar.slider->setValue(static_cast<int>(std::min<std::uint32_t>(value, 100)));
}

void DirectEditor::ShowConditions() {
    const OperatingConditions& conditions = CurrentConditions(file_, state_);
    for (const ConditionControl& c : conditions_) {
        const std::int32_t value = GetConditionWord(conditions, c.word);
        switch (c.kind) {
            case ControlKind::kSignedNumber:
            case ControlKind::kUnsignedNumber:
                WriteNumber(static_cast<QLineEdit*>(c.widget), value);
                break;
            case ControlKind::kCheck:
                static_cast<QCheckBox*>(c.widget)->setChecked(value != 0);
                break;
            case ControlKind::kChoice:
                WriteChoice(static_cast<QComboBox*>(c.widget), value);
                break;
            case ControlKind::kTrackbar:
                for (const TrackbarControl& bar : trackbars_) {
                    if (bar.slider == c.widget)
                        ShowTrackbar(bar, static_cast<std::uint32_t>(value));
                }
                break;
        }
    }
}

//-----------------------------------------------------------------------------
// What the user does
//-----------------------------------------------------------------------------

void DirectEditor::InitForm() {
    for (const ChoiceComboBinding& binding : ChoiceCombos) {
        auto* combo = static_cast<QComboBox*>(Control(binding.control));
        const QSignalBlocker block(combo);
        for (int code = 0; code < binding.table->count; ++code)
            combo->addItem(QString::fromLatin1(binding.table->entries[code]));
        combo->setCurrentIndex(0);
    }
    state_.current_pattern = 0;
    ShowDocument();
    LabelBuffer label;
    FormatStatusLabel(label, state_.current_pattern, state_.current_row);
    status_->setText(LabelText(label));
}

void DirectEditor::ShowDocument() {
    FillPatternList();
    FillCommandList();
    ShowConditions();
    ShowTrackbar(trackbars_.back(), file_.guard_percent);
}

bool DirectEditor::LoadFile(const char* path) {
    QFile input(QString::fromLocal8Bit(path));
    if (!input.open(QIODevice::ReadOnly) || input.size() > static_cast<qint64>(kPatternFileSize))
        return false;
    const qint64 size = input.size();
    if (input.read(reinterpret_cast<char*>(&file_), size) != size)
        return false;
    ShowDocument();
    return true;
}

void DirectEditor::SelectPattern(int pattern) {
    {
        const QSignalBlocker block(patterns_);
        patterns_->setCurrentRow(pattern);
    }
    StoreCommand();
    StoreConditions();
    state_.current_pattern = patterns_->currentRow();
    state_.current_row = commands_->currentRow();
    FillCommandList();
    ShowConditions();
    ShowCommand();
}

void DirectEditor::InsertRow() {
    InsertClipboardRow(file_, state_);
    ShowCommand();
    RefreshCommandLabels();
}

void DirectEditor::MoveTrackbar(int id, int position) {
    for (const TrackbarControl& bar : trackbars_) {
        if (bar.id == id)
            bar.slider->setValue(position);  // valueChanged runs OnTrackbar
    }
}

void DirectEditor::OnTrackbar(int id) {
    StoreConditions();
    file_.guard_percent = static_cast<std::uint32_t>(trackbars_.back().slider->value());
    for (const TrackbarControl& bar : trackbars_) {
        if (bar.id == id)
            bar.field(file_, state_) = static_cast<std::uint8_t>(bar.slider->value());
    }
    ShowConditions();
    ShowTrackbar(trackbars_.back(), file_.guard_percent);
}

QDialog* BuildEmptyDialog() {
    const resources::DialogTemplate& tmpl = *resources::FindDialogTemplate(ids::kEditorDialog);
    auto* dialog = new QDialog;
    const QFont font = TemplateFont();
    dialog->setFont(font);
    dialog->setWindowTitle(QString::fromLatin1(tmpl.caption));
    dialog->setFixedSize(ToPixels(DialogUnits(font), 0, 0, tmpl.cx, tmpl.cy).size());
    return dialog;
}

}  // namespace velmark::bench
