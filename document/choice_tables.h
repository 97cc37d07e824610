// Choice tables: the fixed, ordered display names of the stored codes.
// Entry k of a table is the name of code k, and the editor's combo boxes are
// filled in table order, so a combo index is the stored code.
#pragma once

#include <array>

namespace velmark {

struct ChoiceTable {
    const char* title;            // the table's own name, for tools and messages
    const char* const* entries;
    int count;
};

extern const ChoiceTable kTypeTable;             // 20 entries, CommandRecord::type
extern const ChoiceTable kDpadTable;             // 9 entries, CommandRecord::dpad
extern const ChoiceTable kStatusTable;           // 5 entries, my_status and opp_status_1
extern const ChoiceTable kOpponentStatus2Table;  // 3 entries, opp_status_2
extern const ChoiceTable kHealthTable;           // 6 entries, my_health
extern const ChoiceTable kActionTypeTable;       // 3 entries, action_type
extern const ChoiceTable kGaugeTable;            // 6 entries, gauge_status

// The seven tables, for tools that look a table up by its title.
extern const std::array<const ChoiceTable*, 7> kAllChoiceTables;

// Name of `code`, or nullptr when the table has no such entry.
const char* ChoiceName(const ChoiceTable& table, long long code);

// Code of `name` (exact match), or -1 when the table has no such entry.
int ChoiceCode(const ChoiceTable& table, const char* name);

}  // namespace velmark
