// Replacement names: power sets and powers whose names were replaced, from
// "defs/replacepowernames.def", and the definition that now stands in for an old one.
#pragma once

#include "file/parsetable.h"

typedef struct StashTableImp* StashTable;
struct BasePower;

inline constexpr int kReplaceNamesIndexSize = 30;

// One record: Old, New, then the keyword End.
struct ReplacePowerName {
    const char* pchOld;
    const char* pchNew;
};

struct ReplacePowerNames {
    ReplacePowerName** ppPowerSets;
    ReplacePowerName** ppPowers;
    StashTable haPowerSets;  // old set name -> new name
    StashTable haPowers;     // old power name -> new name
};

extern const ParseTableRow ParseReplacePowerName[];
// The file: PowerSet and Power records.
extern const ParseTableRow ParseReplacePowerNames[];

extern ReplacePowerNames g_ReplacePowerNames;

// Loads the file through its binary cache (a missing file is no failure) and indexes it; once:
// when either index exists, nothing happens.
void load_ReplacePowerNames();
// Indexes the loaded records: a later entry replaces an earlier one for the same old name.
void replacePowerNames_Index(ReplacePowerNames* names);
// Empties the records and the indexes.
void replacePowerNames_Clear(ReplacePowerNames* names);

// The new name of an old set or power name, or null.
const char* replacePowerNames_FindSet(const char* oldName);
const char* replacePowerNames_FindPower(const char* oldName);

// The definition standing in for one whose set and power names were both replaced: the power
// under its category, the set's new name and the power's new name (a miss is reported and
// gives null). Any other definition stands for itself.
const BasePower* basePower_Replacement(const BasePower* power);
