// Proficiencies: inventory items of the invention system, their records, the name index and
// the id map their numeric ids come from.
#pragma once

#include <cstdint>

#include "character/itemdict.h"
#include "file/parsetable.h"

struct Proficiency {
    int32_t id;  // no file sets it: the id map does
    const char* pchName;
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchIcon;
    int32_t iOrigin;  // Tech 0, Science 1, Mutation 2, Magic 3, Natural 4
    int32_t iRarity;  // Ubiquitous 0 .. Unique 4
};

struct ProficiencyDict {
    Proficiency** ppProficiencies;  // by load order
    ItemDict index;                 // name hash and id array over the same records
    DbIdMap idMap;
};

inline constexpr char kProficiencyIdMapFile[] = "defs/ProficiencyIds.dbidmap";

extern const ParseTableRow ParseProficiency[];
extern ProficiencyDict g_ProficiencyDict;

const Proficiency* proficiency_FindByName(const char* name);
// Null for a negative index or one at or past the count.
const Proficiency* proficiency_Get(int index);
bool proficiency_IsValidIndex(int index);
const DbIdMap* proficiency_GetIdMap();
const char* proficiency_IdMapFileName();
// The proficiency file's table: one row "Proficiency", a list of records.
const ParseTableRow* proficiency_GetParseTable();
// After the file loads: the id map (read once), the records' ids and the name index. True.
bool proficiency_AfterLoad(ProficiencyDict* dict, bool reload);
void proficiency_Clear(ProficiencyDict* dict);
