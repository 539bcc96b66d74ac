// The level schedules' parse tables and the count of a schedule up to a level.
#include "character/schedules.h"

#include <cstddef>

#include "character/defnames.h"
#include "core/earray.h"
#include "textparser/textparser.h"

namespace {
// Parses the level schedules into g_Schedules and counts how many steps of one schedule a level
// has reached. load_Schedules must fill the global before its lists are passed to the counting
// functions.
constexpr uint32_t kIntList = TOK_INT | EARRAY;
}  // namespace

const ParseTableRow ParseLevelSchedules[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"FreeBoostSlotsOnPower", kIntList, offsetof(LevelSchedules, piFreeBoostSlotsOnPower), 0,
     nullptr, 0},
    {"PoolPowerSet", kIntList, offsetof(LevelSchedules, piPoolPowerSet), 0, nullptr, 0},
    {"EpicPowerSet", kIntList, offsetof(LevelSchedules, piEpicPowerSet), 0, nullptr, 0},
    {"Power", kIntList, offsetof(LevelSchedules, piPower), 0, nullptr, 0},
    {"AssignableBoost", kIntList, offsetof(LevelSchedules, piAssignableBoost), 0, nullptr, 0},
    {"InspirationCol", kIntList, offsetof(LevelSchedules, piInspirationCol), 0, nullptr, 0},
    {"InspirationRow", kIntList, offsetof(LevelSchedules, piInspirationRow), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Without INDIRECT the block is stored inside LevelSchedulesFile itself, not behind a pointer.
const ParseTableRow ParseLevelSchedulesFile[] = {
    {"Powers", TOK_EMBEDDEDSTRUCT, offsetof(LevelSchedulesFile, powers), sizeof(LevelSchedules),
     ParseLevelSchedules, 0},
    {},
};

LevelSchedulesFile g_Schedules;

// Relies on ascending order, and a repeated level counts once per entry: with {0, 0, 3, 7}, level
// 3 gives 3.
int schedule_CountUpTo(const int* schedule, int level) {
    int n = 0;
    for (int count = eaSize(&schedule); n < count && schedule[n] <= level; ++n) {
    }
    return n;
}

// With {0, 5}, level -1 is raised to 0 and gives 1, where schedule_CountUpTo would give 0.
int schedule_CountAllowed(const int* schedule, int level) {
    return schedule_CountUpTo(schedule, level < 0 ? 0 : level);
}

void load_Schedules() {
    loadDefsShared("defs/schedules.def", ParseLevelSchedulesFile, &g_Schedules, sizeof g_Schedules);
}
