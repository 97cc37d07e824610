// The editor's state beside the document: where the form stands, the two
// clipboards and the file last loaded or saved. The document and this
// state are single process-wide instances that live for the whole run;
// everything in the editor reaches them through the accessors below.
#pragma once

#include <cstdint>
#include <string>

#include "document/pattern_file.h"

namespace velmark {

struct EditorState {
    // Written only at dialog creation, by the selection-change step and by
    // FillCommandList (which resets the row); the commands only read them.
    std::int32_t current_pattern;  // 0..99
    std::int32_t current_row;      // 0..39
    // Filled only by the copy commands and the paste-from-file commands.
    CommandRecord CommandClipboard;
    Pattern PatternClipboard;  // rows and conditions; a name never travels with it
    // The file the document belongs to, as the file system spells it
    // (UTF-8); empty until a load or save succeeds. As long as the system
    // allows: a name is never cut, so a save never goes to another file.
    std::string current_file_name;
};

// The one document and the one state, zero at program start.
PatternFile& TheDocument();
EditorState& TheEditorState();

// The pattern and row the form shows, and that pattern's conditions.
Pattern& CurrentPattern(PatternFile& file, const EditorState& state);
const Pattern& CurrentPattern(const PatternFile& file, const EditorState& state);
CommandRecord& CurrentRow(PatternFile& file, const EditorState& state);
const CommandRecord& CurrentRow(const PatternFile& file, const EditorState& state);
OperatingConditions& CurrentConditions(PatternFile& file, const EditorState& state);

}  // namespace velmark
