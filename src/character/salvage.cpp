// The salvage records, their tables, ids and indexes.
#include "character/salvage.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "core/earray.h"
#include "core/staticdefine.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// Describes the salvage definition text to the parser and turns the parsed list into lookups by
// name, id and inventory tab. The tables fill ppSalvage; salvage_FinalizeDefs must run after that,
// since it assigns the ids, builds the name hash and id array and has salvage_BuildTabIndex group
// the items. Hash, array and groups point at the records in ppSalvage and do not own them, so they
// hold good only while that list stands unchanged. The lookup functions read g_SalvageDefs, while
// finalizing and clearing work on the dictionary passed in and keep g_SalvageDict in step with it.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringList = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

const StaticDefine kTypes[] = {
    staticDefineIntRows(),        staticDefineInt("Base", 0),      staticDefineInt("Invention", 1),
    staticDefineInt("Token", 2),  staticDefineInt("Incarnate", 3), staticDefineEnd(),
};

// The rows work in both directions: the parser turns a word into its number, and
// salvage_RarityName looks the number up to get the word back.
const StaticDefine kRarities[] = {
    staticDefineIntRows(),          staticDefineInt("Ubiquitous", 0), staticDefineInt("Common", 1),
    staticDefineInt("Uncommon", 2), staticDefineInt("Rare", 3),       staticDefineInt("VeryRare", 4),
    staticDefineInt("Unique", 5),   staticDefineEnd(),
};

// Each row stands for a single bit, so a record flagged NoTrade and AutoOpen holds 1 | 8 = 9.
const StaticDefine kFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("NoTrade", kSalvageFlag_NoTrade),
    staticDefineInt("NoDelete", kSalvageFlag_NoDelete),
    staticDefineInt("ImmediateUse", kSalvageFlag_ImmediateUse),
    staticDefineInt("AutoOpen", kSalvageFlag_AutoOpen),
    staticDefineInt("NoAuction", kSalvageFlag_NoAuction),
    staticDefineEnd(),
};

