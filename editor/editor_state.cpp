#include "editor/editor_state.h"

#include <cassert>
#include <utility>

namespace velmark {
namespace {

// Static storage: both are all zero before the first instruction runs.
PatternFile g_document;
EditorState g_state;

}  // namespace

PatternFile& TheDocument() {
    return g_document;
}
EditorState& TheEditorState() {
    return g_state;
}

const Pattern& CurrentPattern(const PatternFile& file, const EditorState& state) {
    assert(state.current_pattern >= 0 && state.current_pattern < kPatternCount);
    return file.patterns[state.current_pattern];
}

Pattern& CurrentPattern(PatternFile& file, const EditorState& state) {
    return const_cast<Pattern&>(CurrentPattern(std::as_const(file), state));
}

const CommandRecord& CurrentRow(const PatternFile& file, const EditorState& state) {
    assert(state.current_row >= 0 && state.current_row < kRowCount);
    return CurrentPattern(file, state).rows[state.current_row];
}

CommandRecord& CurrentRow(PatternFile& file, const EditorState& state) {
    return const_cast<CommandRecord&>(CurrentRow(std::as_const(file), state));
}

OperatingConditions& CurrentConditions(PatternFile& file, const EditorState& state) {
    return CurrentPattern(file, state).conditions;
}

}  // namespace velmark
