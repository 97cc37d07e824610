#include "document/choice_tables.h"

#include <cstring>
#include <iterator>

namespace velmark {
namespace {

constexpr const char* kTypeNames[] = {
    "Do Nothing", "Fwd", "Bkwd", "Crouch", "Jump Upward", "Jump Fwd", "Jump Back",
    "A",          "B",   "C",    "D",      "2A",          "2B",       "2C",
    "2D",         "WAIT", "Special/EX", "Throw", "A+B+C", "Other Move",
};
constexpr const char* kDpadNames[] = {"Neutral", "Fw",     "Bkwd", "Jm",    "Cr",
                                      "OfCr",    "Def Cr", "JmFw", "JmBkwd"};
constexpr const char* kStatusNames[] = {"Any", "Grnd", "Air", "Standing", "Crouching"};
constexpr const char* kOpponentStatus2Names[] = {"Any", "Only State", "Not only one"};
constexpr const char* kHealthNames[] = {"Anything", "< 1/2", "< 1/4", "< 1/8", "< 1/16", "Fill HP"};
constexpr const char* kActionTypeNames[] = {"None", "Move", "Atk."};
constexpr const char* kGaugeNames[] = {"Anything", "0", "1", "2", "3", "0/1/2"};

static_assert(std::size(kTypeNames) == 20);
static_assert(std::size(kDpadNames) == 9);
static_assert(std::size(kStatusNames) == 5);
static_assert(std::size(kOpponentStatus2Names) == 3);
static_assert(std::size(kHealthNames) == 6);
static_assert(std::size(kActionTypeNames) == 3);
static_assert(std::size(kGaugeNames) == 6);

}  // namespace

const ChoiceTable kTypeTable{"Type", kTypeNames, static_cast<int>(std::size(kTypeNames))};
const ChoiceTable kDpadTable{"D-pad", kDpadNames, static_cast<int>(std::size(kDpadNames))};
const ChoiceTable kStatusTable{"Status", kStatusNames, static_cast<int>(std::size(kStatusNames))};
const ChoiceTable kOpponentStatus2Table{"Opponent status 2", kOpponentStatus2Names,
                                        static_cast<int>(std::size(kOpponentStatus2Names))};
const ChoiceTable kHealthTable{"Health", kHealthNames, static_cast<int>(std::size(kHealthNames))};
const ChoiceTable kActionTypeTable{"Action type", kActionTypeNames,
                                   static_cast<int>(std::size(kActionTypeNames))};
const ChoiceTable kGaugeTable{"Gauge", kGaugeNames, static_cast<int>(std::size(kGaugeNames))};

const std::array<const ChoiceTable*, 7> kAllChoiceTables = {
    &kTypeTable,   &kDpadTable,       &kStatusTable, &kOpponentStatus2Table,
    &kHealthTable, &kActionTypeTable, &kGaugeTable,
};

const char* ChoiceName(const ChoiceTable& table, long long code) {
    if (code < 0 || code >= table.count) {
        return nullptr;
    }
    return table.entries[code];
}

int ChoiceCode(const ChoiceTable& table, const char* name) {
    for (int code = 0; code < table.count; ++code) {
        if (std::strcmp(table.entries[code], name) == 0) {
            return code;
        }
    }
    return -1;
}

}  // namespace velmark
