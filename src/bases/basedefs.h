// The rules data of supergroup bases: the items that can be placed (details), their categories,
// the kinds of rooms, the room shapes and the plots, loaded once at start-up from "defs/v_bases"
// (text files, or their bin caches), checked and cross-linked, then read-only.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Entity;
struct EvalContext;
typedef struct StashTableImp* StashTable;

enum DetailSurface : int {
    kSurfaceDerive = -1,
    kSurfaceFloor = 0,
    kSurfaceWall = 1,
    kSurfaceCeiling = 2,
};

enum DetailFunction : int {
    kDetailFunc_None = 0,
    kDetailFunc_Workshop,
    kDetailFunc_Teleporter,
    kDetailFunc_Turret,
    kDetailFunc_Field,
    kDetailFunc_Anchor,
    kDetailFunc_Battery,
    kDetailFunc_Trap,
    kDetailFunc_RaidTeleporter,
    kDetailFunc_ItemOfPower,
    kDetailFunc_ItemOfPowerMount,
    kDetailFunc_Medivac,
    kDetailFunc_Contact,
    kDetailFunc_Store,
    kDetailFunc_StorageSalvage,
    kDetailFunc_StorageInspiration,
    kDetailFunc_StorageEnhancement,
    kDetailFunc_AuxSpot,
    kDetailFunc_AuxApplyPower,
    kDetailFunc_AuxGrantPower,
    kDetailFunc_TPBeacon,
    kDetailFunc_AuxBoostEnergy,
    kDetailFunc_AuxBoostControl,
    kDetailFunc_MedivacImprover,
    kDetailFunc_AuxWorkshopRepair,
    kDetailFunc_AuxContact,
    kDetailFunc_Count,
};
// Functions above this one are the auxiliary functions.
inline constexpr int kDetailFuncLastMain = kDetailFunc_StorageEnhancement;

struct DetailCategory;
struct RoomCategory;

// One placeable item kind. Starts with the item dictionary's header (id, name).
struct Detail {
    int32_t id;            // its number in the detail dictionary
    char* pchName;
    char* pchDisplayName;
    char* pchDisplayHelp;
    char* pchDisplayShortHelp;
    char* pchCategory;
    char* pchDisplayTabName;
    char* pchGroupName;
    char* pchGroupNameUnpowered;
    char* pchGroupNameDestroyed;
    char* pchGroupNameMount;
    char* pchGroupNameUnpoweredMount;
    char* pchGroupNameBaseEdit;
    int32_t eSurface;      // DetailSurface; -1 until prepared
    int32_t iReplacer;
    uint8_t bHasVolumeTrigger;
    uint8_t bMounted;
    uint8_t bCannotDelete;
    uint8_t bWarnDelete;
    uint8_t bDoNotBlock;
    uint8_t bAnimatedEnt;
    uint8_t bAccessPermissions;
    uint8_t bMustBeReachable;
    uint8_t bObsolete;
    char** ppchRequires;
    int32_t iCostPrestige, iCostInfluence, iUpkeepPrestige, iUpkeepInfluence;
    int32_t iEnergyConsume, iEnergyProduce, iControlConsume, iControlProduce;
    int32_t iLifetime;
    float fRepairChance;
    char* pchEntityDef;
    int32_t iLevel;
    char* pchBehavior;
    char* pchDecayTo;
    int32_t iDecayedLife;
    char** ppchAuxAllowed;
    int32_t iMaxAuxAllowed;
    int32_t eFunction;     // DetailFunction
    char** ppchFunctionParams;
    char* pchPower;
    char* pchDisplayFloatDestroyed;
    char* pchDisplayFloatUnpowered;
    char* pchDisplayFloatUncontrolled;
    // Run-time.
    int32_t index;          // position in the loaded list
    uint8_t flaggedFunction;  // ItemOfPower, Medivac and TPBeacon
};

struct DetailCategory {
    char* pchName;
    char* pchDisplayName;
    char* pchDisplayHelp;
    char* pchDisplayShortHelp;
    int32_t iEnergyPriority;
    int32_t iControlPriority;
    const Detail** ppDetails;  // run-time: the details of this category, in list order
};

struct RoomCategory {
    char* pchName;
    char* pchDisplayName;
    char* pchDisplayHelp;
    char* pchDisplayShortHelp;
};

struct DetailAllowed {
    char* pchCategory;
    int32_t iLimit;                   // 0: no limit
    const DetailCategory* pCat;       // run-time
};

