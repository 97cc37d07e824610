// The texts of the pattern list, the command list and the status label.
// Each is built into a 256-byte buffer: at most 255 characters and the NUL.
#pragma once

#include <array>

#include "document/pattern_file.h"

namespace velmark {

using LabelBuffer = std::array<char, 256>;

// "%03d : %s" with the index and the name. A name without a NUL in its 40
// bytes is shown with all 40 of them.
void FormatPatternLabel(LabelBuffer& out, int pattern_index, const PatternName& name);

// "%02d : Command %02d" with the row and params[2] when the type is 16,
// otherwise "%02d : %s" with the row and the Type name. A type outside the
// Type table reads "%02d : Type %d" with its number.
void FormatCommandLabel(LabelBuffer& out, int row_index, const CommandRecord& row);

// "EDIT   %3d-%2d" with the current pattern and row.
void FormatStatusLabel(LabelBuffer& out, int pattern_index, int row_index);

}  // namespace velmark
