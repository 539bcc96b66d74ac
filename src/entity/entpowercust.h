// Power customisation as an entity holds it: the list of its current costume slot, its check
// against the palettes of the entity's costume, the default lists and the tailor's price.
#pragma once

struct BasePower;
struct BasePowerSet;
struct Entity;
struct PowerCustList;
struct PowerCustomization;
struct TailorPowersCostSet;

// The player's list of the current costume slot (the entity's own list in use otherwise).
PowerCustList* entPlayer_CurrentPowerCustList(Entity* e);

bool powerCust_IsValid(const PowerCustomization* entry, Entity* e);
// Valid when every entry is.
bool powerCustList_IsValid(Entity* e, const PowerCustList* list);

// The entity's current list: entries without a definition dropped, the customisable powers of
// its current sets added.
void powerCust_FillDefaults(Entity* e);
// The same only when no entry of the current list has a definition.
void powerCust_FillDefaultsIfEmpty(Entity* e);
// For each of the player's costume slots in turn; the list in use is restored.
void powerCust_FillDefaultsAllSlots(Entity* e);

const TailorPowersCostSet* powerCust_CostSet(Entity* e);
const TailorPowersCostSet* powerCust_NextCostSet(Entity* e);
int powerCust_EntryFee(Entity* e);
// Price parts from an old list to a new one; colorCharged is shared by one whole price.
int powerCust_PowerCost(Entity* e, const BasePower* power, const PowerCustList* oldList,
                        const PowerCustList* newList, bool* colorCharged);
int powerCust_SetCost(Entity* e, const BasePowerSet* set, const PowerCustList* oldList,
                      const PowerCustList* newList, bool* colorCharged);
int powerCust_ChangeCost(Entity* e, const PowerCustList* oldList, const PowerCustList* newList,
                         bool* colorCharged);
// From the old list to the tailor's working list, with the entry fee; 0 for no change.
int powerCust_TotalCost(Entity* e, const PowerCustList* oldList);

// The entity's entry for a definition: its token and tints (the character links' form).
bool entPowerCustomization(Entity* e, const BasePower* power, const char** token,
                           unsigned char primary[4], unsigned char secondary[4]);
