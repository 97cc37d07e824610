#include "editor/document_ops.h"

#include <cstring>

namespace velmark {

void CopyPatternToClipboard(const PatternFile& file, EditorState& state) {
    state.PatternClipboard = CurrentPattern(file, state);
}

void PasteClipboardPattern(PatternFile& file, const EditorState& state) {
    CurrentPattern(file, state) = state.PatternClipboard;
}

void CopyRowToClipboard(const PatternFile& file, EditorState& state) {
    state.CommandClipboard = CurrentRow(file, state);
}

void PasteClipboardRow(PatternFile& file, const EditorState& state) {
    CurrentRow(file, state) = state.CommandClipboard;
}

void InsertClipboardRow(PatternFile& file, const EditorState& state) {
    CommandRecord* rows = CurrentPattern(file, state).rows;
    // Highest first, so no row is overwritten before it has moved.
    for (int k = kRowCount - 1; k > state.current_row; --k) {
        rows[k] = rows[k - 1];
    }
    rows[state.current_row] = state.CommandClipboard;
}

void DeleteCurrentRow(PatternFile& file, const EditorState& state) {
    CommandRecord* rows = CurrentPattern(file, state).rows;
    for (int k = state.current_row; k < kRowCount - 1; ++k) {
        rows[k] = rows[k + 1];
    }
    rows[kRowCount - 1] = CommandRecord{};
}

void InsertClipboardPattern(PatternFile& file, const EditorState& state) {
    const int p = state.current_pattern;
    for (int k = kPatternCount - 1; k > p; --k) {
        file.patterns[k] = file.patterns[k - 1];
        CopyNameAsString(file.names[k], file.names[k - 1]);
    }
    file.patterns[p] = state.PatternClipboard;
    file.names[p].text[0] = '\0';
}

void CopyNameAsString(PatternName& to, const PatternName& from) {
    const std::size_t length = NameLength(from);
    const std::size_t with_nul = length < sizeof from.text ? length + 1 : length;
    std::memmove(to.text, from.text, with_nul);
}

}  // namespace velmark
