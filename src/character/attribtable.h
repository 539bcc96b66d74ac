// Per-level attribute tables: a class's maximum tables as the class files write them (one list
// of values per attribute, indexed by 0-based level) and their conversion into one attribute
// record per level.
#pragma once

#include "character/charattribs.h"

// The lists lie in record order except Absorb, which comes last; the list at position 113 has
// no keyword, so ElusivityBase always converts to 1.
inline constexpr int kAttribTablePositionAbsorb = 114;
inline constexpr int kAttribTablePositionElusivityBase = 113;

struct CharacterAttribTable {
    float* ppValues[kAttribCount];  // EArrays by table position
};

// The table position of the list that feeds a record position (offset / 4).
constexpr int attribTable_PositionOf(int recordIndex) {
    if (recordIndex <= 20) return recordIndex;  // the damage types and HitPoints
    if (recordIndex == 21) return kAttribTablePositionAbsorb;
    return recordIndex - 1;
}

// Block { keyword values... }: the attribute record's keywords and second keywords, Defense
// twice (both on one list), no ElusivityBase.
extern const ParseTableRow ParseCharacterAttribTable[];

// Writes the attribute at offset into records[0 .. levelCount-1]: the values in order, then the
// last value copied (1 when there are none) for the remaining levels. Null records: nothing.
void attribTable_FillLevels(const float* values, CharacterAttributes* records, int offset,
                            int levelCount);
// A new zeroed array of levelCount records (calloc'd; the caller frees it) filled from the
// first table of the list; null for a count below 1. A missing table fills every value with 1.
CharacterAttributes* attribTable_ToLevelArray(int levelCount,
                                              CharacterAttribTable* const* tables);
