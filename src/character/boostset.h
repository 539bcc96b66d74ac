// Enhancement sets: named sets of enhancements whose different pieces, slotted into one power,
// earn the set's bonuses (automatic powers granted to the character); the powers a set may be
// slotted in; the conversion groups an inventory enhancement may be converted within, paid
// with converter salvage. The set list and its four indexes live in the power dictionary.
#pragma once

#include "file/parsetable.h"

typedef struct StashTableImp* StashTable;
struct BasePower;
struct Character;
struct Entity;
struct Power;
struct PowerDictionary;

// One piece of a set: its variants, which share one display name.
struct BoostList {
    const BasePower** ppBoosts;
};

struct BoostSetBonus {
    const char* pchDisplayText;
    int iMinBoosts;
    int iMaxBoosts;  // 0: no upper bound
    const char** ppchRequires;  // a requires expression
    const BasePower** ppAutoPowers;
    const BasePower* pBonusPower;
};

struct BoostSet {
    const char* pchName;
    const char* pchDisplayName;  // message key
    const char* pchGroupName;    // message key of the set's group
    const char** ppchConversionGroups;
    const BasePower** ppPowers;  // the powers the set may be slotted in
    BoostList** ppBoostLists;
    BoostSetBonus** ppBonuses;
    int iMinLevel;  // 1-based; 0 becomes 10 when the indexes are built
    int iMaxLevel;  // 1-based; 0 becomes 50
};

struct ConversionSet {
    const char* pchName;  // a conversion group
    int iInSet;           // converters to convert within the enhancement's own set
    int iOutSet;          // converters to convert to another set of the group
    int bAllowAttuned;
};

// The two files' roots.
struct BoostSetList {
    BoostSet** ppBoostSets;
};
struct ConversionSetList {
    ConversionSet** ppConversionSets;
};

extern const ParseTableRow ParseBoostList[];
extern const ParseTableRow ParseBoostSetBonus[];
extern const ParseTableRow ParseBoostSet[];
extern const ParseTableRow ParseBoostSetList[];
extern const ParseTableRow ParseConversionSet[];
extern const ParseTableRow ParseConversionSetList[];

extern BoostSetList g_BoostSets;
extern ConversionSetList g_ConversionSets;

inline constexpr char kBoostSetsPath[] = "defs/boostsets/boostsets.def";
inline constexpr char kConversionSetsPath[] = "defs/boostsets/conversionsets.def";
inline constexpr int kBoostSetDefaultMinLevel = 10;
inline constexpr int kBoostSetDefaultMaxLevel = 50;
inline constexpr char kEnhancementConverter[] = "S_EnhancementConverter";

// ---- Indexes ----

// Over the dictionary's set list: every set is added to the accepted-set list of each power it
// names, every variant points at its set, and the four indexes are built (set name; variant
// full name to the set's group and display names; conversion group to its sets). Faults are
// reported against file. False when a set name repeats (the first one stays indexed).
bool boostset_BuildIndexes(PowerDictionary* dict, bool shared, const char* file, bool reload);
// Reports each piece whose variants' display names differ.
void boostset_CheckDisplayNames(const PowerDictionary* dict);
// Frees the four indexes, and empties the powers' accepted-set lists and set links.
void boostset_Destroy(PowerDictionary* dict);

// For an enhancement that belongs to a set with a group name: full name -> the set's group
// name in groupNames, full name -> the set's display name in displayNames (a later set
// replaces an earlier one, as the membership does).
void boostset_IndexPowerNames(StashTable groupNames, StashTable displayNames,
                              const BasePower* power);
// Through the live dictionary's indexes; null for an enhancement in no set with a group.
const char* boostset_GroupNameByPower(const char* fullName);
const char* boostset_DisplayNameByPower(const char* fullName);

// ---- Look-ups ----

const BoostSet* boostset_FindByNameHashed(const char* name);
// The conversion set of that name (case ignored), or null.
const ConversionSet* boostset_FindByName(const char* name);
// The piece listing the enhancement, searched from the last piece, or null.
const BoostList* boostset_FindPiece(const BoostSet* set, const BasePower* base);
// A uniformly drawn variant of any piece but excluded; account-bound ones only when allowed.
const BasePower* boostset_RandomBoost(const BoostSet* set, const BasePower* excluded,
                                      bool allowAttuned);
// level (0-based) + 1 within the set's level range.
bool boostset_SetOpenAtLevel(const BoostSet* set, const Entity* e, int level);
// At least two sets of the conversion group are open at the level.
bool boostset_GroupHasChoice(const Entity* e, const char* groupName, int level);
// The sets of a conversion group (an EArray the index owns), or null.
BoostSet* const* boostset_GroupSets(const char* groupName);

// qsort-style orderings of two set pointers; a null entry sorts first. By translated Name; or
// by translated GroupName (sets with a group first), then translated DisplayName.
int boostset_CompareByName(const BoostSet* a, const BoostSet* b);
int boostset_CompareByGroupAndDisplayName(const BoostSet* a, const BoostSet* b);

// ---- Bonuses ----

// The bonuses the power's slotted enhancements earn now; their automatic powers are appended
// to *outPowers (unless already there). The result is a new EArray the caller owns.
const BoostSetBonus** power_CalcSetBonuses(Character* c, Power* power,
                                           const BasePower*** outPowers);
// Replaces the power's active bonuses with what it earns now and brings the character's bonus
// powers of the old and new bonuses to the numbers all its powers earn.
void power_RecalcSetBonuses(Character* c, Power* power);
// For each listed power: grants or destroys automatic instances until the character owns as
// many as the active bonuses of all its powers name.
void character_ReconcileSetBonusPowers(Character* c, const BasePower* const* powers);

// ---- Conversion ----

// Converts the inventory enhancement in slot within a conversion group (or, for "In", within
// its own set), paying converters. The slot, or -1 with nothing changed.
int character_ConvertBoost(Entity* e, int slot, const char* groupName);

// ---- Loading ----

// Loads the sets (with the display-name check after the text and the indexes at the end) and
// then the conversion sets, privately: the sets link the power records of this process.
void load_BoostSets();
void load_ConversionSets();
// Both, in that order; handed to the power loader.
void load_BoostSetFiles(PowerDictionary* dict, bool privateLoad);
