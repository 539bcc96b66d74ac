// Id maps, item dictionary indexes and the inventory types' names.
#include "character/itemdict.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "core/sharedheap.h"
#include "core/stashtable.h"
#include "file/file.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr char kMapFolder[] = "defs/dbidmaps/";
constexpr char kMapEnding[] = ".dbidmap";

// Indexed by InventoryType, so the order must follow the enum. The names also form the map files'
// names, as in "defs/dbidmaps/InvSalvage.dbidmap".
constexpr const char* kShortNames[kInventoryType_Count] = {
    "InvSalvage", "InvConcept", "InvRecipe", "InvBaseDetail", "InvStoredSalvage"};
constexpr const char* kEnumNames[kInventoryType_Count] = {
    "kInventoryType_Salvage", "kInventoryType_Concept", "kInventoryType_Recipe",
    "kInventoryType_BaseDetail", "kInventoryType_StoredSalvage"};

std::string g_developerRoot;

// One and a half times n, rounded up, so a table starts with slots to spare: 5 entries give 8.
int indexSize(int n) {
    return (n * 3 + 1) / 2;
}

uint32_t sharedFlag(bool shared) {
    return shared ? kStashCreateSharedMemory : 0;
}

// Fits the shared heap to the allocator eaCompress takes; the context is unused.
// itemDict_BuildIndex holds the heap's lock around it.
void* sharedAllocate(void*, size_t bytes) {
    return sharedHeapMalloc(bytes);
}

// A copy made into caller memory (the shared heap) is neither grown nor freed here.
bool inCallerMemory(ItemDefHeader** array) {
    // The flag lies in the array's header, so null must be ruled out first.
    return array && eaHeaderOf(array)->flags & kEArrayCompressed;
}

// The pointer is cleared in both cases; a shared copy itself stays where it is.
void dropArray(ItemDefHeader*** array) {
    if (!inCallerMemory(*array)) eaDestroy(array);
    *array = nullptr;
}

// A path reported as missing once is not reported again.
bool reportMissingOnce(const std::string& path) {
    static StashTable s_reported;
    // Keys are copied because the paths are the callers' temporary strings, while this table lives
    // on between calls.
    if (!s_reported) s_reported = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
    // Adding without overwriting succeeds only the first time, and that is the answer.
    return stashAddInt(s_reported, path.c_str(), 1, false);
}

}  // namespace

