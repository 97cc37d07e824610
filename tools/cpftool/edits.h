// Batch edits: fields named by the JSON format's paths set to values, in the
// rows or patterns that meet conditions on their other fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/pattern_file.h"
#include "tools/cpftool/field_paths.h"
#include "tools/cpftool/result.h"

namespace velmark::cpftool {

// "PATH=VALUE": the fields a path names, all set to one value.
struct Assignment {
    FieldPath path;
    FieldValue value;
};

// Reads "PATH=VALUE" (ParseFieldPath, absolute; ParseFieldValue). The
// failure names the assignment and what is wrong with it.
Result<Assignment> ParseAssignment(std::string_view text, int code_page);

// Checks that every condition can decide for the fields `assignment` sets:
// a field of the file is set in no pattern or row, so only conditions on
// the file's fields apply to it.
Result<void> ConditionsApply(const Assignment& assignment,
                             const std::vector<FieldCondition>& conditions);

// Sets, in order, every field the assignments name where all `conditions`
// hold (ConditionHolds, for the row or pattern of the field), and returns
// how many values changed. Conditions are decided on the file as it was
// before any assignment.
int ApplyAssignments(PatternFile& file, const std::vector<Assignment>& assignments,
                     const std::vector<FieldCondition>& conditions);

}  // namespace velmark::cpftool
