// The document changes of the editing commands: plain operations on the
// pattern file and the editor state, with no window and no file. The
// commands in editing_commands.h wrap each one in its store and show steps.
//
// Every operation acts on the current pattern or row of `state`, which the
// caller keeps in range; none of them changes current_pattern or current_row.
#pragma once

#include "document/pattern_file.h"
#include "editor/editor_state.h"

namespace velmark {

// PatternClipboard := the current pattern (its name stays in its slot).
void CopyPatternToClipboard(const PatternFile& file, EditorState& state);
// The current pattern := PatternClipboard; no name changes.
void PasteClipboardPattern(PatternFile& file, const EditorState& state);

// CommandClipboard := the current row.
void CopyRowToClipboard(const PatternFile& file, EditorState& state);
// The current row := CommandClipboard.
void PasteClipboardRow(PatternFile& file, const EditorState& state);

// Rows from the current one down move one place down, the former row 39 is
// lost, and the current row becomes CommandClipboard.
void InsertClipboardRow(PatternFile& file, const EditorState& state);

// Rows below the current one move one place up and row 39 becomes all zero.
void DeleteCurrentRow(PatternFile& file, const EditorState& state);

// Patterns from the current one down move one place down, each taking its
// name along (copied as a string, so the bytes behind the NUL of the slot it
// lands in stay); pattern 99 and name 99 are lost. The current pattern
// becomes PatternClipboard and its name reads empty: only its first byte is
// cleared, so the slot keeps the tail of the name that moved on.
void InsertClipboardPattern(PatternFile& file, const EditorState& state);

// Copies `from` into `to` up to and including its first NUL; the bytes of
// `to` behind that NUL keep their values. A name with no NUL in its 40 bytes
// is copied whole and stays unterminated, so no copy leaves the slot.
void CopyNameAsString(PatternName& to, const PatternName& from);

}  // namespace velmark
