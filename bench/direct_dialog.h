// The floor the platform layer is held against: a plain Qt dialog with the
// same 85 widgets as the editor's template, built directly from resources/
// (same classes, rectangles, font and texts), and the editor's own work on
// them (the selection change, the row insert, the trackbar move) written in
// Qt's terms, with no window table, messages or text conversion between.
#pragma once

#include <QDialog>
#include <array>
#include <vector>

#include "document/pattern_file.h"
#include "editor/editor_state.h"
#include "editor/form_binding.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QSlider;

namespace velmark::bench {

class DirectEditor {
  public:
    // Builds the dialog (not shown yet) over a document and a state the
    // caller owns and keeps alive.
    DirectEditor(PatternFile& file, EditorState& state);
    ~DirectEditor();
    DirectEditor(const DirectEditor&) = delete;
    DirectEditor& operator=(const DirectEditor&) = delete;

    QDialog& dialog() { return *dialog_; }

    // The editor's first state: combo boxes and both lists filled, ranges
    // set, pattern 0 row 0, its conditions, the guard and the status shown.
    void InitForm();
    // The lists and the form once more from the document, as after a load.
    void ShowDocument();
    // A confirmed load: the file read over the document with QFile (no
    // longer than a pattern file), then shown as above. False when it
    // cannot be read; the document may then hold part of it.
    bool LoadFile(const char* path);
    // The user picks `pattern` in the pattern list: the form goes into the
    // old row and pattern, the command list is refilled, the new pattern shown.
    void SelectPattern(int pattern);
    // The insert button: the clipboard row goes in at the current row, the
    // row is shown and every command label that changed is rewritten.
    void InsertRow();
    // The user drags trackbar `id` to `position`.
    void MoveTrackbar(int id, int position);

  private:
    // A field of the row (its index in kRowFields) and its control.
    struct RowControl {
        int field;
        ControlKind kind;
        QWidget* widget;
    };
    struct ConditionControl {
        int word;
        ControlKind kind;
        QWidget* widget;
    };
    struct TrackbarControl {
        int id;
        QSlider* slider;
        QLineEdit* box;
        std::uint32_t& (*field)(PatternFile&, const EditorState&);
    };

    void Build();
    void ResolveControls();
    QWidget* Control(int id) const;
    void FillPatternList();
    void FillCommandList();
    void RefreshCommandLabels();
    void StoreCommand();
    void ShowCommand();
    void StoreConditions();
    void ShowConditions();
    void ShowTrackbar(const TrackbarControl& bar, std::uint32_t value);
    void OnTrackbar(int id);

    PatternFile& file_;
    EditorState& state_;
    QDialog* dialog_;
    std::vector<std::pair<int, QWidget*>> by_id_;  // template order, resolved once
    QListWidget* patterns_ = nullptr;
    QListWidget* commands_ = nullptr;
    QLineEdit* status_ = nullptr;
    std::vector<RowControl> row_controls_;
    std::vector<std::pair<int, QLineEdit*>> params_;
    std::vector<std::pair<std::uint32_t, QCheckBox*>> flags_;
    std::vector<ConditionControl> conditions_;
    std::vector<TrackbarControl> trackbars_;
};

// An empty dialog of the same size and title: what Qt alone costs.
QDialog* BuildEmptyDialog();

}  // namespace velmark::bench
