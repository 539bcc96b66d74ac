// The power dictionary: every loaded category, power set and power with the indexes that find
// them by name, full name and numeric id, and the look-ups by indices and by dotted text.
//
// Look-ups never change the dictionary. Those with a report flag write a fixed message naming
// what was sought when they miss (a missing name prints as "(null)"); the others say below
// whether they report.
#pragma once

#include "character/powerdefs.h"

typedef struct StashTableImp* StashTable;

// The first six words (three record lists and their indexes) are what a published shared
// copy carries; keep them first and in this order.
struct PowerDictionary {
    PowerCategory** ppPowerCategories;  // sorted by Name once loading has finished
    StashTable haCategoryNames;         // Name -> category
    BasePowerSet** ppPowerSets;         // in load order
    StashTable haSetNames;              // FullName -> set
    BasePower** ppPowers;               // in load order; copies for cross-listed powers last
    StashTable haPowerCRCs;             // numeric id -> power
    // The enhancement-set part: the sets and four indexes, two of which are read here.
    BoostSet** ppBoostSets;
    StashTable haBoostSetNames;
    StashTable haBoostSetGroupNameByPower;    // enhancement full name -> set's GroupName
    StashTable haBoostSetDisplayNameByPower;  // enhancement full name -> set's DisplayName
    StashTable haBoostSetConversionGroups;
};

// The one live dictionary of the process.
extern PowerDictionary g_PowerDictionary;

// The three definition files, each one list of its records in the dictionary ("PowerCategory",
// "PowerSet", "Power"), and the dictionary with all three.
extern const ParseTableRow ParsePowerCategoryList[];
extern const ParseTableRow ParseBasePowerSetList[];
extern const ParseTableRow ParseBasePowerList[];
extern const ParseTableRow ParsePowerDictionary[];

// ---- Indexes ----

// Creates the category, set and power indexes, each sized (n x 3 + 1) / 2 for its n records
// (in the shared heap when asked), and inserts every category by Name, set by FullName and
// power by the numeric id of its FullName, never replacing. A key already present is reported
// against the later record's file ("Duplicate power category name: %s", "Duplicate power set
// name: %s", "Duplicate power name: %s"), which stays out; false then. Old indexes are freed.
bool powerdict_BuildIndexes(PowerDictionary* dict, bool inSharedHeap);
void powerdict_FreeIndexes(PowerDictionary* dict);

// ---- Shared sets ----

// Every set with Shared set, in the dictionary's order: the first sets of every character's
// build lists. Rebuilt when the powers load; a null dictionary empties it.
extern const BasePowerSet** g_SharedPowerSets;
void powerdict_BuildSharedSetList(const PowerDictionary* dict);
int powerdict_SharedSetCount();

// ---- By name, full name and numeric id ----

const PowerCategory* powerdict_GetCategoryByName(const PowerDictionary* dict, const char* name,
                                                 bool report);
const BasePowerSet* powerdict_GetBasePowerSetByFullName(const PowerDictionary* dict,
                                                        const char* fullName, bool report);
const BasePower* powerdict_GetBasePowerByCRC(const PowerDictionary* dict, int crc, bool report);
// Through the numeric id of the name: any case, and "\" for "/".
const BasePower* powerdict_GetBasePowerByFullName(const PowerDictionary* dict,
                                                  const char* fullName, bool report);
// A missing category or set name fails at once (reported as "(null)" when asked).
const BasePowerSet* powerdict_GetBasePowerSetByName(const PowerDictionary* dict,
                                                    const char* categoryName, const char* setName,
                                                    bool report);
// Through powerdict_GetBasePowerByFullName and its report.
const BasePower* powerdict_GetBasePowerByName(const PowerDictionary* dict, const char* categoryName,
                                              const char* setName, const char* powerName,
                                              bool report);

// ---- By position (always reporting) ----

// The power at the indices in categories, its set's ppPowerList and its category's ppSetList.
// Writes the category's and then the set's name as far as the indices reach (either out may
// be null). Any index out of range, or an empty entry, reports the three numbers as given.
const BasePower* powerdict_GetBasePowerByIndices(PowerCategory* const* categories, int icat,
                                                 int iset, int ipow, const char** categoryName,
                                                 const char** setName);
// The same on the live dictionary.
const BasePower* powerdict_GetBasePowerByRef(const BasePowerRef* ref, const char** categoryName,
                                             const char** setName);

// ---- By dotted text (live dictionary) ----

// "category.set.power", optionally followed by ".level": the power, and the level (as atoi
// reads it) when level is not null and the text has one. Any miss, fewer than three names
// included, reports "BasePower name not found: <%s>\n" with the whole text.
const BasePower* powerdict_GetBasePowerByString(const char* text, int* level);
// One to three names, each level optional: one resolves the category, two the set, three the
// power; a fourth piece is the level when asked. Outputs are written as the names resolve
// (any may be null); a miss fails with the message of the piece, naming the whole text.
bool powerdict_ParseFullName(const char* text, bool report, const PowerCategory** category,
                             const BasePowerSet** set, const BasePower** power, int* level);

// The set of that name in the category; a miss reports the set look-up's message and then
// "BaseSet name not found: <%s>\n".
const BasePowerSet* powerdict_FindBasePowerSet(const PowerCategory* category, const char* setName);
// The power of that name in the set, through the set's category and own name (reported).
const BasePower* powerdict_GetPowerInSet(const BasePowerSet* set, const char* powerName);
// Whether the set exists (a miss is reported).
bool powerdict_SetExists(const PowerCategory* category, const char* setName);
// "No error." when the power exists, otherwise which of the three names were found, in a
// static buffer that the next call overwrites. Each look-up reports its miss.
const char* powerdict_DescribeMissingPower(const char* categoryName, const char* setName,
                                           const char* powerName);

// ---- A power's own names, indices and id ----

// The names of the power, its set and its category (null where a link is missing); 0.
int basePower_GetNames(const BasePower* power, const char** powerName, const char** setName,
                       const char** categoryName);
void basePower_SetIndices(BasePower* power, int icat, int iset, int ipow);
// The numeric id of the power's FullName.
int basePower_CRC(const BasePower* power);
