// Character classes: what a class's attributes range over, level by level, and which power
// categories it draws its sets from, as "defs/classes.def" and "defs/villain_classes.def" give
// them; the post-load step that turns the class's per-level tables into attribute records; the
// look-ups the rest of the client uses. Origins are in origins.h.
#pragma once

#include <cstdint>

#include "character/charattribs.h"
#include "file/parsetable.h"

typedef struct StashTableImp* StashTable;
struct CharacterAttribTable;
struct CharacterOrigin;
struct PowerCategory;

// The four category references, walked in this order.
enum ClassCategory : int {
    kClassCategory_Primary = 0,
    kClassCategory_Secondary = 1,
    kClassCategory_Pool = 2,
    kClassCategory_Epic = 3,
    kClassCategory_Count = 4,
};

// Block ModTable { Name, Values }: one value per level.
struct ClassNamedTable {
    const char* pchName;
    float* pfValues;
};

// The four per-level arrays, each level count records long.
enum ClassLevelArray : int {
    kClassLevel_AttrMax = 0,          // from AttribMaxTable
    kClassLevel_AttrMaxMax = 1,       // from AttribMaxMaxTable
    kClassLevel_StrengthMax = 2,      // from StrengthMaxTable
    kClassLevel_ResistanceMax = 3,    // from ResistanceMaxTable
    kClassLevel_Count = 4,
};

struct CharacterClass {
    const char* pchName;  // the key, compared without regard to case
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchIcon;
    const char** ppchAllowedOrigins;
    const char** ppchSpecialRestrictions;
    const char* pchReductionClass;
    uint8_t bReduceAsArchvillain;
    int* piLevelUpRespecs;
    uint8_t bConnectHPAndStatus;
    int iDefiantHitPointsAttrib;  // an attribute offset, by name through the defines
    float fDefiantScale;
    const PowerCategory* pcat[kClassCategory_Count];  // resolved by the post-load step
    CharacterAttributes** ppattrBase;
    CharacterAttributes** ppattrMin;
    CharacterAttributes** ppattrStrengthMin;
    CharacterAttributes** ppattrResistanceMin;
    int iNumLevels;
    // The per-level arrays (kClassLevel_*) with their byte sizes: level count x 460 each.
    CharacterAttributes* ppattrLevel[kClassLevel_Count];
    int32_t aiLevelBytes[kClassLevel_Count];
    CharacterAttributes** ppattrDiminStrIn;
    CharacterAttributes** ppattrDiminStrOut;
    CharacterAttributes** ppattrDiminCurIn;
    CharacterAttributes** ppattrDiminCurOut;
    CharacterAttributes** ppattrDiminResIn;
    CharacterAttributes** ppattrDiminResOut;
    ClassNamedTable** ppNamedTables;
    StashTable haNamedTables;  // Name -> table, built by the final step
    const char* pchCategory[kClassCategory_Count];  // the four category names
    // Per-level maximums as the file gives them; freed once converted.
    CharacterAttribTable** ppattrTable[kClassLevel_Count];
    int32_t iLevelArrayBytes;  // level count x 460
};

struct CharacterClasses {
    CharacterClass** ppClasses;
};

extern const ParseTableRow ParseClassNamedTable[];
extern const ParseTableRow ParseCharacterClass[];
// A file of Class blocks.
extern const ParseTableRow ParseCharacterClasses[];

extern CharacterClasses g_CharacterClasses;  // "defs/classes.def"
extern CharacterClasses g_VillainClasses;    // "defs/villain_classes.def"

// Loads one class file into one set through its binary cache and the shared block of that
// name, with the definition defines; the post-load and final steps below run as the loader's
// callbacks. A failed load leaves the set empty and has reported; false then.
bool load_ClassDefs(const char* path, CharacterClasses* set);

// The post-load step over a freshly loaded set, from the last class to the first: the
// default strength and resistance minimums, the category references (with the "Pool" and
// "Epic" fallbacks), the level count and the per-level arrays from the max tables, which are
// then freed. A set read from a cache that already holds converted arrays keeps them when
// their sizes agree with its level count; a class with neither is reported and has no levels.
bool classes_PostLoad(const ParseTableRow* table, void* set);
// The final step: each class's named-table index, in the shared heap when the set is the
// published copy. A name already indexed keeps its first table and fails the step.
bool classes_IndexNamedTables(const ParseTableRow* table, void* set, bool inSharedMemory);

// The class of that name, searched from the last record to the first without regard to case.
// A miss or a null name reports "Class name not found: <%s>\n" and gives nothing.
const CharacterClass* classes_GetPtrFromName(const CharacterClasses* list, const char* name);
// The named table's value at a level: past the end its last value, below 0 its first, an empty
// table 1. A missing table reports "Unable to find table %s\n" and gives 1.
float class_GetNamedTableValue(const CharacterClass* cls, const char* tableName, int level);
// Whether SpecialRestrictions holds the word, without regard to case.
bool class_MatchesName(const CharacterClass* cls, const char* word);
// Whether an AllowedOrigins entry names the origin (without regard to case); the entry
// "SkillType00" also allows the origin "Science".
bool class_AllowsOrigin(const CharacterClass* cls, const CharacterOrigin* origin);

// A level the server sent, held to the class tables: 0..level count - 1 (0 without levels).
int class_ClampLevel(const CharacterClass* cls, int level);
// The record of a per-level array at a level held to the tables; null when the class has no
// levels or no such array.
const CharacterAttributes* class_LevelRecord(const CharacterClass* cls, ClassLevelArray which,
                                             int level);
