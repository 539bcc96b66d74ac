// The level schedules of "defs/schedules.def": per schedule an ascending list of levels at
// which a character gains one more of something (free enhancement slots on a power, pool and
// epic power sets, powers, placed enhancement slots, inspiration columns and rows).
#pragma once

#include "file/parsetable.h"

struct LevelSchedules {
    int* piFreeBoostSlotsOnPower;
    int* piPoolPowerSet;
    int* piEpicPowerSet;
    int* piPower;
    int* piAssignableBoost;
    int* piInspirationCol;
    int* piInspirationRow;
};

// The file: one block under the keyword "Powers".
struct LevelSchedulesFile {
    LevelSchedules powers;
};

extern const ParseTableRow ParseLevelSchedules[];
extern const ParseTableRow ParseLevelSchedulesFile[];

extern LevelSchedulesFile g_Schedules;

// How many entries of an ascending schedule are at most level, counted from the start up to
// the first larger entry.
int schedule_CountUpTo(const int* schedule, int level);
// The units a schedule allows at a level: schedule_CountUpTo with a negative level counted as
// 0. An absent schedule allows none.
int schedule_CountAllowed(const int* schedule, int level);

// "defs/schedules.def" into g_Schedules through its cache and shared block; a failed load has
// reported and leaves every schedule absent.
void load_Schedules();
