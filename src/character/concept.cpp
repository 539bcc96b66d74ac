// Concept definitions, items and their application to enhancements.
#include "character/concept.h"

#include <algorithm>
#include <cstddef>

#include "character/boost.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "core/staticdefine.h"
#include "net/packet.h"
#include "system/error.h"
#include "textparser/textparser.h"

// Describes the text form of concept definitions, indexes them, and handles the items made from
// them. concept_FinalizeDefs has to run on the parsed dictionary first, because the look-ups by id
// and name read the index it builds. Items come from a pool and point at their definition, and
// value i of an item belongs to group i of that definition. Applying an item turns each group name
// into a variable index of the enhancement and adds the value there. Sending and receiving use one
// fixed record, and concept_Install hands item creation and release to the generic inventories.
ConceptDictionary g_ConceptDefs;

namespace {

// INDIRECT goes with members that hold a pointer, and EARRAY with arrays of pointers. A member's
// type and its token must change together.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringList = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
// Shared by conceptItem_Send and conceptItem_Receive; with different sizes the reader would lose
// its place in the packet.
constexpr int kIdPack = 5;

// The values are separate bits, so a group with both words holds 3.
const StaticDefine kUiFlags[] = {
    staticDefineIntRows(),
    staticDefineInt("ShowAttribmod", kConceptUiFlag_ShowAttribmod),
    staticDefineInt("ShowRange", kConceptUiFlag_ShowRange),
    staticDefineEnd(),
};

const StaticDefine kRewardItemTypes[] = {
    staticDefineIntRows(),
    staticDefineInt("Power", kRewardItemType_Power),
    staticDefineInt("Salvage", kRewardItemType_Salvage),
    staticDefineInt("Concept", kRewardItemType_Concept),
    staticDefineInt("Proficiency", kRewardItemType_Proficiency),
    staticDefineInt("DetailRecipe", kRewardItemType_DetailRecipe),
    staticDefineInt("Detail", kRewardItemType_Detail),
    staticDefineInt("Token", kRewardItemType_Token),
    staticDefineInt("RewardTable", kRewardItemType_RewardTable),
    staticDefineInt("RewardTokenCount", kRewardItemType_RewardTokenCount),
    staticDefineInt("IncarnatePoints", kRewardItemType_IncarnatePoints),
    staticDefineEnd(),
};

// The numbers have meaning only within their own list: 0 is ChangeHardenLevel here,
// IncreaseHardeningChance for slotted rewards and EmptySlot for hardened ones. ConceptReward::type
// can be read only by knowing which array the reward came from.
const StaticDefine kCreationTypes[] = {
    staticDefineIntRows(),           staticDefineInt("ChangeHardenLevel", 0),
    staticDefineInt("ChangeSellback", 1), staticDefineInt("SpawnAmbush", 2),
    staticDefineInt("WisdomMultiplier", 3), staticDefineInt("PrefillPowerupCost", 4),
    staticDefineEnd(),
};
const StaticDefine kHardenTypes[] = {
    staticDefineIntRows(), staticDefineInt("Reward", 0), staticDefineInt("ChangeNextHardenedAttribs", 1),
    staticDefineInt("ChangeHardened", 2), staticDefineEnd(),
};
const StaticDefine kSlottedTypes[] = {
    staticDefineIntRows(), staticDefineInt("IncreaseHardeningChance", 0), staticDefineEnd(),
};
const StaticDefine kHardenedTypes[] = {
    staticDefineIntRows(), staticDefineInt("EmptySlot", 0), staticDefineEnd(),
};

// Members are found by offsetof, so reordering the struct is harmless, but a member that changes
// type needs another token.
const ParseTableRow kAttribModGroup[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(ConceptAttribModGroup, pchName), 0, nullptr, 0},
    {"Min", TOK_F32, offsetof(ConceptAttribModGroup, fMin), 0, nullptr, 0},
    {"Max", TOK_F32, offsetof(ConceptAttribModGroup, fMax), 0, nullptr, 0},
    {"uiFlags", TOK_FLAGS, offsetof(ConceptAttribModGroup, uiFlags), 0, kUiFlags, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

const ParseTableRow kRewardSlot[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"RewardItemType", TOK_INT, offsetof(RewardSlot, type), 0, kRewardItemTypes, 0},
    {"Name", kString, offsetof(RewardSlot, name), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

// Three reward lists share the ConceptReward layout and differ only in the words accepted for
// Type, so one macro writes all three tables.
#define CONCEPT_REWARD_TABLE(name, defines)                                    \
    const ParseTableRow name[] = {                                             \
        {"{", TOK_START, 0, 0, nullptr, 0},                                    \
        {"Type", TOK_INT, offsetof(ConceptReward, type), 0, defines, 0},       \
        {"Param", TOK_F32, offsetof(ConceptReward, param), 0, nullptr, 0},     \
        {"}", TOK_END, 0, 0, nullptr, 0},                                      \
        {nullptr, 0, 0, 0, nullptr, 0},                                        \
    }
CONCEPT_REWARD_TABLE(kCreationReward, kCreationTypes);
CONCEPT_REWARD_TABLE(kSlottedReward, kSlottedTypes);
CONCEPT_REWARD_TABLE(kHardenedReward, kHardenedTypes);
#undef CONCEPT_REWARD_TABLE

// Written out separately because ConceptHardenReward carries two parameters instead of one.
const ParseTableRow kHardenReward[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Type", TOK_INT, offsetof(ConceptHardenReward, type), 0, kHardenTypes, 0},
    {"Param0", TOK_F32, offsetof(ConceptHardenReward, param0), 0, nullptr, 0},
    {"Param1", TOK_F32, offsetof(ConceptHardenReward, param1), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

// The pool is made on first use and kept. Creation and release both go through here, so an item is
// returned to the pool it came from.
MemoryPool* itemPool() {
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("ConceptItem", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(ConceptItem), kConceptItemPoolChunk);
        return p;
    }();
    return s_pool;
}

// Checks come before the first write, so a failure leaves the item as it was. The copy takes
// kConceptAttribModGroupsMax values whatever the number of groups, so the caller's array needs all
// four even for a concept with one group.
bool fillItem(ConceptItem* item, int id, const float* values) {
    const ConceptDef* def = concept_GetById(id);
    if (!def || !values) return false;
    *item = ConceptItem{};
    item->def = def;
    std::copy(values, values + kConceptAttribModGroupsMax, item->afVars);
    return true;
}

}  // namespace

// Each struct list row gives the element size and the element's own table; both must fit the type
// that the member's pointers point to.
const ParseTableRow ParseConceptDef[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"id", TOK_INT, offsetof(ConceptDef, id), 0, nullptr, 0},
    {"Name", kString, offsetof(ConceptDef, pchName), 0, nullptr, 0},
    {"DisplayName", kString, offsetof(ConceptDef, pchDisplayName), 0, nullptr, 0},
    {"DisplayHelp", kString, offsetof(ConceptDef, pchDisplayHelp), 0, nullptr, 0},
    {"DisplayShortHelp", kString, offsetof(ConceptDef, pchDisplayShortHelp), 0, nullptr, 0},
    {"Icon", kString, offsetof(ConceptDef, pchIcon), 0, nullptr, 0},
    {"AttribModGroup", kStructList, offsetof(ConceptDef, ppAttribModGroups), sizeof(ConceptAttribModGroup),
     kAttribModGroup, 0},
    {"PowerupSlotCost", kStructList, offsetof(ConceptDef, ppPowerupSlotCost), sizeof(RewardSlot), kRewardSlot, 0},
    {"SellBack", TOK_INT, offsetof(ConceptDef, iSellBack), 0, nullptr, 0},
    {"Endurance", TOK_F32, offsetof(ConceptDef, fEndurance), 0, nullptr, 0},
    {"RewardTable", kStringList, offsetof(ConceptDef, ppchRewardTables), 0, nullptr, 0},
    {"Chance", TOK_F32, offsetof(ConceptDef, fChance), 0, nullptr, 0},
    {"SlotUsage", TOK_INT, offsetof(ConceptDef, iSlotUsage), 1, nullptr, 0},
    {"PECreationReward", kStructList, offsetof(ConceptDef, ppPECreationRewards), sizeof(ConceptReward),
     kCreationReward, 0},
    {"ConceptHardenReward", kStructList, offsetof(ConceptDef, ppHardenRewards), sizeof(ConceptHardenReward),
     kHardenReward, 0},
    {"SlottedConceptAffectingReward", kStructList, offsetof(ConceptDef, ppSlottedAffectingRewards),
     sizeof(ConceptReward), kSlottedReward, 0},
    {"HardenedAffectingReward", kStructList, offsetof(ConceptDef, ppHardenedAffectingRewards),
     sizeof(ConceptReward), kHardenedReward, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

const ParseTableRow ParseConceptDictionary[] = {
    {"Concept", kStructList, offsetof(ConceptDictionary, ppConcepts), sizeof(ConceptDef), ParseConceptDef, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

bool concept_FinalizeDefs(ConceptDictionary* dict, bool shared) {
    if (!dict) return true;
    // Starting from an empty list keeps a second call from entering the definitions twice.
    eaDestroy(&g_ConceptDict.ppDefs);
    // Pointers are stored, not copies, so the definitions must outlive the index. The cast relies
    // on ConceptDef starting with the same members as ItemDefHeader.
    for (int i = 0; i < eaSize(&dict->ppConcepts); ++i)
        eaPush(&g_ConceptDict.ppDefs, reinterpret_cast<ItemDefHeader*>(dict->ppConcepts[i]));
    // Needs the complete list, so it follows the loop.
    itemDict_BuildIndex(&g_ConceptDict, dbidmap_Get(kInventoryType_Concept), shared);
    for (int i = eaSize(&dict->ppConcepts) - 1; i >= 0; --i) {
        ConceptDef* def = dict->ppConcepts[i];
        if (!def) continue;
        const int costs = eaSize(&def->ppPowerupSlotCost);
        // Three cost entries with a SlotUsage of 1 are reported and SlotUsage becomes 3; the
        // definition stays in use.
        if (costs > def->iSlotUsage) {
            errorTrackCallSite(__FILE__, __LINE__);
            errorPrintf("Concept %s has more powerupcost than slots (%d>%d). illegal.", def->pchName, costs,
                        def->iSlotUsage);
            def->iSlotUsage = costs;
        }
        // Reported only: the definition keeps its extra groups, and boost_ApplyConcept adds values
        // for the first four.
        if (eaSize(&def->ppAttribModGroups) > kConceptAttribModGroupsMax) {
            errorTrackCallSite(__FILE__, __LINE__);
            errorPrintf("Concept %s has more attribmods than allowed.", def->pchName);
        }
    }
    return true;
}

ConceptDictionary* concept_GetDictionary() { return &g_ConceptDefs; }

// Id 0 stands for no concept. With four entries in ppById the valid ids are 1 to 3.
bool concept_IdValid(int id) { return id > 0 && id < eaSize(&g_ConceptDict.ppById); }

const ConceptDef* concept_GetById(int id) {
    // A valid id can still give null if its entry in the array is empty.
    return concept_IdValid(id) ? reinterpret_cast<const ConceptDef*>(g_ConceptDict.ppById[id]) : nullptr;
}

const ConceptDef* concept_GetByName(const char* name) {
    return reinterpret_cast<const ConceptDef*>(itemDict_Find(&g_ConceptDict, name));
}

// The position returned is also the position of the group's value in ConceptItem::afVars, as long
// as it is below kConceptAttribModGroupsMax.
int concept_FindAttribModGroup(const ConceptDef* def, const char* name) {
    if (!def || !name) return -1;
    for (int i = eaSize(&def->ppAttribModGroups) - 1; i >= 0; --i) {
        const ConceptAttribModGroup* g = def->ppAttribModGroups[i];
        if (g && g->pchName && nocase::equal(g->pchName, name)) return i;
    }
    return -1;
}

// Entry 0 is left out, and an empty array gives 0 rather than -1. This is the highest usable id,
// so empty entries in between are counted too.
int concept_Count() { return std::max(0, eaSize(&g_ConceptDict.ppById) - 1); }

// The id and values are checked before allocating, so bad input never touches the pool. The caller
// owns the result and gives it back with conceptItem_Destroy.
ConceptItem* conceptItem_Create(int id, const float* values) {
    if (!concept_GetById(id) || !values) return nullptr;
    auto* item = static_cast<ConceptItem*>(mpAlloc(itemPool()));
    if (item && !fillItem(item, id, values)) {
        mpFree(itemPool(), item);
        return nullptr;
    }
    return item;
}

ConceptItem* conceptItem_Init(int id, ConceptItem* item, const float* values) {
    if (!item) return conceptItem_Create(id, values);
    // Null here means the refill was refused; the item is unchanged and still belongs to the
    // caller.
    return fillItem(item, id, values) ? item : nullptr;
}

// Accepts null. Anything else must have come from the pool, so an item refilled in the caller's
// own storage must not be passed.
void conceptItem_Destroy(ConceptItem* item) {
    if (item) mpFree(itemPool(), item);
}

const PowerVar* basepower_FindVar(PowerVar* const* vars, const char* name) {
    if (!name) return nullptr;
    for (int i = eaSize(&vars) - 1; i >= 0; --i) {
        if (vars[i] && vars[i]->pchName && nocase::equal(vars[i]->pchName, name)) return vars[i];
    }
    return nullptr;
}

// A concept without groups fits every enhancement. A null group, or one without a name, fits none.
bool concept_FitsBoost(const ConceptDef* def, const BasePower* base) {
    if (!def || !base) return false;
    for (int i = 0; i < eaSize(&def->ppAttribModGroups); ++i) {
        const ConceptAttribModGroup* g = def->ppAttribModGroups[i];
        if (!g || !basepower_FindVar(base->ppVars, g->pchName)) return false;
    }
    return true;
}

// Returns the same boost whether or not anything was applied, so the result does not tell a
// refusal from a success. The fit is checked before the first addition, so a concept that does not
// fit leaves the boost untouched.
Boost* boost_ApplyConcept(Boost* boost, const BasePower* base, const ConceptItem* item) {
    if (!boost || !base || !item || !item->def || !concept_FitsBoost(item->def, base)) return boost;
    const ConceptDef* def = item->def;
    // Items hold only four values, so further groups have nothing to add.
    const int groups = std::min(kConceptAttribModGroupsMax, eaSize(&def->ppAttribModGroups));
    for (int i = 0; i < groups; ++i) {
        // concept_FitsBoost has already ruled out null groups, so the name is read without a test.
        const PowerVar* var = basepower_FindVar(base->ppVars, def->ppAttribModGroups[i]->pchName);
        // The value is added, not assigned: 0.2 applied to a variable at 0.1 gives 0.3, several
        // concepts add up, and applying one item twice counts twice. An index outside the boost's
        // array is skipped.
        if (var && var->iIndex >= 0 && var->iIndex < kBoostVarCount) boost->afVars[var->iIndex] += item->afVars[i];
    }
    for (int i = eaSize(&def->ppPowerupSlotCost) - 1; i >= 0; --i) boost_AddComponent(boost, def->ppPowerupSlotCost[i]);
    return boost;
}

// The record has the same fields with or without an item, since the receiver reads the id and all
// four values unconditionally. No item gives id 0 and zeros.
void conceptItem_Send(Packet* packet, const ConceptItem* item) {
    pktSendBitsPack(packet, kIdPack, item && item->def ? uint32_t(item->def->id) : 0);
    for (int i = 0; i < kConceptAttribModGroupsMax; ++i) pktSendF32(packet, item ? item->afVars[i] : 0.0f);
}

ConceptItem* conceptItem_Receive(ConceptItem* out, Packet* packet) {
    const int id = int(pktGetBitsPack(packet, kIdPack));
    float values[kConceptAttribModGroupsMax];
    // All values are read before the id is judged, so after a refused id the packet stands at the
    // next record.
    for (float& v : values) v = pktGetF32(packet);
    // Checked once after the last read, so a packet that ran short creates no item and leaves out
    // unchanged.
    if (packet->stream.errorFlags) return nullptr;
    return conceptItem_Init(id, out, values);
}

void concept_Install() {
    // Starts from the services already installed and replaces two entries; starting from an empty
    // set would drop those installed by others.
    GenericInvServices services = genericinv_Services();
    services.conceptItemInit = &conceptItem_Init;
    services.conceptItemDestroy = &conceptItem_Destroy;
    genericinv_SetServices(services);
}
