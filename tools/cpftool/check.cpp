/*
 * Decides which stored values of a pattern file would not come back unchanged from the editor.
 * ValueProblem judges one value by its field's kind. WalkFindings visits every section in file
 * order, checking a name section for its terminating NUL and each element of each numeric field,
 * and hands every problem to a callback. CheckImage and CheckImageJson share that walk, so the
 * text lines and the JSON entries hold the same findings in the same order.
 */
#include "tools/cpftool/check.h"

#include <optional>

#include "document/choice_tables.h"
#include "tools/cpftool/field_paths.h"
#include "tools/cpftool/names.h"
#include "tools/cpftool/sections.h"
#include "tools/cpftool/value_text.h"

namespace velmark::cpftool {
namespace {

constexpr std::int64_t kSliderMax = 100;

// A combo box without a selection reads as -1, stored as 255 in a byte: the
// editor's own value for "none", shown as no selection and stored back as is.
bool IsNoSelection(const FieldDesc& field, std::int64_t value) {
    // A signed field means "none" with -1. An unsigned one means it with the field's largest
    // value, such as 255 for a byte.
    return value == (field.is_signed ? -1 : MaxValue(field));
}

}  // namespace

std::optional<std::string> ValueProblem(const FieldDesc& field, std::int64_t value) {
    const std::string number = std::to_string(value);
    switch (field.kind) {
        case FieldKind::kChoice:
            // A code passes when the table names it or when it is the "none" value. In a table of
            // count 5, code 7 gives "7 is not in the ... table (0 to 4)".
            if (ChoiceName(*field.table, value) != nullptr || IsNoSelection(field, value))
                return std::nullopt;
            return number + " is not in the " + field.table->title + " table (0 to " +
                   std::to_string(field.table->count - 1) + ")";
        case FieldKind::kSlider:
            // Both ends are accepted: 0 and 100 pass, while -1 and 101 are reported.
            if (value >= 0 && value <= kSliderMax)
                return std::nullopt;
            return number + " is outside 0 to " + std::to_string(kSliderMax);
        case FieldKind::kCheck:
            if (value == 0 || value == 1)
                return std::nullopt;
            return number + " is neither 0 nor 1";
        case FieldKind::kFlags: {
            // Only the low 32 bits survive the cast. Any of them set outside kKnownFlags is
            // reported, in hex, beside the whole word.
            const auto unknown = static_cast<std::uint32_t>(value) & ~kKnownFlags;
            if (unknown == 0)
                return std::nullopt;
            return HexWord(static_cast<std::uint32_t>(value)) + " sets bits " + HexWord(unknown) +
                   " outside the seven known flags";
        }
        // Kinds other than these four, kBytes among them, never report a problem.
        default:
            return std::nullopt;
    }
}

namespace {

// Calls found(section, field, element, problem) for each value the editor
// would change, in file order; `field` is null for a name.
template <typename Found>
void WalkFindings(const PatternFile& image, Found found) {
    for (const Section& section : AllSections()) {
        // A section without fields stands for a pattern's name. It is reported with a null field
        // and element 0.
        if (section.fields.empty()) {
            if (!NameIsTerminated(image.names[section.pattern]))
                found(section, nullptr, 0, "no NUL in its " + std::to_string(kNameSize) + " bytes");
            continue;
        }
        const auto bytes = SectionBytes(image, section);
        for (const auto& field : section.fields) {
            // Raw byte fields are not read as numbers at all.
            if (field.kind == FieldKind::kBytes)
                continue;
            for (int e = 0; e < field.count; ++e) {
                if (const auto problem = ValueProblem(field, ReadValue(bytes, field, e)))
                    found(section, &field, e, *problem);
            }
        }
    }
}

}  // namespace

std::vector<std::string> CheckImage(const PatternFile& image) {
    std::vector<std::string> lines;
    WalkFindings(image, [&](const Section& section, const FieldDesc* field, int e,
                            const std::string& problem) {
        const std::string where =
            field ? FieldAddress(section, FieldLabel(*field, e)) : section.address;
        lines.push_back(where + ": " + problem);
    });
    return lines;
}

Json CheckImageJson(const PatternFile& image, int code_page) {
    Json findings = Json::array();
    WalkFindings(image, [&](const Section& section, const FieldDesc* field, int e,
                            const std::string& problem) {
        const FieldLevel level = SectionLevel(section);
        const FieldSpot spot{level, section.pattern, section.row, field, e};
        // The value is shown as the dump would write it: a field as its stored value, a name
        // decoded from `code_page`.
        const Json value = field ? SpotValue(image, spot)
                                 : Json(NameText(image.names[section.pattern], code_page));
        findings.push_back({{"path", JsonSpotPath(spot)}, {"value", value}, {"problem", problem}});
    });
    return findings;
}

}  // namespace velmark::cpftool
