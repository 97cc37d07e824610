#include "bench/bench_document.h"

#include <cstdio>

#include "document/choice_tables.h"

namespace velmark::bench {

CommandRecord BenchRow(int seed) {
    CommandRecord row{};
    row.type = static_cast<std::uint8_t>(seed % kTypeTable.count);
    row.dpad = static_cast<std::uint8_t>(seed % kDpadTable.count);
    row.extra_value = static_cast<std::uint8_t>(seed % 200);
    for (int p = 0; p < 5; ++p) {
        row.params[p] = static_cast<std::int16_t>(seed * 7 + p - 300);
    }
    row.flags = (seed % 2 ? FLAG_END : 0) | (seed % 3 ? FLAG_HOLD_BUTTON : 0) |
                (seed % 5 ? FLAG_EXTRA_COMMAND : 0);
    return row;
}

void FillBenchDocument(PatternFile& file) {
    Clear(file);
    file.guard_percent = 37;
    for (int p = 0; p < kPatternCount; ++p) {
        Pattern& pattern = file.patterns[p];
        for (int r = 0; r < kRowCount; ++r) {
            pattern.rows[r] = BenchRow(p + r);
        }
        OperatingConditions& c = pattern.conditions;
        c.range_min = -p;
        c.range_max = p * 3;
        c.y_axis_ref = p % 2;
        c.y_min = p - 50;
        c.y_max = p + 50;
        c.frequency = p % 101;
        c.comflg_use = (p + 1) % 2;
        c.comflg_value = p * 11;
        c.my_status = p % kStatusTable.count;
        c.opp_status_1 = (p + 1) % kStatusTable.count;
        c.opp_status_2 = p % kOpponentStatus2Table.count;
        c.attack_judgement = p % 2;
        c.animation_type = (p / 2) % 2;
        c.animation_ani = p * 5;
        c.animation_pat = p * 13;
        c.my_health = p % kHealthTable.count;
        c.opponent_in_hitstun = (p / 3) % 2;
        c.action_type = p % kActionTypeTable.count;
        c.no_retry_frames = p * 2;
        c.at_com_level = p % 8;
        c.gauge_status = p % kGaugeTable.count;
        c.weight = (100 - p) % 101;
        std::snprintf(file.names[p].text, kNameSize, "Pattern number %d", p);
    }
}

}  // namespace velmark::bench
