// Base definitions: parse tables, loading with their post-load steps, lookups and requires.
#include "bases/basedefs.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "bases/baseupkeep.h"
#include "character/chareval.h"
#include "character/itemdict.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/staticdefine.h"
#include "entity/entity.h"
#include "system/error.h"
#include "textparser/eval.h"
#include "textparser/parserlink.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

// Reads the base-building definitions into five global sets, cross-links them by name and answers
// lookups and requires checks on them. baseLoadDefs empties everything and then loads the sets in
// a fixed order, because the post-load step of a later set looks up names in earlier ones. Details
// are prepared first (surface and group names filled in) and then indexed by tab and for the item
// dictionary. The indexes, category lists and link targets point into the loaded records without
// owning them, so baseDefsClear drops the indexes, lists and link caches before it frees the
// records. The requires checks share one evaluation context, created on first use.
DetailDict g_DetailDict;
DetailCategoryDict g_DetailCategoryDict;
RoomCategoryDict g_RoomCategoryDict;
RoomTemplateDict g_RoomTemplateDict;
PlotDict g_PlotDict;

namespace {

// These flag sets must agree with the C++ field they describe: a char*, an EArray of char*, and an
// EArray of struct pointers. A kStructList row also carries the element's size in its param column
// and the element's own table in its sub-table column.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringArray = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// Derive has no name here, so text can't ask for it by word. A detail that leaves Surface out
// keeps the row's default of kSurfaceDerive, and baseDetailsPrepare replaces it.
constexpr StaticDefine kSurfaceNames[] = {
    staticDefineIntRows(),        staticDefineInt("Floor", kSurfaceFloor),
    staticDefineInt("Wall", kSurfaceWall), staticDefineInt("Ceiling", kSurfaceCeiling),
    staticDefineEnd(),
};

// Indexed directly by DetailFunction, so the order must follow the enum: Medivac is 11 there and
// is entry 11 here. The array is sized by kDetailFunc_Count, so an enum value added without a name
// leaves a null entry at the end, which detailFunctionName would return.
constexpr const char* kFunctionNames[kDetailFunc_Count] = {
    "None",           "Workshop",          "Teleporter",         "Turret",           "Field",
    "Anchor",         "Battery",           "Trap",               "RaidTeleporter",   "ItemOfPower",
    "ItemOfPowerMount", "Medivac",         "Contact",            "Store",            "StorageSalvage",
    "StorageInspiration", "StorageEnhancement", "AuxSpot",       "AuxApplyPower",    "AuxGrantPower",
    "TPBeacon",       "AuxBoostEnergy",    "AuxBoostControl",    "MedivacImprover",  "AuxWorkshopRepair",
    "AuxContact",
};

// The numbers are written out by hand and must stay equal to the DetailFunction values and to the
// positions in kFunctionNames. A mismatch would load a detail with a different function from the
// one its text names.
constexpr StaticDefine kFunctionDefines[] = {
    staticDefineIntRows(),
    staticDefineInt("None", 0), staticDefineInt("Workshop", 1), staticDefineInt("Teleporter", 2),
    staticDefineInt("Turret", 3), staticDefineInt("Field", 4), staticDefineInt("Anchor", 5),
    staticDefineInt("Battery", 6), staticDefineInt("Trap", 7), staticDefineInt("RaidTeleporter", 8),
    staticDefineInt("ItemOfPower", 9), staticDefineInt("ItemOfPowerMount", 10),
    staticDefineInt("Medivac", 11), staticDefineInt("Contact", 12), staticDefineInt("Store", 13),
    staticDefineInt("StorageSalvage", 14), staticDefineInt("StorageInspiration", 15),
    staticDefineInt("StorageEnhancement", 16), staticDefineInt("AuxSpot", 17),
    staticDefineInt("AuxApplyPower", 18), staticDefineInt("AuxGrantPower", 19),
    staticDefineInt("TPBeacon", 20), staticDefineInt("AuxBoostEnergy", 21),
    staticDefineInt("AuxBoostControl", 22), staticDefineInt("MedivacImprover", 23),
    staticDefineInt("AuxWorkshopRepair", 24), staticDefineInt("AuxContact", 25),
    staticDefineEnd(),
};

// Takes the offset from the field itself, so reordering Detail doesn't break the table. Only the
// token type has to be kept in step with the field's type by hand.
#define DT(name, type, field, param, sub) {name, type, offsetof(Detail, field), param, sub, 0}

}  // namespace

