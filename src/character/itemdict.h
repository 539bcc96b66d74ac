// Item dictionaries and id maps: the ids inventory items travel by, kept stable across releases
// by the id map files beside the definitions; a dictionary's name hash and id-indexed array;
// the inventory types' names.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

typedef struct StashTableImp* StashTable;

enum InventoryType : int {
    kInventoryType_Salvage = 0,
    kInventoryType_Concept = 1,
    kInventoryType_Recipe = 2,
    kInventoryType_BaseDetail = 3,
    kInventoryType_StoredSalvage = 4,
    kInventoryType_Count = 5,
};

// One line of an id map: "AttribFileItem <Id> <Name>".
struct DbIdMapEntry {
    int32_t id;
    const char* name;
};

struct DbIdMap {
    DbIdMapEntry** ppItems;
    StashTable haNameToId;  // name -> id
    StashTable haIdToName;  // id -> name
    int32_t highestId;      // of the entries with an id above 0
};

// Every item definition begins with its id and its name.
struct ItemDefHeader {
    int32_t id;
    const char* name;
};

struct ItemDict {
    ItemDefHeader** ppDefs;  // the definitions, in list order (not owned here)
    StashTable haByName;     // name -> definition
    ItemDefHeader** ppById;  // indexed by id; slot 0 and ids never given stay empty
};

extern const ParseTableRow ParseDbIdMapEntry[];
// A map file: AttribFileItem lines.
extern const ParseTableRow ParseDbIdMap[];

// The five maps, by inventory type.
extern DbIdMap g_DbIdMaps[kInventoryType_Count];
// The dictionaries whose id arrays serve the inventory types (filled by their owners).
extern ItemDict g_SalvageDict;
extern ItemDict g_ConceptDict;
extern ItemDict g_RecipeDict;
extern ItemDict g_BaseDetailDict;

// A folder (below the game folder, as data paths are) holding developer copies of the id maps
// ("<root>/dbidmaps/%s.dbidmap"), looked in
// when the map is missing under "defs/dbidmaps/"; unset (null) by default. Copied.
void dbidmaps_SetDeveloperRoot(const char* root);
const char* dbidmaps_DeveloperRoot();

// Loads one map file into a record and builds its hashes; true when some id was above 0. A
// missing file is reported once per path and leaves the map empty.
bool dbidmap_Load(DbIdMap* map, const char* path, bool shared);
// The five maps, in type order, from "defs/dbidmaps/<short name>.dbidmap" (or the developer
// root's copy); true when every map had an id.
bool dbidmaps_LoadAll(bool shared);
// Builds the hashes of a map that was read (entries with an id above 0) and its highest id.
bool dbidmap_BuildHashes(DbIdMap* map, bool shared);
void dbidmap_Clear(DbIdMap* map);
DbIdMap* dbidmap_Get(int type);
// The id the map records for a name; 0 when none.
int dbidmap_IdOf(const DbIdMap* map, const char* name);

// Gives every definition its id (mapped, or the next after the map's highest, in list order;
// a repeated name keeps none and takes no slot) and builds the name hash and id array. The
// shared form copies the array into the shared heap.
bool itemDict_BuildIndex(ItemDict* dict, const DbIdMap* map, bool shared);
void itemDict_Clear(ItemDict* dict);
// The definition of a name; null when none.
ItemDefHeader* itemDict_Find(const ItemDict* dict, const char* name);
// The id array serving an inventory type; null for other types.
ItemDefHeader* const* itemDict_IdArray(int type);

const char* inventoryType_ShortName(int type);
const char* inventoryType_EnumName(int type);
bool inventoryType_IsValid(int type);
