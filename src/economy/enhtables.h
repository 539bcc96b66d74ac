// What the enhancements slotted in a power add to it: the totals per attribute, the table of
// those values by enhancement category (optionally against a candidate that would replace the
// enhancement of a slot or be combined with it), and the power's tooltip with its allowed
// types, set categories and active set bonuses, as formatted text.
#pragma once

#include <string>

#include "character/charattribs.h"

struct Boost;
struct Power;

inline constexpr int kEnhCategoryRows = 23;
inline constexpr int kEnhKnockbackRow = 16;

struct EnhCategoryRow {
    int attrib;            // float index into the attribute block
    const char* name;      // the attribute's name
    const char* type1;     // enhancement type of the buff line
    const char* key1;      // its display key
    const char* type2;     // of the debuff line; null for none
    const char* key2;
};
extern const EnhCategoryRow kEnhCategoryTable[kEnhCategoryRows];
inline constexpr int kKnockupAttrib = 81;

// Fills the totals of the power. replacement stands in for the enhancement of its own slot index.
void powerBoostTotals(const Power* power, CharacterAttributes* totals, const Boost* replacement);
// The same as the HUD's power information asks: false (nothing written) without enhancements.
bool powerEnhancementStrengths(const Power* power, float* strengths);

// The table text; the buffer is the module's and the next call reuses it.
const char* enhancementInfoTable(const Power* power, const Boost* slotted, const Boost* candidate, int slot);
// The power's tooltip.
std::string combineSpecPowerTooltip(const Power* power);
