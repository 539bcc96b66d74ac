// The rent rules of supergroup bases: the rent period, the rent rate by prestige and what
// applies once rent is late. The one record of "defs/v_bases/baseupkeep.def".
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct RentRange {
    int32_t iRentMax;
    float fRate;
};

struct LatePeriod {
    int32_t iPeriod;
    uint8_t bShutBaseDown;
    uint8_t bDenyBaseEntry;
};

struct BaseUpkeepTable {
    char* filename;
    int32_t iRentPeriodSeconds;
    RentRange** ppRanges;
    int32_t iRentDueDateResetPeriod;
    LatePeriod** ppLatePeriods;
};

extern const ParseTableRow ParseBaseUpkeepTable[];
extern BaseUpkeepTable g_BaseUpkeep;

// Loads the table alone (from "baseupkeep.bin", or the text file with fromText), then checks it.
bool baseUpkeepLoad(bool fromText = false);
void baseUpkeepClear();
// False, with a report naming the table's file, when the period is not above 0 or a rent
// maximum is below 0 or not below the next one.
bool baseUpkeepCheck(const BaseUpkeepTable* table);
// The rent rate for a supergroup holding that much prestige: interpolated between the ranges
// (from (0, 0) below the first), the last rate beyond them, 0 without ranges.
float upkeepRentRate(int prestige);
