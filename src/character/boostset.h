// Enhancement sets: the names a set lends its enhancements, and the two dictionary indexes
// from an enhancement's full name to its set's group and display names. The set records'
// other fields, their loading and the set bonuses come with the enhancement-set rules.
#pragma once

typedef struct StashTableImp* StashTable;
struct BasePower;

struct BoostSet {
    const char* pchName;
    const char* pchDisplayName;  // message key
    const char* pchGroupName;    // message key of the set's group
};

// For an enhancement that belongs to a set with a group name: full name -> the set's group
// name in groupNames, full name -> the set's display name in displayNames (a later set
// replaces an earlier one, as the membership does).
void boostset_IndexPowerNames(StashTable groupNames, StashTable displayNames,
                              const BasePower* power);
// Through the live dictionary's indexes; null for an enhancement in no set with a group.
const char* boostset_GroupNameByPower(const char* fullName);
const char* boostset_DisplayNameByPower(const char* fullName);
