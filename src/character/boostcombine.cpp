#include "character/boostcombine.h"

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "system/error.h"
#include "system/rand.h"

namespace {

// r in [0, 1) from the runtime generator's 15 bits.
float drawChance() { return float(crtRand()) * (1.0f / 32768.0f); }

// The record an operand names, or null for an empty or out-of-range slot.
Boost* operandBoost(const Character* c, const BoostOperand* op) {
    if (!op) return nullptr;
    if (op->ppow) {
        Boost** slots = op->ppow->ppSlots;
        return op->idx >= 0 && op->idx < eaSize(&slots) ? slots[op->idx] : nullptr;
    }
    return c && op->idx >= 0 && op->idx < kCharacterBoostSlots ? c->boosts[op->idx] : nullptr;
}

void destroyOperand(Character* c, const BoostOperand* op) {
    if (op->ppow) power_DestroyBoost(op->ppow, op->idx);
    else character_DestroyBoost(c, op->idx);
}

// A level and combine count as the chance helpers read them.
Boost chanceView(const BoostOperand* op) {
    Boost view{};
    view.iLevel = op->iLevel;
    view.iNumCombines = op->iNumCombines;
    return view;
}

// One unit of the named salvage, when it is known and held and the amount held is within its
// limit; silently nothing otherwise.
void useSalvage(Character* c, const char* name, const char* reason) {
    const Salvage* salvage = salvage_IsEnhancementBooster(name);
    if (!salvage) return;
    const GenericInvItem* held = character_FindSalvageItem(c, salvage);
    if (!held) return;
    if (salvage->maxInventoryAmount && held->amount - 1 > salvage->maxInventoryAmount) return;
    character_AdjustSalvageEx(c, salvage, -1, reason);
}

}  // namespace

int boost_Combine(Character* c, const BoostOperand* a, const BoostOperand* b) {
    if (!c || !a || !b) return kBoostChangeRefused;
    const bool aKept = a->iLevel > b->iLevel ||
                       (a->iLevel == b->iLevel && a->iNumCombines >= b->iNumCombines);
    const BoostOperand* kept = aKept ? a : b;
    const BoostOperand* consumed = aKept ? b : a;
    // Everything is checked before the consumed enhancement goes: the result needs a power slot
    // to land in, and two enhancements in the inventory would otherwise both be lost.
    const BoostOperand* dest = kept->ppow ? kept : consumed;
    if (!dest->ppow) return kBoostChangeRefused;
    if (kept->ppow == consumed->ppow && kept->idx == consumed->idx) return kBoostChangeRefused;
    Boost* keptBoost = operandBoost(c, kept);
    if (!keptBoost || !keptBoost->ppowBase) {
        Errorf("Unable to find appropriate boost for combining original %s level %d\n",
               kept->ppowBase && kept->ppowBase->pchName ? kept->ppowBase->pchName : "(null)",
               kept->iLevel);
        return kBoostChangeRefused;
    }
    if (!operandBoost(c, consumed)) return kBoostChangeRefused;

    const float r = drawChance();
    const Boost keptView = chanceView(kept), consumedView = chanceView(consumed);
    const bool success = boost_SameSetCombineChance(&consumedView, &keptView) > r;

    destroyOperand(c, consumed);
    const int combines = kept->iNumCombines + (success ? 1 : 0);
    // Slotting over the kept enhancement replaces it; one from the inventory leaves it only
    // once the new one is in, so a refused slotting keeps it.
    const Boost* made = power_SlotBoost(keptBoost, dest->ppow, dest->idx, keptBoost->ppowBase,
                                        kept->iLevel, combines);
    if (made && !kept->ppow) character_DestroyBoost(c, kept->idx);
    return success ? kBoostChangeSucceeded : kBoostChangeFailed;
}

int boost_UseBooster(Character* c, const BoostOperand* op) {
    if (!c || !op || !op->ppow) return kBoostChangeRefused;
    Boost* boost = operandBoost(c, op);
    if (!boost || !boost->ppowBase) return kBoostChangeRefused;
    const float r = drawChance();
    const Boost view = chanceView(op);
    const bool success = boost_BoosterCombineChance(&view) > r;
    if (success)
        power_SlotBoost(boost, op->ppow, op->idx, boost->ppowBase, op->iLevel, op->iNumCombines + 1);
    useSalvage(c, kSalvageEnhancementBooster, "Booster");
    return success ? kBoostChangeSucceeded : kBoostChangeFailed;
}

int boost_UseCatalyst(Character* c, const BoostOperand* op) {
    if (!c || !op || !op->ppow) return kBoostChangeRefused;
    Boost* boost = operandBoost(c, op);
    if (!boost || !boost->ppowBase || !boost->ppowBase->pchBoostCatalystConversion)
        return kBoostChangeRefused;
    const BasePower* converted = powerdict_GetBasePowerByFullName(
        &g_PowerDictionary, boost->ppowBase->pchBoostCatalystConversion, false);
    if (!converted) return kBoostChangeRefused;
    if (!power_SlotBoost(nullptr, op->ppow, op->idx, converted, op->iLevel, 0))
        return kBoostChangeRefused;
    useSalvage(c, kSalvageEnhancementCatalyst, "Catalyst");
    return kBoostChangeSucceeded;
}
