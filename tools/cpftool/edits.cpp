/*
 * Applies batch edits to a pattern file. ParseAssignment splits "PATH=VALUE" into a FieldPath and
 * the stored bytes of one value. ConditionsApply refuses a file-level assignment paired with any
 * condition on a pattern or row. ApplyAssignments walks each pattern and row a path chooses and
 * tests every condition against a copy taken before any store, so no assignment moves the spots a
 * later one reaches. For each chosen spot it copies the value's bytes over each chosen element,
 * and it counts only elements whose bytes differed, so running the same edits twice returns 0 the
 * second time.
 */
#include "tools/cpftool/edits.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

// Holds for an empty list, since all_of over nothing is true, so without conditions every chosen
// spot is set; -1 for `pattern` or `row` stands for none.
bool AllHold(const std::vector<FieldCondition>& conditions, const PatternFile& file, int pattern,
             int row) {
    return std::all_of(conditions.begin(), conditions.end(), [&](const FieldCondition& c) {
        return ConditionHolds(c, file, pattern, row);
    });
}

// Copies `value` over `target`; true when a byte changed.
bool Store(std::span<std::byte> target, const FieldValue& value) {
    // The four-iterator equal also counts a difference in length as a change; the copy takes
    // target.size() bytes, which is one element of the field as ParseFieldValue keeps it.
    if (std::equal(target.begin(), target.end(), value.bytes.begin(), value.bytes.end()))
        return false;
    // Only reached when some byte differs, so an unchanged value returns false and is not counted.
    std::memcpy(target.data(), value.bytes.data(), target.size());
    return true;
}

// The bytes of element `element` of `field` in `container`.
std::span<std::byte> ElementBytes(std::span<std::byte> container, const FieldDesc& field,
                                  int element) {
    // Element e of a field starts at offset + e * size: offset 4 and size 2 put element 3 at bytes
    // 10 and 11.
    return container.subspan(
        field.offset + static_cast<std::size_t>(element) * static_cast<std::size_t>(field.size),
        static_cast<std::size_t>(field.size));
}

int StoreFields(PatternFile& file, const Assignment& assignment, int pattern, int row) {
    const FieldPath& path = assignment.path;
    // A name is stored as its whole text buffer and counts as one change however many of its bytes
    // differ.
    if (path.level == FieldLevel::kName) {
        auto name = std::as_writable_bytes(std::span(file.names[pattern].text));
        return Store(name, assignment.value) ? 1 : 0;
    }
    const auto container = LevelBytes(file, path.level, pattern, row);
    int changed = 0;
    // Each element counts on its own: setting all ten elements of a list field to 0 where three
    // were nonzero adds 3.
    for (const int element : path.elements) {
        if (Store(ElementBytes(container, *path.field, element), assignment.value))
            ++changed;
    }
    return changed;
}

}  // namespace

Result<Assignment> ParseAssignment(std::string_view text, int code_page) {
    // Splits at the first '=', so any later '=' stays part of the value.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return Failure{QuotedText(text) + ": expected PATH=VALUE"};
    // Absolute: a bare key that is not a field of the file is refused rather than taken as a row's
    // or the conditions' field.
    auto path = ParseFieldPath(text.substr(0, equals), false);
    if (!path)
        return Failure{path.error()};
    auto value = ParseFieldValue(*path, text.substr(equals + 1), code_page);
    if (!value)
        return Failure{value.error()};
    return Assignment{std::move(*path), std::move(*value)};
}

Result<void> ConditionsApply(const Assignment& assignment,
                             const std::vector<FieldCondition>& conditions) {
    // Assignments to a pattern, its name or its rows take any condition; ConditionHolds decides
    // for each spot.
    if (assignment.path.level != FieldLevel::kFile)
        return {};
    for (const FieldCondition& condition : conditions) {
        if (condition.path.level != FieldLevel::kFile) {
            return Failure{assignment.path.text +
                           " is a field of the file, in no pattern or row: " + "--where " +
                           condition.text + " cannot choose where to set it"};
        }
    }
    return {};
}

int ApplyAssignments(PatternFile& file, const std::vector<Assignment>& assignments,
                     const std::vector<FieldCondition>& conditions) {
    // Conditions look at the file as it was: an assignment never changes
    // where a later one applies.
    const auto before = std::make_unique<PatternFile>(file);
    // Counts changed elements over all assignments; an element set twice can be counted twice.
    int changed = 0;
    for (const Assignment& assignment : assignments) {
        const FieldPath& path = assignment.path;
        if (path.level == FieldLevel::kFile) {
            // With no pattern and no row, only file conditions can decide (ConditionsApply keeps
            // the others out), and they decide once for the whole file.
            if (AllHold(conditions, *before, -1, -1))
                changed += StoreFields(file, assignment, -1, -1);
            continue;
        }
        for (const int p : path.patterns) {
            // The name and the conditions belong to the pattern, so conditions are tested with row
            // -1; a row condition then holds when any of its chosen rows meets it.
            if (path.level != FieldLevel::kRow) {
                if (AllHold(conditions, *before, p, -1))
                    changed += StoreFields(file, assignment, p, -1);
                continue;
            }
            // Each row is decided alone, so a row condition such as type=X lets only the rows
            // whose own type matches be set.
            for (const int r : path.rows) {
                if (AllHold(conditions, *before, p, r))
                    changed += StoreFields(file, assignment, p, r);
            }
        }
    }
    return changed;
}

}  // namespace velmark::cpftool
