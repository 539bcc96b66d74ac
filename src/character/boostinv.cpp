// The enhancement inventory's slots and the levels of slotted enhancements.
#include "character/boostinv.h"

#include <algorithm>

#include "character/boost.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"

namespace {

// Both ends are checked, so callers can index c->boosts directly afterwards. The -1 that
// character_AddBoostAt takes as "first empty slot" fails this test, which is why that function
// turns it into a range before calling here.
bool validSlot(int slot) {
    return slot >= 0 && slot < kCharacterBoostSlots;
}

// Counts over the whole array, not just the first boostInventorySize slots, because an unchecked
// add can fill a slot while the inventory is already at its limit.
int filledSlots(const Character* c) {
    return int(std::count_if(std::begin(c->boosts), std::end(c->boosts),
                             [](const Boost* b) { return b != nullptr; }));
}

}  // namespace

Boost* character_SetBoost(Character* c, int slot, const BasePower* base, int level, int combines,
                          const float* vars, int varCount, const BoostComponent* components,
                          int componentCount) {
    if (!c || !validSlot(slot)) return nullptr;
    // Made before the old one goes: the values may be read from the record being replaced.
    Boost* made = boost_Create(base, slot, nullptr, level, combines, vars, varCount, components,
                               componentCount);
    boost_Destroy(c->boosts[slot]);
    // Whatever boost_Create gave is stored. Were it null, the slot would end up empty rather than
    // keep a pointer to the destroyed record.
    c->boosts[slot] = made;
    return made;
}

Boost* character_SetBoostFromCopy(const Boost* boost, Character* c, int slot) {
    if (!boost) return nullptr;
    return character_SetBoost(c, slot, boost->ppowBase, boost->iLevel, boost->iNumCombines,
                              boost->afVars, kBoostVarCount, boost->aComponents,
                              boost_CountComponents(boost->aComponents));
}

int character_AddBoostAt(int slot, Character* c, const BasePower* base, int level, int combines,
                         bool ignoreFull) {
    if (!c || (!ignoreFull && character_BoostInventoryFull(c))) return -1;
    // A slot of -1 becomes the range 0 to 69 and any other slot a range of one, so a single loop
    // serves both. Slot 12 gives first = last = 12; slot -5 gives first = -5, which validSlot
    // turns away.
    const int first = slot == -1 ? 0 : slot;
    const int last = slot == -1 ? kCharacterBoostSlots - 1 : slot;
    if (!validSlot(first)) return -1;
    for (int i = first; i <= last; ++i) {
        if (c->boosts[i]) continue;
        return character_SetBoost(c, i, base, level, combines, nullptr, 0, nullptr, 0) ? i : -1;
    }
    return -1;
}

int character_AddBoostAtUnchecked(int slot, Character* c, const BasePower* base, int level,
                                  int combines) {
    return character_AddBoostAt(slot, c, base, level, combines, true);
}

int character_AddBoost(Character* c, const BasePower* base, int level) {
    return character_AddBoostAt(-1, c, base, level, 0, false);
}

int character_AddBoostUnchecked(Character* c, const BasePower* base, int level, int combines) {
    return character_AddBoostAt(-1, c, base, level, combines, true);
}

void character_SwapInventoryBoosts(Character* c, int a, int b) {
    if (!c || !validSlot(a) || !validSlot(b)) return;
    // The clone is taken before slot b is overwritten, because character_SetBoost destroys what b
    // held. Slot a is read directly, as its values are used before anything replaces it. An empty
    // side empties the other, so swapping a filled slot with an empty one amounts to a move.
    Boost* copyOfB = c->boosts[b] ? boost_Clone(c->boosts[b]) : nullptr;
    if (const Boost* fromA = c->boosts[a]) {
        character_SetBoost(c, b, fromA->ppowBase, fromA->iLevel, fromA->iNumCombines,
                           fromA->afVars, kBoostVarCount, fromA->aComponents,
                           kBoostComponentCount);
    } else {
        character_DestroyBoost(c, b);
    }
    if (copyOfB) {
        character_SetBoost(c, a, copyOfB->ppowBase, copyOfB->iLevel, copyOfB->iNumCombines,
                           copyOfB->afVars, kBoostVarCount, copyOfB->aComponents,
                           kBoostComponentCount);
        boost_Destroy(copyOfB);
    } else {
        character_DestroyBoost(c, a);
    }
}

void character_DestroyBoost(Character* c, int slot) {
    if (!c || !validSlot(slot)) return;
    boost_Destroy(c->boosts[slot]);
    c->boosts[slot] = nullptr;
}

Boost* character_TakeBoostFromInventory(int slot, Character* c) {
    if (!c || !validSlot(slot)) return nullptr;
    Boost* boost = c->boosts[slot];
    // Cleared without boost_Destroy, unlike character_DestroyBoost, so the record outlives its
    // slot and the caller must dispose of it.
    c->boosts[slot] = nullptr;
    return boost;
}

bool character_BoostInventoryFull(const Character* c) {
    return c && filledSlots(c) >= c->boostInventorySize;
}

int character_CountBoostInventory(const Character* c) {
    // Unchecked adds can take the count past the limit: with a size of 10 and 12 slots filled the
    // difference is -2, and 0 is returned. A null character has no free slots, although
    // character_BoostInventoryFull does not call it full.
    return c ? std::max(0, c->boostInventorySize - filledSlots(c)) : 0;
}

const Boost* character_GetSetBoostAt(const Character* c, int slot, bool flag) {
    if (!c || !flag || !validSlot(slot)) return nullptr;
    const Boost* boost = c->boosts[slot];
    return boost && boost->ppowBase && boost->ppowBase->pBoostSetMember ? boost : nullptr;
}

void character_SetAllBoostLevels(int level, Character* c) {
    if (!c) return;
    level = std::max(level, 0);
    for (int s = 0; s < eaSize(&c->powerSets); ++s) {
        PowerSet* set = c->powerSets[s];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) {
            Power* power = set->ppPowerList[p];
            if (!power) continue;
            for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
                if (Boost* boost = power->ppSlots[i]) {
                    boost->iLevel = level;
                    boost->iNumCombines = 0;
                }
            }
            // Reset for a power with empty slots too, since the flag belongs to the power and not
            // to an enhancement.
            power->bSlotsCurrent = 0;
        }
    }
}
