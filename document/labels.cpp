#include "document/labels.h"

#include <cstdio>

#include "document/choice_tables.h"

namespace velmark {

void FormatPatternLabel(LabelBuffer& out, int pattern_index, const PatternName& name) {
    std::snprintf(out.data(), out.size(), "%03d : %.*s", pattern_index,
                  static_cast<int>(NameLength(name)), name.text);
}

void FormatCommandLabel(LabelBuffer& out, int row_index, const CommandRecord& row) {
    if (row.type == kTypeSpecial) {
        std::snprintf(out.data(), out.size(), "%02d : Command %02d", row_index,
                      static_cast<int>(row.params[kSpecialNumberParam]));
        return;
    }
    if (const char* name = ChoiceName(kTypeTable, row.type)) {
        std::snprintf(out.data(), out.size(), "%02d : %s", row_index, name);
    } else {
        std::snprintf(out.data(), out.size(), "%02d : Type %d", row_index, row.type);
    }
}

void FormatStatusLabel(LabelBuffer& out, int pattern_index, int row_index) {
    std::snprintf(out.data(), out.size(), "EDIT   %3d-%2d", pattern_index, row_index);
}

}  // namespace velmark
