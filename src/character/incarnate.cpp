/*
 * Answers which incarnate slots are open, how far their badges have come and which of their powers
 * a character owns or has in use, keeping no state of its own. A slot number picks a power set
 * name and a badge name from two tables at the same position. The badge name leads to a state word
 * that holds both progress and ownership. The set name leads through the power dictionary to base
 * powers, and from those to the character's own Power. Each lookup passes null on when it fails,
 * so a chain ends in null, false or 0.
 */
#include "character/incarnate.h"

#include <cstdint>
#include <cstdio>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entservices.h"

namespace {

// The position is the slot number, so this order must match kBadgeNames, and Alpha must stay at 0
// because incarnate_AlphaUnlocked asks for slot 0.
constexpr const char* kSetNames[kIncarnateSlots] = {"Alpha",     "Destiny",   "Genesis", "Hybrid",
                                                    "Interface", "Judgement", "Lore",    "Mind",
                                                    "Vitae",     "Omega"};
constexpr const char* kBadgeNames[kIncarnateSlots] = {
    "IncarnateAlphaSlot",     "IncarnateDestinySlot",   "IncarnateGenesisSlot",
    "IncarnateHybridSlot",    "IncarnateInterfaceSlot", "IncarnateJudgementSlot",
    "IncarnateLoreSlot",      "IncarnateMindSlot",      "IncarnateVitaeSlot",
    "IncarnateOmegaSlot"};

bool validSlot(int slot) { return slot >= 0 && slot < kIncarnateSlots; }

// The slot badge's state word from the player's badge array, which the movement code keeps;
// false outside the slots, for an unknown badge or without player data.
bool slotBadgeState(int slot, const Entity* e, uint32_t* state) {
    if (!validSlot(slot) || !e) return false;
    // The facts themselves are not used; the call only establishes that the entity has player
    // data.
    CharPlayerFacts player;
    if (!charPlayerFacts(e, &player)) return false;
    // The badge reader is a hook, so it may be absent; the slot then reads as locked with no
    // progress.
    const auto badgeWord = VTR_HOOK_MEMBER(entSvcMovement(), badgeWord);
    return badgeWord && badgeWord(e, kBadgeNames[slot], state);
}

const Character* characterOf(const Entity* e) { return charEntCharacter(const_cast<Entity*>(e)); }

// Accepts null, so the result of an ownership lookup can be passed in unchecked.
bool inUse(const Power* power) { return power && !power->bDisabled; }

}  // namespace

const char* incarnate_SlotSetName(int slot) { return validSlot(slot) ? kSetNames[slot] : nullptr; }
const char* incarnate_SlotBadgeName(int slot) {
    return validSlot(slot) ? kBadgeNames[slot] : nullptr;
}

float incarnate_SlotProgress(int slot, const Entity* e) {
    uint32_t state = 0;
    // The mask drops the owned bit and other high bits before scaling: low bits of 500000 give
    // 50.0.
    return slotBadgeState(slot, e, &state) ? float(state & kIncarnateProgressMask) * 0.0001f : 0.0f;
}

bool incarnate_SlotUnlocked(int slot, const Entity* e) {
    uint32_t state = 0;
    return slotBadgeState(slot, e, &state) && (state & kBadgeOwnedBit);
}

bool incarnate_AlphaUnlocked(const Entity* e) { return incarnate_SlotUnlocked(0, e); }

const BasePowerSet* incarnate_GetSlotSet(int slot) {
    if (!validSlot(slot)) return nullptr;
    return powerdict_GetBasePowerSetByName(&g_PowerDictionary, kIncarnateCategory, kSetNames[slot],
                                           false);
}

const BasePower* incarnate_FindPower(int slot, const char* name) {
    const BasePowerSet* set = incarnate_GetSlotSet(slot);
    if (!set || !name) return nullptr;
    const BasePower* found = nullptr;
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        const BasePower* power = set->ppPowers[i];
        if (!power || !power->pchDisplayName) continue;
        const char* shown = localizedPrintf(power->pchDisplayName);
        // There is no break here, so a later power with the same shown name replaces an earlier
        // match.
        if (shown && nocase::equal(shown, name)) found = power;
    }
    if (found) return found;
    // Reached only when no shown name matched; unlike the first pass, this one stops at the first
    // match.
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        const BasePower* power = set->ppPowers[i];
        if (power && power->pchName && nocase::equal(power->pchName, name)) return power;
    }
    return nullptr;
}

Power* incarnate_OwnedPower(const Entity* e, const BasePower* power) {
    const Character* c = characterOf(e);
    return c && power ? character_OwnsPower(c, power) : nullptr;
}

Power* incarnate_OwnsPowerByName(const char* name, int slot, const Entity* e) {
    return validSlot(slot) ? incarnate_OwnedPower(e, incarnate_FindPower(slot, name)) : nullptr;
}

bool incarnate_OwnsPower(const Entity* e, const BasePower* power) {
    return incarnate_OwnedPower(e, power) != nullptr;
}

bool incarnate_OwnsPowerNamed(const char* name, int slot, const Entity* e) {
    return incarnate_OwnsPowerByName(name, slot, e) != nullptr;
}

bool incarnate_PowerInUse(const Entity* e, const BasePower* power) {
    return inUse(incarnate_OwnedPower(e, power));
}

bool incarnate_PowerInUseByFullName(const char* name, int slot, const Entity* e) {
    if (!name || !incarnate_SlotUnlocked(slot, e)) return false;
    const BasePowerSet* set = incarnate_GetSlotSet(slot);
    if (!set || !set->pchFullName) return false;
    char fullName[512];
    const int n = std::snprintf(fullName, sizeof fullName, "%s.%s", set->pchFullName, name);
    // snprintf returns the length it needed, so 512 or more means the name was cut; a cut name
    // must not be looked up, as it could name another power.
    if (n < 0 || size_t(n) >= sizeof fullName) return false;
    return incarnate_PowerInUse(
        e, powerdict_GetBasePowerByFullName(&g_PowerDictionary, fullName, false));
}

const Power* incarnate_GetSlottedPower(int slot, const Entity* e) {
    if (!incarnate_SlotUnlocked(slot, e)) return nullptr;
    const BasePowerSet* set = incarnate_GetSlotSet(slot);
    const Character* c = characterOf(e);
    if (!set || !c || !character_FindPowerSet(c, set)) return nullptr;
    // Follows the definition's order, not the order in which the character gained the powers.
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        const Power* owned = set->ppPowers[i] ? character_OwnsPower(c, set->ppPowers[i]) : nullptr;
        if (inUse(owned)) return owned;
    }
    return nullptr;
}

// When the two are equal, or either is NaN, the comparison is false and b is returned.
float minFloat(float a, float b) { return a < b ? a : b; }
