// Power customisation of an entity: its lists in the player data and the list in use.
#include "entity/entpowercust.h"
#include "core/standin.h"

#include <cstring>

#include "character/character.h"
#include "character/powercust.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "entity/entplayer.h"

namespace {

// An entity without a character is priced as level 0, so the cost functions below accept a null
// entity.
int levelOf(const Entity* e) { return e && e->pchar ? e->pchar->level : 0; }

PowerCustPrice priceOf(Entity* e, const PowerCustList* oldList, const PowerCustList* newList,
                       const bool* colorCharged) {
    // The flag is copied in by value. The pricing call works on the copy, and each caller that was
    // given a pointer has to write the result back.
    return {e ? e->pchar : nullptr, oldList, newList, colorCharged && *colorCharged};
}

}  // namespace

PowerCustList* entPlayer_CurrentPowerCustList(Entity* e) {
    if (!e) return nullptr;
    if (!e->pl) return e->powerCust;
    const int slot = e->pl->curPowerCust;
    // A slot outside the array answers null and does not fall back to e->powerCust, so callers
    // must be ready for a player without a list.
    return slot >= 0 && slot < kEntPowerCustSlots ? e->pl->powerCustLists[slot] : nullptr;
}

bool powerCust_IsValid(const PowerCustomization* entry, Entity* e) {
    const PowerCustPalette* palettes = nullptr;
    // The hook runs only when it is installed and there is an entity. If palettes stays null, the
    // count passed on is forced to 0, so count and pointer cannot disagree.
    const int count = VTR_HOOK_INSTALLED(entLookCostume(), palettes) && e ? entLookCostume().palettes(e, &palettes) : 0;
    return powerCust_IsValidWithPalettes(entry, palettes, palettes ? count : 0);
}

bool powerCustList_IsValid(Entity* e, const PowerCustList* list) {
    // No list counts as valid, and so does an empty one, since the loop finds no entry to reject.
    if (!list) return true;
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i)
        if (!powerCust_IsValid(list->ppPowerCust[i], e)) return false;
    return true;
}

void powerCust_FillDefaults(Entity* e) {
    if (e) powerCust_FillDefaultsFor(e->pchar, e->powerCust);
}

void powerCust_FillDefaultsIfEmpty(Entity* e) {
    if (e && !powerCustList_HasDefinitions(e->powerCust)) powerCust_FillDefaults(e);
}

void powerCust_FillDefaultsAllSlots(Entity* e) {
    if (!e || !e->pl) return;
    // The fill functions work only on e->powerCust, so each slot's list is put there in turn.
    // Leaving the loop early would skip the restore below and leave the entity using another
    // slot's list.
    PowerCustList* inUse = e->powerCust;
    for (PowerCustList* list : e->pl->powerCustLists) {
        e->powerCust = list;
        powerCust_FillDefaultsIfEmpty(e);
    }
    e->powerCust = inUse;
}

const TailorPowersCostSet* powerCust_CostSet(Entity* e) { return powerCust_CostSetAt(levelOf(e)); }
const TailorPowersCostSet* powerCust_NextCostSet(Entity* e) { return powerCust_NextCostSetAt(levelOf(e)); }

int powerCust_EntryFee(Entity* e) { return powerCust_Interpolate(levelOf(e), &TailorPowersCostSet::iEntryFee); }

int powerCust_PowerCost(Entity* e, const BasePower* power, const PowerCustList* oldList,
                        const PowerCustList* newList, bool* colorCharged) {
    PowerCustPrice price = priceOf(e, oldList, newList, colorCharged);
    const int cost = powerCust_PowerCostIn(&price, power);
    // Carries the flag to the next call. If pricing one power sets it, a caller passing the same
    // bool for the next power starts that price with colorCharged already true.
    if (colorCharged) *colorCharged = price.colorCharged;
    return cost;
}

int powerCust_SetCost(Entity* e, const BasePowerSet* set, const PowerCustList* oldList,
                      const PowerCustList* newList, bool* colorCharged) {
    PowerCustPrice price = priceOf(e, oldList, newList, colorCharged);
    const int cost = powerCust_SetCostIn(&price, set);
    if (colorCharged) *colorCharged = price.colorCharged;
    return cost;
}

int powerCust_ChangeCost(Entity* e, const PowerCustList* oldList, const PowerCustList* newList,
                         bool* colorCharged) {
    PowerCustPrice price = priceOf(e, oldList, newList, colorCharged);
    const int cost = powerCust_ChangeCostIn(&price);
    if (colorCharged) *colorCharged = price.colorCharged;
    return cost;
}

int powerCust_TotalCost(Entity* e, const PowerCustList* oldList) {
    const PowerCustList* working = VTR_CALL_HOOK(entLookCostume(), tailorPowerCustList);
    // With a null flag pointer the price starts as not yet charged for colour, and the final flag
    // is dropped because this call covers the whole price.
    PowerCustPrice price = priceOf(e, oldList, working, nullptr);
    return powerCust_TotalCostIn(&price);
}

bool entPowerCustomization(Entity* e, const BasePower* power, const char** token, unsigned char primary[4],
                           unsigned char secondary[4]) {
    const PowerCustomization* entry = e ? powerCustList_Find(e->powerCust, power) : nullptr;
    // On false the three outputs are untouched, so the caller must not read them. On true the
    // token points at the entry's own text and is not a copy, while the colours are copied.
    if (!entry) return false;
    *token = entry->pchToken;
    std::memcpy(primary, entry->color1, 4);
    std::memcpy(secondary, entry->color2, 4);
    return true;
}