// The STRUCTPARAM name stands before the opening brace, the other fields between the braces, and
// the empty row ends the table. The fields id, index and flaggedFunction have no row, as they
// aren't read from text; baseDetailsIndex sets the last two.
const ParseTableRow ParseDetail[] = {
    DT("Name", kString | STRUCTPARAM, pchName, 0, nullptr),
    {"{", TOK_START, 0, 0, nullptr, 0},
    DT("DisplayName", kString, pchDisplayName, 0, nullptr),
    DT("DisplayHelp", kString, pchDisplayHelp, 0, nullptr),
    DT("DisplayShortHelp", kString, pchDisplayShortHelp, 0, nullptr),
    DT("Category", kString, pchCategory, 0, nullptr),
    DT("DisplayTabName", kString, pchDisplayTabName, 0, nullptr),
    DT("GroupName", kString, pchGroupName, 0, nullptr),
    DT("GroupNameUnpowered", kString, pchGroupNameUnpowered, 0, nullptr),
    DT("GroupNameDestroyed", kString, pchGroupNameDestroyed, 0, nullptr),
    DT("GroupNameMount", kString, pchGroupNameMount, 0, nullptr),
    DT("GroupNameUnpoweredMount", kString, pchGroupNameUnpoweredMount, 0, nullptr),
    DT("GroupNameBaseEdit", kString, pchGroupNameBaseEdit, 0, nullptr),
    DT("Surface", TOK_INT, eSurface, kSurfaceDerive, kSurfaceNames),
    DT("Replacer", TOK_INT, iReplacer, 0, nullptr),
    DT("HasVolumeTrigger", TOK_BOOLFLAG, bHasVolumeTrigger, 0, nullptr),
    DT("Mounted", TOK_BOOLFLAG, bMounted, 0, nullptr),
    DT("CannotDelete", TOK_BOOLFLAG, bCannotDelete, 0, nullptr),
    DT("WarnDelete", TOK_BOOLFLAG, bWarnDelete, 0, nullptr),
    DT("DoNotBlock", TOK_BOOLFLAG, bDoNotBlock, 0, nullptr),
    DT("AnimatedEnt", TOK_BOOLFLAG, bAnimatedEnt, 0, nullptr),
    DT("AccessPermissions", TOK_BOOLFLAG, bAccessPermissions, 0, nullptr),
    DT("Requires", kStringArray, ppchRequires, 0, nullptr),
    DT("CostPrestige", TOK_INT, iCostPrestige, 0, nullptr),
    DT("CostInfluence", TOK_INT, iCostInfluence, 0, nullptr),
    DT("UpkeepPrestige", TOK_INT, iUpkeepPrestige, 0, nullptr),
    DT("UpkeepInfluence", TOK_INT, iUpkeepInfluence, 0, nullptr),
    DT("EnergyConsume", TOK_INT, iEnergyConsume, 0, nullptr),
    DT("EnergyProduce", TOK_INT, iEnergyProduce, 0, nullptr),
    DT("ControlConsume", TOK_INT, iControlConsume, 0, nullptr),
    DT("ControlProduce", TOK_INT, iControlProduce, 0, nullptr),
    DT("MustBeReachable", TOK_BOOL, bMustBeReachable, 0, nullptr),
    DT("Obsolete", TOK_BOOL, bObsolete, 0, nullptr),
    DT("Lifetime", TOK_INT, iLifetime, 0, nullptr),
    DT("RepairChance", TOK_F32, fRepairChance, 0, nullptr),
    DT("EntityDef", kString, pchEntityDef, 0, nullptr),
    DT("Level", TOK_INT, iLevel, 0, nullptr),
    DT("Behavior", kString, pchBehavior, 0, nullptr),
    DT("DecayTo", kString, pchDecayTo, 0, nullptr),
    DT("DecayedLife", TOK_INT, iDecayedLife, 0, nullptr),
    DT("AuxAllowed", kStringArray, ppchAuxAllowed, 0, nullptr),
    DT("MaxAuxAllowed", TOK_INT, iMaxAuxAllowed, 0, nullptr),
    DT("Function", TOK_INT, eFunction, 0, kFunctionDefines),
    DT("FunctionParams", kStringArray, ppchFunctionParams, 0, nullptr),
    DT("Power", kString, pchPower, 0, nullptr),
    DT("DisplayFloatDestroyed", kString, pchDisplayFloatDestroyed, 0, nullptr),
    DT("DisplayFloatUnpowered", kString, pchDisplayFloatUnpowered, 0, nullptr),
    DT("DisplayFloatUncontrolled", kString, pchDisplayFloatUncontrolled, 0, nullptr),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Both keywords append to the same ppDetails list, so text may mix "Detail" and "Item" blocks. The
// second row is marked REDUNDANTNAME because it is another name for the same field, not a second
// list.
const ParseTableRow ParseDetailDict[] = {
    {"Detail", kStructList, offsetof(DetailDict, ppDetails), sizeof(Detail), ParseDetail, 0},
    {"Item", kStructList | REDUNDANTNAME, offsetof(DetailDict, ppDetails), sizeof(Detail), ParseDetail, 0},
    {},
};

namespace {

#define DC(name, type, field) {name, type, offsetof(DetailCategory, field), 0, nullptr, 0}
// ppDetails has no row: baseDetailCategoriesLink fills it at run time, and the code that empties a
// set has to destroy it separately.
const ParseTableRow ParseDetailCategory[] = {
    DC("Name", kString | STRUCTPARAM, pchName),
    {"{", TOK_START, 0, 0, nullptr, 0},
    DC("DisplayName", kString, pchDisplayName),
    DC("DisplayHelp", kString, pchDisplayHelp),
    DC("DisplayShortHelp", kString, pchDisplayShortHelp),
    DC("EnergyPriority", TOK_INT, iEnergyPriority),
    DC("ControlPriority", TOK_INT, iControlPriority),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define RC(name, type, field) {name, type, offsetof(RoomCategory, field), 0, nullptr, 0}
const ParseTableRow ParseRoomCategory[] = {
    RC("Name", kString | STRUCTPARAM, pchName),
    {"{", TOK_START, 0, 0, nullptr, 0},
    RC("DisplayName", kString, pchDisplayName),
    RC("DisplayHelp", kString, pchDisplayHelp),
    RC("DisplayShortHelp", kString, pchDisplayShortHelp),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Shared by room templates and plots. Only the category's name and the limit are read; pCat is
// looked up from the name later by resolveAllowed.
const ParseTableRow ParseDetailAllowed[] = {
    {"Category", kString | STRUCTPARAM, offsetof(DetailAllowed, pchCategory), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Limit", TOK_INT, offsetof(DetailAllowed, iLimit), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define RT(name, type, field) {name, type, offsetof(RoomTemplate, field), 0, nullptr, 0}
// "Room" stores just the category's name in pchRoomCat. The pRoomCat pointer has no row and is set
// by baseRoomTemplatesResolve.
const ParseTableRow ParseRoomTemplate[] = {
    RT("Name", kString | STRUCTPARAM, pchName),
    {"{", TOK_START, 0, 0, nullptr, 0},
    RT("DisplayName", kString, pchDisplayName),
    RT("DisplayHelp", kString, pchDisplayHelp),
    RT("DisplayShortHelp", kString, pchDisplayShortHelp),
    RT("Length", TOK_INT, iLength),
    RT("Width", TOK_INT, iWidth),
    RT("AllowTeleport", TOK_BOOL, bAllowTeleport),
    RT("CostPrestige", TOK_INT, iCostPrestige),
    RT("CostInfluence", TOK_INT, iCostInfluence),
    RT("UpkeepPrestige", TOK_INT, iUpkeepPrestige),
    RT("UpkeepInfluence", TOK_INT, iUpkeepInfluence),
    RT("Room", kString, pchRoomCat),
    {"DetailAllowed", kStructList, offsetof(RoomTemplate, ppDetailAllowed), sizeof(DetailAllowed),
     ParseDetailAllowed, 0},
    RT("Requires", kStringArray, ppchRequires),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define PL(name, type, field) {name, type, offsetof(Plot, field), 0, nullptr, 0}
// basePlotsCheck also hands this table to StructDestroy when it drops a plot, so a new field that
// owns memory needs a row here to be released with the rest.
const ParseTableRow ParsePlot[] = {
    PL("Name", kString | STRUCTPARAM, pchName),
    {"{", TOK_START, 0, 0, nullptr, 0},
    PL("DisplayName", kString, pchDisplayName),
    PL("DisplayHelp", kString, pchDisplayHelp),
    PL("DisplayShortHelp", kString, pchDisplayShortHelp),
    PL("DisplayTabName", kString, pchDisplayTabName),
    PL("GroupName", kString, pchGroupName),
    PL("Length", TOK_INT, iLength),
    PL("Width", TOK_INT, iWidth),
    PL("MaxRaidParty", TOK_INT, iMaxRaidParty),
    PL("CostPrestige", TOK_INT, iCostPrestige),
    PL("CostInfluence", TOK_INT, iCostInfluence),
    PL("UpkeepPrestige", TOK_INT, iUpkeepPrestige),
    PL("UpkeepInfluence", TOK_INT, iUpkeepInfluence),
    {"DetailAllowed", kStructList, offsetof(Plot, ppDetailAllowed), sizeof(DetailAllowed), ParseDetailAllowed, 0},
    PL("Requires", kStringArray, ppchRequires),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

const ParseTableRow ParseDetailCategoryDict[] = {
    {"DetailCategory", kStructList, offsetof(DetailCategoryDict, ppCats), sizeof(DetailCategory),
     ParseDetailCategory, 0},
    {},
};
const ParseTableRow ParseRoomCategoryDict[] = {
    {"RoomCategory", kStructList, offsetof(RoomCategoryDict, ppCats), sizeof(RoomCategory), ParseRoomCategory, 0},
    {},
};
const ParseTableRow ParseRoomTemplateDict[] = {
    {"RoomTemplate", kStructList, offsetof(RoomTemplateDict, ppRooms), sizeof(RoomTemplate), ParseRoomTemplate, 0},
    {},
};
const ParseTableRow ParsePlotDict[] = {
    {"Plot", kStructList, offsetof(PlotDict, ppPlots), sizeof(Plot), ParsePlot, 0},
    {},
};

// References to definitions by name, for the base model's "Info" and "Plot" fields too.
ParseLinkDesc g_detailLink = {&g_DetailDict.ppDetails, {{offsetof(Detail, pchName), 0}}, nullptr, nullptr};
// Holds the address of the global list pointer, not its value, so the link follows the list when a
// reload puts a new array there.
ParseLinkDesc g_roomTemplateLink = {&g_RoomTemplateDict.ppRooms, {{offsetof(RoomTemplate, pchName), 0}}, nullptr,
                                    nullptr};
ParseLinkDesc g_plotLink = {&g_PlotDict.ppPlots, {{offsetof(Plot, pchName), 0}}, nullptr, nullptr};

namespace {

// Created by the first baseEvalRequires call and kept through baseDefsClear and reloads. All
// requires checks use this one context, so they must not run at the same time.
EvalContext* g_requiresEval = nullptr;

// A null string counts as empty, so callers can pass optional fields unchecked.
std::string joined(const char* a, const char* b) { return std::string(a ? a : "") + (b ? b : ""); }

// Gives a field its default while leaving a value written in the text alone. Both null and ""
// count as empty.
void setIfEmpty(char** field, const std::string& value) {
    if (*field && **field) return;
    // The field may hold an allocated empty string, which would leak if it were simply
    // overwritten.
    std::free(*field);
    *field = strdup(value.c_str());
}

// Nulling the pointer matters: the parse table still lists the field, so a later
// StructClearAndZero would otherwise meet a freed pointer.
void freeField(char** field) {
    std::free(*field);
    *field = nullptr;
}

// The first set of a detail list's tab index; made private or in the shared heap.
void destroyTabIndex(bool inShared) {
    if (!g_DetailDict.haByTab) return;
    if (!inShared) {
        // The table holds the only pointers to these lists, so they go before the table does. Only
        // the arrays are freed; the details in them belong to g_DetailDict.
        stashForEachValue(g_DetailDict.haByTab, [](void* value) {
            const Detail** list = static_cast<const Detail**>(value);
            eaDestroy(&list);
        });
        stashTableDestroy(g_DetailDict.haByTab);
    }
    // With a shared index only this pointer is dropped, and its lists and table are left as they
    // are. Nulling it also makes a second call do nothing.
    g_DetailDict.haByTab = nullptr;
}
// Tells how the current index was created, so that the next clear or rebuild knows whether it may
// free it.
bool g_tabIndexShared = false;

// Common path for all sets. A null bin name selects the text files; completion and postLoad are
// the set's own steps, and a set without such a step passes null. PARSER_NOSHAREDMEMORY is passed
// for every set, since the records hold process-local pointers.
bool loadSet(bool fromText, const char* binName, void* root, const char* smName, const char* folder,
             const char* names, const ParseTableRow* table, size_t size, ParserLoadCallback completion,
             ParserLoadCallback postLoad, ParserSharedCallback fixup, bool prefixShared = true) {
    char shared[128];
    std::snprintf(shared, sizeof shared, prefixShared ? kParserSharedNameFormat : "%s", smName);
    return ParserLoadFilesShared(fromText ? nullptr : binName, root, shared, folder, names, PARSER_NOSHAREDMEMORY,
                                 table, size, nullptr, completion, postLoad, fixup);
}

}  // namespace

// Fills in what the text may leave out, deriving it mostly from the group name's suffix. Run it
// once on freshly read details: stripping the "*" below removes the mark that keeps a name from
// being expanded, so a second run could treat such a name differently.
bool baseDetailsPrepare(const ParseTableRow*, void* root) {
    auto* dict = static_cast<DetailDict*>(root);
    for (int i = 0; i < eaSize(&dict->ppDetails); ++i) {
        Detail* d = dict->ppDetails[i];
        if (!d) continue;
        const char* group = d->pchGroupName;
        const size_t len = group ? std::strlen(group) : 0;
        // Must come before the group name is rewritten below, which puts "_N_P" after the suffix.
        // "Lamp_W" has length 6, so group[4] is '_' and the last letter 'W' gives Wall; "_C" gives
        // Ceiling and any other ending Floor. An explicit Surface in the text is left alone.
        if (d->eSurface == kSurfaceDerive) {
            d->eSurface = kSurfaceFloor;
            if (len > 2 && group[len - 2] == '_') {
                const char last = group[len - 1];
                if (last == 'C' || last == 'c') d->eSurface = kSurfaceCeiling;
                else if (last == 'W' || last == 'w') d->eSurface = kSurfaceWall;
            }
        }
        // A plain name with a surface suffix stands for a family of models. "Desk_F", neither
        // mounted nor animated, gives "Desk_F_N_U" unpowered, "Desk_F_X_X" destroyed,
        // "Desk_F_MNT_N_P" mounted, "Desk_F_MNT_N_U" mounted without power, and becomes
        // "Desk_F_N_P" itself. Names without such a suffix stay as written.
        if (len && group[0] != '*' &&
            (nocase::endsWith(group, "_f") || nocase::endsWith(group, "_w") || nocase::endsWith(group, "_c"))) {
            // Copies the name, at most 1000 characters of it, so the new names don't depend on the
            // field that is freed below.
            const std::string name(group, std::min<size_t>(len, 1000));
            // An animated detail uses the powered model here too, so its unpowered name ends in
            // "_N_P" like its normal one.
            setIfEmpty(&d->pchGroupNameUnpowered, name + (d->bAnimatedEnt ? "_N_P" : "_N_U"));
            setIfEmpty(&d->pchGroupNameDestroyed, name + (d->bMounted ? "_MNT_X_X" : "_X_X"));
            setIfEmpty(&d->pchGroupNameMount, name + "_MNT_N_P");
            setIfEmpty(&d->pchGroupNameUnpoweredMount, name + "_MNT_N_U");
            char* renamed = strdup((name + "_N_P").c_str());
            // From here on group points to freed memory and must not be read again in this pass.
            std::free(d->pchGroupName);
            d->pchGroupName = renamed;
        } else if (len && group[0] == '*') {
            // A leading "*" means the name is to be used as written, so only the star is removed.
            // Moving len bytes from group + 1 takes the terminator along: "*Desk_F" has length 7,
            // and the 7 bytes moved are "Desk_F" and its zero. The ranges overlap, hence memmove.
            std::memmove(d->pchGroupName, group + 1, len);
        }
        if (!d->pchBehavior || !*d->pchBehavior) setIfEmpty(&d->pchBehavior, "DoNothing");
        // Without a tab of its own a detail appears under its category's name. If the category is
        // missing too, the tab becomes "", and baseDetailsIndex leaves such details out of the tab
        // index.
        if (!d->pchDisplayTabName || !*d->pchDisplayTabName) setIfEmpty(&d->pchDisplayTabName, joined(d->pchCategory, nullptr));
        // Has to be decided in this loop, because pchEntityDef is freed in the next one and the
        // flag is then all that remains of it.
        if (d->pchEntityDef && *d->pchEntityDef) d->bMustBeReachable = 1;
    }
    // The client keeps none of these.
    for (int i = 0; i < eaSize(&dict->ppDetails); ++i) {
        if (Detail* d = dict->ppDetails[i]) {
            freeField(&d->pchEntityDef);
            freeField(&d->pchBehavior);
            freeField(&d->pchPower);
        }
    }
    return true;
}

// Numbers the details, hands the list to the item dictionary and groups the details by tab. It
// reads the final tab names, so it has to run after baseDetailsPrepare when the set comes from
// text.
bool baseDetailsIndex(const ParseTableRow*, void* root, bool inSharedMemory) {
    auto* dict = static_cast<DetailDict*>(root);
    const int n = eaSize(&dict->ppDetails);
    for (int i = 0; i < n; ++i) {
        Detail* d = dict->ppDetails[i];
        if (!d) continue;
        // The position counts null entries as well, so ppDetails[d->index] is d itself.
        d->index = i;
        d->flaggedFunction = d->eFunction == kDetailFunc_ItemOfPower || d->eFunction == kDetailFunc_Medivac ||
                             d->eFunction == kDetailFunc_TPBeacon;
    }
    // The item dictionary borrows this array instead of copying it. The cast relies on Detail
    // beginning with the id and name of ItemDefHeader, so those two fields must stay first and in
    // that order.
    g_BaseDetailDict.ppDefs = reinterpret_cast<ItemDefHeader**>(dict->ppDetails);
    itemDict_BuildIndex(&g_BaseDetailDict, dbidmap_Get(kInventoryType_BaseDetail), inSharedMemory);
    // Uses the flag of the old index, so it must run before g_tabIndexShared is overwritten below.
    if (dict == &g_DetailDict) destroyTabIndex(g_tabIndexShared);
    // Sized at one and a half times the number of details, rounded up: 3 details give (9 + 1) / 2
    // = 5. There can't be more tabs than details, so the table starts with room to spare.
    dict->haByTab = stashTableCreate((n * 3 + 1) / 2, inSharedMemory ? kStashCreateSharedMemory : 0, kStashKeyString,
                                     0, __FILE__, __LINE__);
    g_tabIndexShared = inSharedMemory;
    for (int i = 0; i < n; ++i) {
        const Detail* d = dict->ppDetails[i];
        if (!d || !d->pchDisplayTabName || !*d->pchDisplayTabName) continue;
        const Detail** list = nullptr;
        if (stashFindPointer(dict->haByTab, d->pchDisplayTabName, &list)) {
            eaPush(&list, d);
            // eaPush can reallocate the array, so the stored pointer is replaced after each push;
            // otherwise the table could keep the address of a freed block.
            stashAddPointer(dict->haByTab, d->pchDisplayTabName, list, true);  // the array may move
        } else {
            eaPush(&list, d);
            stashAddPointer(dict->haByTab, d->pchDisplayTabName, list, false);
        }
    }
    return true;
}

// Gives each category the list of its details, reading g_DetailDict rather than its own root, so
// the details must already be loaded. A detail whose category is unknown is left out without a
// message. If two categories share a name, the first gets all the details.
bool baseDetailCategoriesLink(const ParseTableRow*, void* root) {
    auto* cats = static_cast<DetailCategoryDict*>(root);
    // Old lists are dropped first, so linking again doesn't add each detail twice.
    for (int c = 0; c < eaSize(&cats->ppCats); ++c)
        if (cats->ppCats[c]) eaDestroy(&cats->ppCats[c]->ppDetails);
    for (int i = 0; i < eaSize(&g_DetailDict.ppDetails); ++i) {
        const Detail* d = g_DetailDict.ppDetails[i];
        if (!d || !d->pchCategory) continue;
        auto* cat = const_cast<DetailCategory*>(static_cast<const DetailCategory*>(
            baseDefFindByName(reinterpret_cast<const void* const*>(cats->ppCats), d->pchCategory)));
        if (cat) eaPush(&cat->ppDetails, d);
    }
    return true;
}

namespace {
// Turns category names into pointers. A name that isn't found is reported and leaves pCat null,
// and loading goes on, so users of pCat have to allow for null. The plot flag only selects the
// message.
void resolveAllowed(DetailAllowed** list, const char* owner, bool plot) {
    for (int i = 0; i < eaSize(&list); ++i) {
        DetailAllowed* a = list[i];
        if (!a) continue;
        a->pCat = detailCategoryFind(a->pchCategory);
        if (a->pCat) continue;
        if (plot)
            ErrorFilenamef("base.plot", "BASE PLOT:  %s, DetailAllowed %s not found", owner ? owner : "",
                           a->pchCategory ? a->pchCategory : "");
        else
            ErrorFilenamef("rooms.template", "BASE DATA:  Room %s, DetailAllowed %s not found", owner ? owner : "",
                           a->pchCategory ? a->pchCategory : "");
    }
}
}  // namespace

// Needs the room categories and detail categories in place. A template with an unknown room
// category is reported but kept with a null pRoomCat, and the step still returns true.
bool baseRoomTemplatesResolve(const ParseTableRow*, void* root) {
    auto* rooms = static_cast<RoomTemplateDict*>(root);
    for (int i = 0; i < eaSize(&rooms->ppRooms); ++i) {
        RoomTemplate* t = rooms->ppRooms[i];
        if (!t) continue;
        t->pRoomCat = roomCategoryFind(t->pchRoomCat);
        if (!t->pRoomCat)
            ErrorFilenamef("rooms.template", "BASE DATA:  Room %s, RoomCategory %s not found",
                           t->pchName ? t->pchName : "", t->pchRoomCat ? t->pchRoomCat : "");
        resolveAllowed(t->ppDetailAllowed, t->pchName, false);
    }
    return true;
}

// Drops plots whose sides aren't multiples of 4, then resolves the allowed details of those that
// remain. Dropping a plot doesn't make the load fail.
bool basePlotsCheck(const ParseTableRow*, void* root) {
    auto* plots = static_cast<PlotDict*>(root);
    // Runs from the end, since eaRemove shifts the later entries down; going forward, the entry
    // after a removed one would be skipped.
    for (int i = eaSize(&plots->ppPlots) - 1; i >= 0; --i) {
        Plot* p = plots->ppPlots[i];
        // A plot of 48 x 30 is dropped, because 30 % 4 is 2. Null entries fail this test as well
        // and are removed, which is why the next loop can use each entry unchecked.
        if (p && p->iLength % 4 == 0 && p->iWidth % 4 == 0) continue;
        if (p)
            Errorf("Base Plot (%s) did not have dimensions divisible by 4 (%i x %i)", p->pchName ? p->pchName : "",
                   p->iLength, p->iWidth);
        eaRemove(&plots->ppPlots, i);
        StructDestroy(ParsePlot, p);
    }
    for (int i = 0; i < eaSize(&plots->ppPlots); ++i)
        resolveAllowed(plots->ppPlots[i]->ppDetailAllowed, plots->ppPlots[i]->pchName, true);
    return true;
}

// Order matters: whatever points at the records goes first, the records themselves after. Calling
// it with nothing loaded is fine, and baseLoadDefs does so on the first load.
void baseDefsClear() {
    destroyTabIndex(g_tabIndexShared);
    // Only when the item dictionary still uses this array is it reset. The array belongs to
    // g_DetailDict, which releases it below, so the borrowed pointer is nulled first.
    if (reinterpret_cast<void*>(g_BaseDetailDict.ppDefs) == reinterpret_cast<void*>(g_DetailDict.ppDetails)) {
        g_BaseDetailDict.ppDefs = nullptr;
        itemDict_Clear(&g_BaseDetailDict);
    }
    // These lists aren't in the parse table, so StructClearAndZero doesn't know of them and they
    // would leak.
    for (int c = 0; c < eaSize(&g_DetailCategoryDict.ppCats); ++c)
        if (g_DetailCategoryDict.ppCats[c]) eaDestroy(&g_DetailCategoryDict.ppCats[c]->ppDetails);
    for (ParseLinkDesc* desc : {&g_detailLink, &g_roomTemplateLink, &g_plotLink}) ParserLinkClearCaches(desc);
    StructClearAndZero(ParseDetailDict, &g_DetailDict, sizeof g_DetailDict);
    StructClearAndZero(ParseDetailCategoryDict, &g_DetailCategoryDict, sizeof g_DetailCategoryDict);
    StructClearAndZero(ParseRoomCategoryDict, &g_RoomCategoryDict, sizeof g_RoomCategoryDict);
    StructClearAndZero(ParseRoomTemplateDict, &g_RoomTemplateDict, sizeof g_RoomTemplateDict);
    StructClearAndZero(ParsePlotDict, &g_PlotDict, sizeof g_PlotDict);
    baseUpkeepClear();
}

// Each set is attempted even when an earlier one failed, as &= doesn't short-circuit; the result
// is false if one or more failed. Whatever was loaded before is gone in either case.
bool baseLoadDefs(bool fromText) {
    baseDefsClear();
    bool ok = true;
    // The loader's callback has no argument for shared memory, so this wrapper fixes it to false,
    // in line with the private load.
    auto detailsPost = [](const ParseTableRow* t, void* r) { return baseDetailsIndex(t, r, false); };
    ok &= loadSet(fromText, "details.bin", &g_DetailDict, "SM_Details", kBaseDefsFolder, ".details",
                  ParseDetailDict, sizeof g_DetailDict, &baseDetailsPrepare, detailsPost, nullptr);
    ok &= loadSet(fromText, "detailcats.bin", &g_DetailCategoryDict, "SM_DetailCategories", kBaseDefsFolder, ".cats",
                  ParseDetailCategoryDict, sizeof g_DetailCategoryDict, nullptr, &baseDetailCategoriesLink, nullptr);
    ok &= loadSet(fromText, "roomcategories.bin", &g_RoomCategoryDict, "SM_RoomCategories", kBaseDefsFolder,
                  ".category", ParseRoomCategoryDict, sizeof g_RoomCategoryDict, nullptr, nullptr, nullptr);
    ok &= loadSet(fromText, "roomtemplates.bin", &g_RoomTemplateDict, "SM_RoomTemplates", kBaseDefsFolder,
                  ".template", ParseRoomTemplateDict, sizeof g_RoomTemplateDict, nullptr, &baseRoomTemplatesResolve,
                  nullptr);
    ok &= loadSet(fromText, "plots.bin", &g_PlotDict, "SM_Plots", kBaseDefsFolder, ".plot", ParsePlotDict,
                  sizeof g_PlotDict, nullptr, &basePlotsCheck, nullptr);
    ok &= baseUpkeepLoad(fromText);
    return ok;
}

// A linear search that reads the first field of each record as its name, so it suits only structs
// that begin with a char* name. With duplicate names the first one is returned.
const void* baseDefFindByName(const void* const* list, const char* name) {
    if (!name || !*name) return nullptr;
    for (int i = 0; i < eaSize(&list); ++i) {
        // Every definition record starts with its name, except the details (id first).
        const char* defName = *static_cast<const char* const*>(list[i]);
        if (defName && nocase::equal(defName, name)) return list[i];
    }
    return nullptr;
}

const DetailCategory* detailCategoryFind(const char* name) {
    return static_cast<const DetailCategory*>(
        baseDefFindByName(reinterpret_cast<const void* const*>(g_DetailCategoryDict.ppCats), name));
}

// Searches from the end, so with duplicates the last one wins: for the same name at positions 0
// and 3 it returns 3, while detailCategoryFind would return 0.
const RoomCategory* roomCategoryFind(const char* name) {
    if (!name || !*name) return nullptr;
    for (int i = eaSize(&g_RoomCategoryDict.ppCats) - 1; i >= 0; --i) {
        const RoomCategory* c = g_RoomCategoryDict.ppCats[i];
        if (c && c->pchName && nocase::equal(c->pchName, name)) return c;
    }
    return nullptr;
}

// Goes through the parser link, which is told where pchName lies; baseDefFindByName can't be used
// because Detail begins with its id.
const Detail* detailFind(const char* name) {
    return name && *name ? static_cast<const Detail*>(ParserLinkFromString(&g_detailLink, name)) : nullptr;
}
const RoomTemplate* roomTemplateFind(const char* name) {
    return name && *name ? static_cast<const RoomTemplate*>(ParserLinkFromString(&g_roomTemplateLink, name)) : nullptr;
}
const Plot* plotFind(const char* name) {
    return name && *name ? static_cast<const Plot*>(ParserLinkFromString(&g_plotLink, name)) : nullptr;
}

// The returned array belongs to the tab index and must not be freed or kept beyond the next
// baseDefsClear or load.
const Detail* const* detailsForTab(const char* tabName) {
    const Detail** list = nullptr;
    if (!tabName || !g_DetailDict.haByTab || !stashFindPointer(g_DetailDict.haByTab, tabName, &list)) return nullptr;
    return list;
}

// For a mounted "Lamp_W" the result after preparation is "Lamp_W_N_P,Lamp_W_MNT_N_P". Otherwise
// the detail's own string is returned, which lasts as long as the loaded set and may be null.
const char* detailGroupNames(const Detail* detail) {
    static std::string s_names;
    if (!detail) return nullptr;
    if (detail->bMounted && detail->pchGroupNameMount && *detail->pchGroupNameMount) {
        s_names = joined(detail->pchGroupName, ",") + detail->pchGroupNameMount;
        return s_names.c_str();
    }
    return detail->pchGroupName;
}

// Values outside 0 to 25, such as -1 or kDetailFunc_Count itself, give null.
const char* detailFunctionName(int value) {
    return value >= 0 && value < kDetailFunc_Count ? kFunctionNames[value] : nullptr;
}

// Tests the prepared name. "Big_Pillar" has no surface suffix, so it is kept as written and
// matches; "Pillar_F" becomes "Pillar_F_N_P" and doesn't.
bool detailIsPillar(const Detail* detail) {
    return detail && detail->pchGroupName && nocase::endsWith(detail->pchGroupName, "pillar");
}

// Looks for "_pit_" anywhere in the name without regard to case. "Base_Pit_F" matches, but
// "Base_Pit" doesn't, for lack of the second underscore.
bool detailIsPit(const Detail* detail) {
    if (!detail || !detail->pchGroupName) return false;
    std::string lower(detail->pchGroupName);
    // Goes through unsigned char because plain char may be signed, and a byte above 127 would then
    // reach fold as a negative number.
    for (char& c : lower) c = char(nocase::fold(static_cast<unsigned char>(c)));
    return lower.find("_pit_") != std::string::npos;
}

int detailSurface(const Detail* detail) { return detail ? detail->eSurface : kSurfaceFloor; }

// Binds the entity to the shared context and runs the words; a nonzero result passes. Having no
// words counts as failure here, so callers for which that means "allowed" must test for it first.
bool baseEvalRequires(Entity* e, const char* const* words) {
    if (!words || !eaSize(&words) || !e) return false;
    if (!g_requiresEval) {
        g_requiresEval = evalCreate();
        chareval_RegisterOperators(g_requiresEval);
    }
    evalSetPointerVar(g_requiresEval, "Entity", e);
    // The context keeps its variables between calls, so for an entity without a supergroup the
    // variable is removed; otherwise the words would be judged by the supergroup of an earlier
    // entity.
    if (e->supergroup) evalSetPointerVar(g_requiresEval, "Supergroup", e->supergroup);
    else evalRemovePointerVar(g_requiresEval, "Supergroup");
    // Values left over from an earlier run must not affect this result.
    evalClearStacks(g_requiresEval);
    return evalExecuteArray(g_requiresEval, words) != 0;
}

// Stricter than the room and plot checks: a detail with a null or empty Requires list is refused,
// so an item open to everyone still needs words that pass.
bool detailRequiresOk(const Detail* detail, Entity* e) {
    return detail && detail->ppchRequires && baseEvalRequires(e, detail->ppchRequires);
}

// The empty list is tested before the entity is looked at, so a template without Requires passes
// even with a null entity, while one with words then fails.
bool roomTemplateRequiresOk(const RoomTemplate* t, Entity* e) {
    if (!t) return false;
    return !eaSize(&t->ppchRequires) || baseEvalRequires(e, t->ppchRequires);
}

// Follows the same rule as room templates, not the one for details.
bool plotRequiresOk(const Plot* plot, Entity* e) {
    if (!plot) return false;
    return !eaSize(&plot->ppchRequires) || baseEvalRequires(e, plot->ppchRequires);
}
