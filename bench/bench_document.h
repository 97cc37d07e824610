// The document every benchmark works on: all 100 patterns filled with
// values the form can show (so storing the form changes nothing), and
// neighbouring rows of different types, so that moving rows changes every
// label it moves.
#pragma once

#include "document/pattern_file.h"

namespace velmark::bench {

void FillBenchDocument(PatternFile& file);

// A row the form can show, different from its neighbours for each `seed`.
CommandRecord BenchRow(int seed);

}  // namespace velmark::bench
