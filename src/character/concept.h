// Concepts: inventory items that, slotted into an invention, add to the variables of the
// enhancement being invented and demand powerup components. The definitions with their
// checks and look-ups, the concept item instance, and the application to an enhancement.
#pragma once

#include <cstdint>

#include "character/itemdict.h"
#include "character/rewardtoken.h"
#include "file/parsetable.h"

struct BasePower;
struct Boost;
struct PowerVar;

inline constexpr int kConceptAttribModGroupsMax = 4;
inline constexpr int kConceptItemPoolChunk = 64;

enum ConceptUiFlag : uint32_t {
    kConceptUiFlag_ShowAttribmod = 1,
    kConceptUiFlag_ShowRange = 2,
};

struct ConceptAttribModGroup {
    const char* pchName;  // a variable of the enhancement
    float fMin;
    float fMax;
    uint32_t uiFlags;
};

struct ConceptReward {
    int32_t type;
    float param;
};

struct ConceptHardenReward {
    int32_t type;
    float param0;
    float param1;
};

// Begins with its id and name, as every item definition does (ItemDefHeader).
struct ConceptDef {
    int32_t id;  // from the item-id map
    const char* pchName;
    const char* pchDisplayName;
    const char* pchDisplayHelp;
    const char* pchDisplayShortHelp;
    const char* pchIcon;
    ConceptAttribModGroup** ppAttribModGroups;
    RewardSlot** ppPowerupSlotCost;
    int32_t iSellBack;
    float fEndurance;
    const char** ppchRewardTables;
    float fChance;
    int32_t iSlotUsage;  // never fewer than the powerup cost entries
    ConceptReward** ppPECreationRewards;
    ConceptHardenReward** ppHardenRewards;
    ConceptReward** ppSlottedAffectingRewards;
    ConceptReward** ppHardenedAffectingRewards;
};

struct ConceptDictionary {
    ConceptDef** ppConcepts;
};

// From the pool "ConceptItem": the definition and one value per AttribModGroup.
struct ConceptItem {
    const ConceptDef* def;
    float afVars[kConceptAttribModGroupsMax];
};

extern const ParseTableRow ParseConceptDef[];
// A file of Concept blocks.
extern const ParseTableRow ParseConceptDictionary[];
extern ConceptDictionary g_ConceptDefs;

// Builds the id array and name index (g_ConceptDict, from the concept id map) and checks every
// definition, raising SlotUsage to the powerup cost count. Always true.
bool concept_FinalizeDefs(ConceptDictionary* dict, bool shared);
ConceptDictionary* concept_GetDictionary();
bool concept_IdValid(int id);
const ConceptDef* concept_GetById(int id);
const ConceptDef* concept_GetByName(const char* name);
// The group of that name (case ignored), searched from the last; -1 for none.
int concept_FindAttribModGroup(const ConceptDef* def, const char* name);
int concept_Count();

// Null for an invalid id or no values.
ConceptItem* conceptItem_Create(int id, const float* values);
// With no item, conceptItem_Create; else refills it (values zeroed first).
ConceptItem* conceptItem_Init(int id, ConceptItem* item, const float* values);
void conceptItem_Destroy(ConceptItem* item);

// The variable of that name (case ignored), searched from the last.
const PowerVar* basepower_FindVar(PowerVar* const* vars, const char* name);
// Every group names a variable of the enhancement's base power.
bool concept_FitsBoost(const ConceptDef* def, const BasePower* base);
// Adds the item's values to the boost's variables and the concept's components to the boost.
Boost* boost_ApplyConcept(Boost* boost, const BasePower* base, const ConceptItem* item);

// The concept record of the inventory transfer: Packed(5) id (0 for none), four F32.
void conceptItem_Send(Packet* packet, const ConceptItem* item);
// Without out, a new item; with out, out refilled. None for id 0, an invalid id or an empty
// entry.
ConceptItem* conceptItem_Receive(ConceptItem* out, Packet* packet);

// Installs the concept items into the generic inventories.
void concept_Install();
