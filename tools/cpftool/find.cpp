/*
 * Finds the places in a pattern file where a set of field conditions all hold, and renders each
 * one as a line of text or a JSON object. FindMatches picks the narrowest level that any condition
 * names and walks every container of that level. At each container it asks MeetingAll for the
 * values meeting every condition. MatchText and MatchJson then read those values back through
 * SpotValue and JsonSpotPath.
 */
#include "tools/cpftool/find.h"

#include <algorithm>

#include "tools/cpftool/sections.h"

namespace velmark::cpftool {
namespace {

// How narrow a level is: a match is reported at the narrowest level that a
// condition names.
int Narrowness(FieldLevel level) {
    switch (level) {
        case FieldLevel::kRow:
            return 3;
        case FieldLevel::kConditions:
            return 2;
        case FieldLevel::kName:
            return 1;
        case FieldLevel::kFile:
            break;
    }
    return 0;
}

// The values meeting every condition at (pattern, row); none when one fails.
std::vector<FieldSpot> MeetingAll(const PatternFile& file,
                                  const std::vector<FieldCondition>& conditions, int pattern,
                                  int row) {
    std::vector<FieldSpot> all;
    for (const FieldCondition& condition : conditions) {
        const auto spots = ValuesMeeting(condition, file, pattern, row);
        // One condition with no value here rules the place out, even when earlier ones matched.
        if (spots.empty())
            return {};
        // Two conditions on one field ("range_max>0 range_max<100") show it once.
        for (const FieldSpot& spot : spots) {
            if (std::find(all.begin(), all.end(), spot) == all.end())
                all.push_back(spot);
        }
    }
    return all;
}

// The value as a line shows it: compact JSON.
std::string Shown(const Json& value) {
    // Compact output, with non-ASCII text kept as it is and invalid UTF-8 replaced instead of
    // throwing.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::vector<FindMatch> FindMatches(const PatternFile& file,
                                   const std::vector<FieldCondition>& conditions) {
    // The narrowest level wins: "type=Throw weight>0" reports rows, while "weight>0" alone reports
    // each pattern's conditions.
    FieldLevel level = FieldLevel::kFile;
    for (const FieldCondition& condition : conditions) {
        if (Narrowness(condition.path.level) > Narrowness(level))
            level = condition.path.level;
    }
    std::vector<FindMatch> matches;
    const auto add = [&](int pattern, int row) {
        auto values = MeetingAll(file, conditions, pattern, row);
        if (!values.empty())
            matches.push_back({level, pattern, row, std::move(values)});
    };
    // Conditions only on the file's own fields give at most one match, with pattern and row both
    // -1.
    if (level == FieldLevel::kFile) {
        add(-1, -1);
        return matches;
    }
    for (int p = 0; p < kPatternCount; ++p) {
        // At the name and conditions levels each pattern is checked once, with row -1.
        if (level != FieldLevel::kRow) {
            add(p, -1);
            continue;
        }
        for (int r = 0; r < kRowCount; ++r)
            add(p, r);
    }
    return matches;
}

std::string MatchText(const PatternFile& file, const FindMatch& match) {
    const std::string container = JsonContainerPath(match.level, match.pattern, match.row);
    const std::string prefix = container + ".";
    std::string values;
    for (const FieldSpot& spot : match.values) {
        // A value from outside the match's container, such as a condition value while matching
        // rows, keeps its full path.
        std::string path = JsonSpotPath(spot);
        // Within the match's own container, the field's key says enough.
        if (path == container)
            path = path.substr(path.rfind('.') + 1);
        else if (!container.empty() && path.starts_with(prefix))
            path.erase(0, prefix.size());
        if (!values.empty())
            values += ' ';
        values += path + '=' + Shown(SpotValue(file, spot));
    }
    // A row match reads as patterns[3].rows[5]: type="Throw"; at the file level the container is
    // empty and only the values appear.
    return container.empty() ? values : container + ": " + values;
}

Json MatchJson(const PatternFile& file, const FindMatch& match) {
    // Keys are full JSON paths, unlike the shortened ones of MatchText.
    Json values = Json::object();
    for (const FieldSpot& spot : match.values)
        values[JsonSpotPath(spot)] = SpotValue(file, spot);
    return {{"path", JsonContainerPath(match.level, match.pattern, match.row)},
            {"values", std::move(values)}};
}

}  // namespace velmark::cpftool