// The id has no row because the text does not supply it; salvage_FinalizeDefs sets it after
// parsing. A new field needs a row with its own offsetof before the text can set it.
const ParseTableRow kSalvage[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(Salvage, pchName), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(Salvage, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(Salvage, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(Salvage, pchDisplayShortHelp), 0, nullptr, 0},
    {"Icon", kString, offsetof(Salvage, pchIcon), 0, nullptr, 0},
    {"DisplayTabName", kString, offsetof(Salvage, pchDisplayTabName), 0, nullptr, 0},
    {"DisplayDropMessage", kString, offsetof(Salvage, pchDisplayDropMessage), 0, nullptr, 0},
    {"Type", TOK_INT, offsetof(Salvage, type), 0, kTypes, 0},
    {"Rarity", TOK_INT, offsetof(Salvage, rarity), 0, kRarities, 0},
    {"MaxInventoryAmount", TOK_INT, offsetof(Salvage, maxInventoryAmount), 0, nullptr, 0},
    {"SellAmount", TOK_INT, offsetof(Salvage, sellAmount), 0, nullptr, 0},
    {"ChallengePoints", TOK_INT, offsetof(Salvage, challengePoints), 0, nullptr, 0},
    {"MinReverseEngineerLevel", TOK_INT, offsetof(Salvage, minReverseEngineerLevel), 0, nullptr, 0},
    {"RewardTableName", kStringList, offsetof(Salvage, ppchRewardTables), 0, nullptr, 0},
    {"OpenRequires", kStringList, offsetof(Salvage, ppchOpenRequires), 0, nullptr, 0},
    {"DisplayOpenRequiresFailed", kString, offsetof(Salvage, pchDisplayOpenRequiresFailed), 0,
     nullptr, 0},
    {"AuctionRequires", kStringList, offsetof(Salvage, ppchAuctionRequires), 0, nullptr, 0},
    {"Workshop", kStringList, offsetof(Salvage, ppchWorkshops), 0, nullptr, 0},
    {"Flags", TOK_FLAGS, offsetof(Salvage, flags), 0, kFlags, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Only ppSalvage is described, so StructClearFields with this table does not reach the index or
// the tab groups; salvage_Clear releases those itself.
const ParseTableRow kSalvageList[] = {
    {"Salvage", kStructList, offsetof(SalvageDict, ppSalvage), sizeof(Salvage), kSalvage, 0},
    {},
};

const ParseTableRow kTracked[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"SalvageName", kString, offsetof(TrackedSalvage, pchSalvageName), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(TrackedSalvage, pchDisplayName), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kTrackedList[] = {
    {"TrackedSalvage", kStructList, offsetof(TrackedSalvageList, ppTracked),
     sizeof(TrackedSalvage), kTracked, 0},
    {},
};

bool nameIsClean(const char* name) {
    for (const char* p = name + std::strlen(name); p-- != name;) {
        // isalnum is defined only for unsigned char values and EOF, so a char that may be negative
        // has to be converted first.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (!std::isalnum(c) && c != '_') return false;
    }
    return true;
}

// Frees the groups and their item arrays but not the items, which belong to ppSalvage. haTabs is
// set to null because salvage_GetTab tests it before a lookup.
void clearTabs(SalvageDict* dict) {
    stashTableDestroy(dict->haTabs);
    dict->haTabs = nullptr;
    for (int i = 0; i < eaSize(&dict->ppTabs); ++i) {
        eaDestroy(&dict->ppTabs[i]->items);
        delete dict->ppTabs[i];
    }
    eaDestroy(&dict->ppTabs);
}

}  // namespace

SalvageDict g_SalvageDefs;

// Drops the earlier groups first, so a second run on the same dictionary does not list items
// twice.
bool salvage_BuildTabIndex(SalvageDict* dict, bool shared) {
    if (!dict) return false;
    clearTabs(dict);
    // The groups stay private: the tab index is rebuilt by every client from the list.
    (void)shared;
    dict->haTabs = stashTableCreateWithStringKeys(16, 0, __FILE__, __LINE__);
    for (int i = 0; i < eaSize(&dict->ppSalvage); ++i) {
        const Salvage* item = dict->ppSalvage[i];
        if (!item) continue;
        // Items with no tab name share one fallback key, so the hash is not given a null key.
        const char* tab = item->pchDisplayTabName ? item->pchDisplayTabName : "";
        SalvageTab* group = nullptr;
        if (!stashFindPointer(dict->haTabs, tab, &group)) {
            group = new SalvageTab{tab, nullptr};
            eaCreateWithCapacity(&group->items, kSalvageTabListRoom);
            eaPush(&dict->ppTabs, group);
            stashAddPointer(dict->haTabs, tab, group, false);
        }
        eaPush(&group->items, item);
    }
    return true;
}

bool salvage_FinalizeDefs(SalvageDict* dict, bool shared) {
    if (!dict) return false;
    bool ok = true;
    const DbIdMap* map = dbidmap_Get(kInventoryType_Salvage);
    // Items missing from the map are numbered from just above its highest id, which keeps them
    // clear of the mapped ones. With a highest id of 40, the first two such items get 41 and 42,
    // and the id array then has 43 entries, 0 to 42.
    int next = (map ? map->highestId : 0) + 1;
    itemDict_Clear(&dict->index);
    const int n = eaSize(&dict->ppSalvage);
    // Room for half as many entries again as there are items: 10 items ask for (10 * 3 + 1) / 2 =
    // 15.
    dict->index.haByName = stashTableCreate((n * 3 + 1) / 2, shared ? kStashCreateSharedMemory : 0,
                                            kStashKeyString, 0, __FILE__, __LINE__);
    for (int i = 0; i < n; ++i) {
        Salvage* item = dict->ppSalvage[i];
        if (!item || !item->pchName) continue;
        if (!nameIsClean(item->pchName)) {
            errorTrackCallSite(__FILE__, __LINE__);
            errorPrintf("bad salvage name \"%s\", only alphanumerics and underscore are allowed",
                        item->pchName);
            ok = false;
        }
        const int mapped = dbidmap_IdOf(map, item->pchName);
        item->id = mapped > 0 ? mapped : next++;
        if (!stashAddPointer(dict->index.haByName, item->pchName, item, false)) {
            errorTrackCallSite(__FILE__, __LINE__);
            errorPrintf("duplicate salvage name %s", item->pchName);
            ok = false;
        }
    }
    if (!salvage_BuildTabIndex(dict, shared)) ok = false;
    eaCreateWithCapacity(&dict->index.ppById, next > 1 ? next : 1);
    // next is final only after the loop above, so the array is sized here and filled in a second
    // pass. With neither a map nor items next is 1, which leaves just entry 0.
    eaSetSize(&dict->index.ppById, next > 1 ? next : 1);
    for (int i = 0; i < n; ++i) {
        Salvage* item = dict->ppSalvage[i];
        // A repeated name took an id of its own: the array holds the last item at each id.
        if (item && item->id > 0 && item->id < eaSize(&dict->index.ppById))
            dict->index.ppById[item->id] = reinterpret_cast<ItemDefHeader*>(item);
    }
    dict->index.ppDefs = nullptr;
    // g_SalvageDict receives the same hash and array, not copies, so it must be reset whenever
    // this index is freed.
    g_SalvageDict.haByName = dict->index.haByName;
    g_SalvageDict.ppById = dict->index.ppById;
    return ok;
}

void salvage_Clear(SalvageDict* dict) {
    if (!dict) return;
    // Compared before the index is cleared, while ppById still holds the pointer that
    // salvage_FinalizeDefs shared. Clearing some other dictionary leaves g_SalvageDict alone.
    if (g_SalvageDict.ppById == dict->index.ppById) g_SalvageDict = ItemDict{};
    itemDict_Clear(&dict->index);
    clearTabs(dict);
    StructClearFields(kSalvageList, dict);
    *dict = SalvageDict{};
}

// Returns the definition found under the name and tests nothing about its kind, so a non-null
// result means only that the name exists.
const Salvage* salvage_IsEnhancementBooster(const char* name) {
    return reinterpret_cast<const Salvage*>(itemDict_Find(&g_SalvageDefs.index, name));
}

const Salvage* salvage_GetById(int id) {
    ItemDefHeader** byId = g_SalvageDefs.index.ppById;
    // Id 0 passes the range check but yields no item, because salvage_FinalizeDefs stores only ids
    // above 0.
    return id >= 0 && id < eaSize(&byId) ? reinterpret_cast<const Salvage*>(byId[id]) : nullptr;
}

const SalvageTab* salvage_GetTab(const char* name) {
    SalvageTab* tab = nullptr;
    return g_SalvageDefs.haTabs && name && stashFindPointer(g_SalvageDefs.haTabs, name, &tab) ? tab
                                                                                               : nullptr;
}

const char* salvage_RarityName(int rarity) {
    if (rarity < 0 || rarity > 6) return "<invalid rarity>";
    return StaticDefineIntRevLookup(kRarities, rarity);
}

bool salvage_RarityValid(int value) {
    return value < 6;
}

bool salvage_ValueBelow8(int value) {
    return value < 8;
}

const ParseTableRow* salvage_ParseTable() {
    return kSalvageList;
}

const ParseTableRow* salvage_TrackedParseTable() {
    return kTrackedList;
}

// Values outside 0 to 2 give null, so a caller must check before using the result as text.
const char* sgBaseEntryPermissionName(int value) {
    switch (value) {
    case 0:
        return "SgBaseEntryPermissionNone";
    case 1:
        return "SgBaseEntryPermissionCoalition";
    case 2:
        return "SgBaseEntryPermissionLeaderTeammates";
    default:
        return nullptr;
    }
}
