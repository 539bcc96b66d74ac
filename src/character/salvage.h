// Salvage: the crafting components of the salvage inventory, their definitions from
// "defs/Invention/Salvage.salvage", the ids from the salvage id map, the name index, the id
// array and the index by inventory tab.
#pragma once

#include <cstdint>

#include "character/itemdict.h"
#include "file/parsetable.h"

typedef struct StashTableImp* StashTable;

enum SalvageType : int {
    kSalvageType_Base = 0,
    kSalvageType_Invention = 1,
    kSalvageType_Token = 2,
    kSalvageType_Incarnate = 3,
};

enum SalvageFlag : uint32_t {
    kSalvageFlag_NoTrade = 1,
    kSalvageFlag_NoDelete = 2,
    kSalvageFlag_ImmediateUse = 4,
    kSalvageFlag_AutoOpen = 8,
    kSalvageFlag_NoAuction = 16,
};

inline constexpr int kSalvageTabListRoom = 16;

struct Salvage {
    int32_t id;
    const char* pchName;  // letters, digits and underscore only
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchIcon;
    const char* pchDisplayTabName;
    const char* pchDisplayDropMessage;
    int32_t type;
    int32_t rarity;
    int32_t maxInventoryAmount;
    int32_t sellAmount;
    int32_t challengePoints;
    int32_t minReverseEngineerLevel;
    const char** ppchRewardTables;
    const char** ppchOpenRequires;  // a requires expression
    const char* pchDisplayOpenRequiresFailed;
    const char** ppchAuctionRequires;
    const char** ppchWorkshops;  // workshop names
    uint32_t flags;
};

struct TrackedSalvage {
    const char* pchSalvageName;
    const char* pchDisplayName;
};

// Items of one tab, in file order.
struct SalvageTab {
    const char* name;
    const Salvage** items;
};

struct SalvageDict {
    Salvage** ppSalvage;
    ItemDict index;         // name hash and id array
    StashTable haTabs;      // tab name -> SalvageTab
    SalvageTab** ppTabs;    // the groups, in order of first appearance
};

struct TrackedSalvageList {
    TrackedSalvage** ppTracked;
};

extern SalvageDict g_SalvageDefs;

// Gives every item its id from the salvage id map (or the next after its highest), checks the
// names and builds the indexes. False when a name was bad or repeated; every item is still
// indexed.
bool salvage_FinalizeDefs(SalvageDict* dict, bool shared);
// Groups the items by tab. True.
bool salvage_BuildTabIndex(SalvageDict* dict, bool shared);
void salvage_Clear(SalvageDict* dict);
// The loaded item of a name, or null ("S_EnhancementConverter" is found this way).
const Salvage* salvage_IsEnhancementBooster(const char* name);
const Salvage* salvage_GetById(int id);
const SalvageTab* salvage_GetTab(const char* name);
// The rarity's name for 0..6 ("<invalid rarity>" otherwise; 6 has none and gives null).
const char* salvage_RarityName(int rarity);
bool salvage_RarityValid(int value);
bool salvage_ValueBelow8(int value);
const ParseTableRow* salvage_ParseTable();
const ParseTableRow* salvage_TrackedParseTable();
const char* sgBaseEntryPermissionName(int value);