struct RoomTemplate {
    char* pchName;
    char* pchDisplayName;
    char* pchDisplayHelp;
    char* pchDisplayShortHelp;
    int32_t iLength;
    int32_t iWidth;
    uint8_t bAllowTeleport;
    int32_t iCostPrestige, iCostInfluence, iUpkeepPrestige, iUpkeepInfluence;
    char* pchRoomCat;
    DetailAllowed** ppDetailAllowed;
    char** ppchRequires;
    const RoomCategory* pRoomCat;     // run-time
};

struct Plot {
    char* pchName;
    char* pchDisplayName;
    char* pchDisplayHelp;
    char* pchDisplayShortHelp;
    char* pchDisplayTabName;
    char* pchGroupName;
    int32_t iLength;
    int32_t iWidth;
    int32_t iMaxRaidParty;
    int32_t iCostPrestige, iCostInfluence, iUpkeepPrestige, iUpkeepInfluence;
    DetailAllowed** ppDetailAllowed;
    char** ppchRequires;
};

// The loaded sets (roots of their parse tables).
struct DetailDict {
    Detail** ppDetails;
    StashTable haByTab;   // run-time: tab name -> const Detail** (EArray) of that tab
};
struct DetailCategoryDict { DetailCategory** ppCats; };
struct RoomCategoryDict { RoomCategory** ppCats; };
struct RoomTemplateDict { RoomTemplate** ppRooms; };
struct PlotDict { Plot** ppPlots; };

extern const ParseTableRow ParseDetail[];
extern const ParseTableRow ParseDetailDict[];
extern const ParseTableRow ParseDetailCategoryDict[];
extern const ParseTableRow ParseRoomCategoryDict[];
extern const ParseTableRow ParseRoomTemplateDict[];
extern const ParseTableRow ParsePlotDict[];

extern DetailDict g_DetailDict;
extern DetailCategoryDict g_DetailCategoryDict;
extern RoomCategoryDict g_RoomCategoryDict;
extern RoomTemplateDict g_RoomTemplateDict;
extern PlotDict g_PlotDict;

inline constexpr char kBaseDefsFolder[] = "defs/v_bases";
inline constexpr char kBaseUpkeepFile[] = "defs/v_bases/baseupkeep.def";

// Loads the six sets (details, detail categories, room categories, room templates, plots,
// upkeep) in that order. From their bin caches, as the client runs; fromText reads the text
// files instead (the details are then prepared before anything else sees them). Sets hold
// pointers, so they load privately: no shared-memory copy is published or attached. True when
// every set loaded.
bool baseLoadDefs(bool fromText = false);
// Empties every set and the indexes built on them.
void baseDefsClear();

// The steps that run on a set after its load, for the loader and for tests of loaded text.
bool baseDetailsPrepare(const ParseTableRow* table, void* root);
bool baseDetailsIndex(const ParseTableRow* table, void* root, bool inSharedMemory);
bool baseDetailCategoriesLink(const ParseTableRow* table, void* root);
bool baseRoomTemplatesResolve(const ParseTableRow* table, void* root);
bool basePlotsCheck(const ParseTableRow* table, void* root);

// The first of a list of definitions (each starting with its name) whose name equals name
// without regard to case; none for an empty name.
const void* baseDefFindByName(const void* const* list, const char* name);
const DetailCategory* detailCategoryFind(const char* name);
const RoomCategory* roomCategoryFind(const char* name);   // searched from the last
const Detail* detailFind(const char* name);
const RoomTemplate* roomTemplateFind(const char* name);
const Plot* plotFind(const char* name);
// The details whose tab is that name (an EArray), or none.
const Detail* const* detailsForTab(const char* tabName);
// GroupName, or "GroupName,GroupNameMount" for a mounted detail with a mount group (in a buffer
// reused by the next call); none without a detail.
const char* detailGroupNames(const Detail* detail);
const char* detailFunctionName(int value);
bool detailIsPillar(const Detail* detail);
bool detailIsPit(const Detail* detail);
int detailSurface(const Detail* detail);

// True when the requires words pass for the entity (bound as "Entity", its supergroup as
// "Supergroup"); false without words or without an entity.
bool baseEvalRequires(Entity* e, const char* const* words);
bool detailRequiresOk(const Detail* detail, Entity* e);        // false without Requires
bool roomTemplateRequiresOk(const RoomTemplate* t, Entity* e); // true without Requires
bool plotRequiresOk(const Plot* plot, Entity* e);              // true without Requires