const ParseTableRow ParseDbIdMapEntry[] = {
    {"Id", TOK_INT | STRUCTPARAM, offsetof(DbIdMapEntry, id), 0, nullptr, 0},
    {"Name", kString | STRUCTPARAM, offsetof(DbIdMapEntry, name), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The rows with an empty name have no keyword in the file; dbidmap_BuildHashes fills those fields
// after the read.
const ParseTableRow ParseDbIdMap[] = {
    {"AttribFileItem", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(DbIdMap, ppItems),
     sizeof(DbIdMapEntry), ParseDbIdMapEntry, 0},
    {"", TOK_STASHTABLE_X, offsetof(DbIdMap, haNameToId), 0, nullptr, 0},
    {"", TOK_STASHTABLE_X, offsetof(DbIdMap, haIdToName), 0, nullptr, 0},
    {"", TOK_INT, offsetof(DbIdMap, highestId), 0, nullptr, 0},
    {},
};

DbIdMap g_DbIdMaps[kInventoryType_Count];
ItemDict g_SalvageDict;
ItemDict g_ConceptDict;
ItemDict g_RecipeDict;
ItemDict g_BaseDetailDict;

void dbidmaps_SetDeveloperRoot(const char* root) {
    g_developerRoot = root ? root : "";
}

const char* dbidmaps_DeveloperRoot() {
    // The pointer is good only until the root is set again.
    return g_developerRoot.empty() ? nullptr : g_developerRoot.c_str();
}

// May be run again on the same map: the old tables go first. The new ones don't copy their keys,
// so the entries and their names must outlive them.
bool dbidmap_BuildHashes(DbIdMap* map, bool shared) {
    if (!map) return false;
    stashTableDestroy(map->haNameToId);
    stashTableDestroy(map->haIdToName);
    const int n = eaSize(&map->ppItems);
    map->haNameToId = stashTableCreate(indexSize(n), sharedFlag(shared), kStashKeyString, 0, __FILE__, __LINE__);
    map->haIdToName = stashTableCreate(indexSize(n), sharedFlag(shared), kStashKeyInt, 4, __FILE__, __LINE__);
    map->highestId = 0;
    for (int i = 0; i < n; ++i) {
        const DbIdMapEntry* entry = map->ppItems[i];
        if (!entry || entry->id <= 0 || !entry->name) continue;
        // Nothing is overwritten: the first entry of a repeated name or id stands.
        stashAddInt(map->haNameToId, entry->name, entry->id, false);
        stashIntAddPointer(map->haIdToName, entry->id, const_cast<char*>(entry->name), false);
        // Counts repeated entries too, so ids handed out above it can't meet any id in the file.
        map->highestId = std::max(map->highestId, entry->id);
    }
    return map->highestId > 0;
}

void dbidmap_Clear(DbIdMap* map) {
    if (!map) return;
    // The tables go before the entries whose names they point to, and their pointers are nulled
    // before the fields are cleared, so no destroyed table is reached through the parse table.
    stashTableDestroy(map->haNameToId);
    stashTableDestroy(map->haIdToName);
    map->haNameToId = map->haIdToName = nullptr;
    StructClearFields(ParseDbIdMap, map);
    *map = DbIdMap{};
}

bool dbidmap_Load(DbIdMap* map, const char* path, bool shared) {
    if (!map || !path) return false;
    // Clearing comes first, so a failed load leaves an empty map and not the earlier one.
    dbidmap_Clear(map);
    if (!fileExists(path)) {
        // Numbering from 1 without the map would give every item an id the server does not
        // use: worth one report per map.
        if (reportMissingOnce(path))
            Errorf("Id map %s is missing: its items are numbered from 1 and will not match the "
                   "server's\n",
                   path);
        return false;
    }
    ParserLoadFiles(nullptr, path, nullptr, PARSER_NOVARIANTS, ParseDbIdMap, map, nullptr, nullptr,
                    nullptr);
    return dbidmap_BuildHashes(map, shared);
}

bool dbidmaps_LoadAll(bool shared) {
    bool ok = true;
    for (int type = 0; type < kInventoryType_Count; ++type) {
        std::string path = std::string(kMapFolder) + kShortNames[type] + kMapEnding;
        // The developer copy is tried only when the game folder has none and a root is set; if
        // that is missing too, its path is the one reported.
        if (!fileExists(path.c_str()) && dbidmaps_DeveloperRoot())
            path = g_developerRoot + "/dbidmaps/" + kShortNames[type] + kMapEnding;
        // One failed map doesn't stop the others.
        if (!dbidmap_Load(&g_DbIdMaps[type], path.c_str(), shared)) ok = false;
    }
    return ok;
}

DbIdMap* dbidmap_Get(int type) {
    return inventoryType_IsValid(type) ? &g_DbIdMaps[type] : nullptr;
}

int dbidmap_IdOf(const DbIdMap* map, const char* name) {
    int id = 0;
    // 0 can stand for none because entries with an id of 0 or less never enter the hash.
    return map && map->haNameToId && name && stashFindInt(map->haNameToId, name, &id) ? id : 0;
}

// The map must be loaded before this runs. With a null or empty map, every definition is numbered
// from 1.
bool itemDict_BuildIndex(ItemDict* dict, const DbIdMap* map, bool shared) {
    if (!dict) return false;
    stashTableDestroy(dict->haByName);
    dropArray(&dict->ppById);
    const int n = eaSize(&dict->ppDefs);
    dict->haByName = stashTableCreate(indexSize(n), sharedFlag(shared), kStashKeyString, 0, __FILE__, __LINE__);
    const int highest = map ? map->highestId : 0;
    // With a highest mapped id of 40, definitions the map doesn't name get 41, 42 and so on, in
    // list order.
    int next = highest + 1;
    ItemDefHeader** byId = nullptr;
    eaCreateWithCapacity(&byId, std::max(1, highest));
    for (int i = 0; i < n; ++i) {
        ItemDefHeader* def = dict->ppDefs[i];
        if (!def || !def->name) continue;
        // Skipped before an id is given, so a repeated name uses up no number.
        if (!stashAddPointer(dict->haByName, def->name, def, false)) continue;  // first wins
        const int mapped = dbidmap_IdOf(map, def->name);
        def->id = mapped > 0 ? mapped : next++;
        // The array is indexed by id itself, so it needs id + 1 slots: id 7 needs 8.
        if (eaSize(&byId) <= def->id) eaSetSize(&byId, def->id + 1);
        byId[def->id] = def;
    }
    if (!shared || !sharedHeapIsEnabled()) {
        dict->ppById = byId;
        return true;
    }
    // The shared copy must not be grown or freed; the compressed flag says so.
    sharedHeapLock("itemDict_BuildIndex", __FILE__, __LINE__);
    // Copies the pointer array only; the definitions stay where they are.
    eaCompress(&dict->ppById, &byId, sharedAllocate, nullptr);
    sharedHeapUnlock();
    // The private array is freed only once the shared copy exists.
    if (dict->ppById) eaDestroy(&byId);
    else dict->ppById = byId;  // the heap had no room: the private array serves
    return true;
}

// The definitions are not owned here, so they stay, along with the ids written into them.
void itemDict_Clear(ItemDict* dict) {
    if (!dict) return;
    stashTableDestroy(dict->haByName);
    dict->haByName = nullptr;
    dropArray(&dict->ppById);
}

ItemDefHeader* itemDict_Find(const ItemDict* dict, const char* name) {
    ItemDefHeader* def = nullptr;
    return dict && dict->haByName && name && stashFindPointer(dict->haByName, name, &def) ? def : nullptr;
}

ItemDefHeader* const* itemDict_IdArray(int type) {
    switch (type) {
    case kInventoryType_Salvage:
    // Stored salvage is the same salvage in another list, so both types share one set of ids.
    case kInventoryType_StoredSalvage:
        return g_SalvageDict.ppById;
    case kInventoryType_Concept:
        return g_ConceptDict.ppById;
    case kInventoryType_Recipe:
        return g_RecipeDict.ppById;
    case kInventoryType_BaseDetail:
        return g_BaseDetailDict.ppById;
    default:
        return nullptr;
    }
}

const char* inventoryType_ShortName(int type) {
    return inventoryType_IsValid(type) ? kShortNames[type] : nullptr;
}

const char* inventoryType_EnumName(int type) {
    return inventoryType_IsValid(type) ? kEnumNames[type] : nullptr;
}

// The bounds test that guards each array indexed by type; negative values fail as well.
bool inventoryType_IsValid(int type) {
    return type >= 0 && type < kInventoryType_Count;
}
