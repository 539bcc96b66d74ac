// Buying, stacking, granting and removing owned powers, and the tests that decide them.
#include "character/powerbuy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "character/boost.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"
#include "system/timing.h"

namespace {

constexpr char kTemporaryPowers[] = "Temporary_Powers";
constexpr char kAccolades[] = "Accolades";
constexpr char kPrestige[] = "prestige";

int32_t clamp32(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

// Whole seconds as the data round them: add 0.5 and truncate; kept inside 32 bits.
int64_t roundSeconds(double seconds) {
    // Only NaN differs from itself; it becomes 0 because converting it to an integer is undefined.
    if (!(seconds == seconds)) return 0;
    // The clamp comes before the conversion, since a double outside the integer's range has no
    // defined result. 2.5 gives 3, and -2.5 gives -2 because truncation goes toward zero.
    return clamp32(int64_t(std::clamp(seconds + 0.5, -2147483648.0, 2147483647.0)));
}

// An empty expression passes without being evaluated, so definitions without requirements are open
// to everyone.
bool requiresPass(const char* const* words, const char* source, const Character* c) {
    return !eaSize(&words) || chareval_Eval(source, words, c) != 0;
}

// The set's Available level of its power at index; 0 past the list.
int availableAt(const BasePowerSet* set, int index) {
    return set && index >= 0 && index < eaSize(&set->piAvailable) ? set->piAvailable[index] : 0;
}

// Players of access level 0 take only powers open to them, except "prestige" powers.
bool passesAvailability(const Character* c, const BasePower* power) {
    if (!charEntIsPlayer(c->entity) || charEntFacts(c->entity).accessLevel != 0) return true;
    if (power->pchName && nocase::startsWith(power->pchName, kPrestige)) return true;
    return character_IsPowerAvailable(c, power);
}

bool hasUseLimit(const BasePower* power) {
    return power->iNumCharges > 0 || power->fUsageTime > 0;
}
bool hasLifetime(const BasePower* power) {
    return power->fLifetime > 0 || power->fLifetimeInGame > 0;
}
// The stacking flag alone is not enough: without charges, usage time or a lifetime there is no
// amount that a second purchase could add to.
bool stacks(const BasePower* power) {
    return power->bStackingUsage && (hasUseLimit(power) || hasLifetime(power));
}

// The caps of a stack: a cap of 0, or a negative one, falls back to the amount one purchase
// gives.
int64_t chargeCap(const BasePower* power) {
    return power->iMaxNumCharges > 0 ? power->iMaxNumCharges : power->iNumCharges;
}
float usageCap(const BasePower* power) {
    return power->fMaxUsageTime > 0 ? power->fMaxUsageTime : power->fUsageTime;
}
float lifetimeCap(const BasePower* power) {
    return power->fMaxLifetime > 0 ? power->fMaxLifetime : power->fLifetime;
}
float inGameCap(const BasePower* power) {
    return power->fMaxLifetimeInGame > 0 ? power->fMaxLifetimeInGame : power->fLifetimeInGame;
}

// Widened to 64 bits so that the lifetime sums can go past the 32-bit range before they are
// clamped.
int64_t now() { return int64_t(timerServerSecondsSince2000()); }

// The instances of the power in a set's list, and the last one.
int countIn(const PowerSet* set, const BasePower* power, Power** last) {
    // Instances are matched by definition pointer. *last is left untouched when there is no match,
    // so callers set it to null first.
    int count = 0;
    if (!set) return 0;
    for (int i = 0; i < eaSize(&set->ppPowerList); ++i) {
        Power* owned = set->ppPowerList[i];
        if (!owned || owned->pDefinition != power) continue;
        ++count;
        if (last) *last = owned;
    }
    return count;
}

void stackOnto(Power* owned, const BasePower* power) {
    if (power->iNumCharges > 0) {
        // The sum is made in 64 bits so it cannot overflow before the cap applies. With 6 charges
        // left, 5 per purchase and a cap of 8, the result is 8.
        const int64_t charges = int64_t(owned->iChargesLeft) + power->iNumCharges;
        owned->iChargesLeft = clamp32(std::min(charges, chargeCap(power)));
    }
    if (power->fUsageTime > 0)
        owned->fUsageLeft = std::min(owned->fUsageLeft + power->fUsageTime, usageCap(power));
    if (power->fLifetime > 0) {
        const int64_t life = roundSeconds(power->fLifetime);
        const int64_t cap = roundSeconds(lifetimeCap(power));
        // A lifetime is extended by moving the creation time forward, as the time left is created
        // + lifetime - now. With a lifetime of 100, a cap of 150 and now at 1000, a power created
        // at 940 moves to 1040 and has 140 left.
        int64_t created = int64_t(owned->iCreatedAt) + life;
        const int64_t t = now();
        // Past the cap, the creation time is set so that exactly the cap remains. With the same
        // numbers, a power created at 980 would move to 1080 and have 180 left, so it becomes
        // 1050, which lies in the future.
        if (double(created) + power->fLifetime - double(t) > double(cap)) created = t + cap - life;
        owned->iCreatedAt = clamp32(created);
    }
    if (power->fLifetimeInGame > 0) {
        // The age may go below zero, which stands for more than one lifetime left. With a lifetime
        // of 100, an age of 30 and a cap of 150, the age becomes -70, leaving 170, and is then
        // raised to -50.
        owned->fInGameAge -= power->fLifetimeInGame;
        const float cap = inGameCap(power);
        if (power->fLifetimeInGame - owned->fInGameAge > cap)
            owned->fInGameAge = power->fLifetimeInGame - cap;
    }
}

// The level bought of a new power: forced, the parent set's Available level for an auto-issue
// power that does not keep its level, else the character's level.
int levelBought(const Character* c, const BasePower* power) {
    // This case is decided before iForceLevelBought, so a forced level does not reach an
    // auto-issue power found in its parent set. A power missing from the parent's list falls
    // through to the last line.
    if (power->bAutoIssue && !power->bAutoIssueSaveLevel && power->psetParent) {
        const BasePowerSet* parent = power->psetParent;
        for (int i = eaSize(&parent->ppPowers) - 1; i >= 0; --i) {
            if (parent->ppPowers[i] == power) return availableAt(parent, i);
        }
    }
    return power->iForceLevelBought >= 0 ? power->iForceLevelBought : c->level;
}

bool tradeableTests(const Character* c, const Power* power) {
    if (!c || !power || !power->pDefinition) return false;
    const BasePower* def = power->pDefinition;
    // A running timer refuses the trade whatever the type. Auto powers are exempt just from the
    // test for being switched on.
    if (power->fTimer != 0 || !def->bTradeable) return false;
    return !power->bActive || def->eType == kPowerType_Auto;
}

}  // namespace

// ---- Queries ----

Power* character_OwnsPowerByUID(const Character* c, uint32_t id, int crc) {
    if (!c) {
        Errorf("character_OwnsPowerByUID() received a null Character!");
        return nullptr;
    }
    void* found = nullptr;
    if (!c->powersById || !stashIntFindPointer(c->powersById, int(id), &found) || !found)
        return nullptr;
    auto* power = static_cast<Power*>(found);
    // The id alone is not trusted to name the right power: the CRC of the definition must agree as
    // well. A mismatch gives null without a report, like an unknown id.
    return power->pDefinition && power->pDefinition->crcFullName == crc ? power : nullptr;
}

Power* character_GetPowerAt(const Character* c, int setIndex, int powerIndex) {
    if (!c || setIndex < 0 || setIndex >= eaSize(&c->powerSets)) return nullptr;
    const PowerSet* set = c->powerSets[setIndex];
    if (!set || powerIndex < 0 || powerIndex >= eaSize(&set->ppPowerList)) return nullptr;
    return set->ppPowerList[powerIndex];
}

bool character_IsPowerSetAvailable(int level, const char** failedText, const BasePowerSet* set,
                                   const Character* c) {
    if (!set || !c) return false;
    // The specialisation test is asked only for sets that have a SpecializeAt, because
    // character_CanSpecializeInPowerSet answers false for a set without one.
    if (set->iSpecializeAt > 0 && !character_CanSpecializeInPowerSet(set, c, level)) return false;
    if (eaSize(&set->ppchSetBuyRequires) &&
        !requiresPass(set->ppchSetBuyRequires, set->pchSourceFile, c)) {
        // The failed text is written for this refusal alone. A caller that shows it must set its
        // pointer beforehand, since the other false returns leave it as it was.
        if (failedText) *failedText = set->pchSetBuyRequiresFailedText;
        return false;
    }
    for (int i = 0; i < eaSize(&set->ppPowers); ++i) {
        const BasePower* power = set->ppPowers[i];
        if (!power || availableAt(set, i) > level) continue;
        // One open power is enough, whether or not the character already owns it. A set whose
        // powers are all above the level, or that has none, ends in false.
        if (requiresPass(power->ppchBuyRequires, power->pchSourceFile, c)) return true;
    }
    return false;
}

bool character_IsPowerSetAvailable(const BasePowerSet* set, const Character* c) {
    return c && character_IsPowerSetAvailable(c->level, nullptr, set, c);
}

bool character_IsPowerAvailable(const Character* c, const BasePower* power) {
    if (!c || !power || basePower_GetAvailable(power) > c->level) return false;
    return requiresPass(power->ppchBuyRequires, power->pchSourceFile, c);
}

bool character_CanSpecializeInPowerSet(const BasePowerSet* set, const Character* c, int level) {
    return set && set->iSpecializeAt > 0 && level >= set->iSpecializeAt &&
           requiresPass(set->ppchSpecializeRequires, set->pchSourceFile, c);
}

bool powerset_SpecializeRequiresPass(const BasePowerSet* set, const Character* c) {
    return set && set->iSpecializeAt > 0 &&
           requiresPass(set->ppchSpecializeRequires, set->pchSourceFile, c);
}

// The level reaches just the specialisation test, so a caller that cares about a power's Available
// level must check it separately, as character_GrantAutoIssuePowers does.
bool character_CanBuyPowerNow(const BasePower* power, const Character* c, int level) {
    if (!power || !c) return false;
    const BasePowerSet* set = power->psetParent;
    if (set && set->iSpecializeAt > 0 && !character_CanSpecializeInPowerSet(set, c, level))
        return false;
    if (!requiresPass(power->ppchBuyRequires, power->pchSourceFile, c)) return false;
    return !character_OwnsPower(c, power);
}

bool character_CanBuyPowerAtLevel(const BasePower* power, const Character* c) {
    return c && character_CanBuyPowerNow(power, c, c->level);
}

bool character_CanBuyPowerAnyLevel(const BasePower* power, const Character* c) {
    return character_CanBuyPowerNow(power, c, kPowerBuyAnyLevel);
}

bool character_CanStackPower(const Character* c, const BasePower* power) {
    if (!c || !power || !passesAvailability(c, power)) return false;
    Power* owned = nullptr;
    int count = 0;
    // Stops at the first set, from the end, that holds the power, so the count and the owned
    // instance belong to one set.
    for (int i = eaSize(&c->powerSets) - 1; i >= 0 && !count; --i)
        count = countIn(c->powerSets[i], power, &owned);
    // From here on the purchase would go onto the owned instance, so its caps decide. Unlike
    // stackOnto, which trims to the cap, the tests below refuse any purchase that would lose part
    // of its amount; landing exactly on a cap is accepted.
    if (!owned || count < power->iNumAllowed || !stacks(power)) return true;
    if (power->iNumCharges > 0 &&
        int64_t(owned->iChargesLeft) + power->iNumCharges > chargeCap(power))
        return false;
    if (power->fUsageTime > 0 && owned->fUsageLeft + power->fUsageTime > usageCap(power))
        return false;
    // Twice the lifetime is the owned one plus the one being bought. With a lifetime of 100, a cap
    // of 150 and 60 seconds left, the total would be 160 and the purchase is refused.
    if (power->fLifetime > 0 &&
        double(owned->iCreatedAt) + 2.0 * power->fLifetime - double(now()) >
            double(roundSeconds(lifetimeCap(power))))
        return false;
    if (power->fLifetimeInGame > 0 &&
        2.0f * power->fLifetimeInGame - owned->fInGameAge > inGameCap(power))
        return false;
    return true;
}

bool character_IsPowerUsableAtCombatLevel(const Character* c, const Power* power) {
    if (!c || !power || !power->pDefinition) return false;
    if (power->pDefinition->bIgnoreLevelBought) return true;
    const PowerSet* set = power->pOwnerSet;
    const BasePowerSet* base = set ? set->pDefinition : nullptr;
    const PowerCategory* category = base ? base->pcatParent : nullptr;
    // A power that cannot be traced to a category is not limited by level.
    if (!category) return true;
    if (category->pchName && nocase::equal(category->pchName, kTemporaryPowers) &&
        !(base->pchName && nocase::equal(base->pchName, kAccolades)))
        return true;
    // At combat level 10 and level 30 the limit is 15; at combat level 10 and level 12 it is 12,
    // as the character's own level is the lower.
    return power->iLevelTaken <= std::min(c->combatLevel + 5, c->level);
}

bool character_ModesAllowPower(const Character* c, const BasePower* power) {
    if (!c || !power) return false;
    const int required = eaSize(&power->pModesRequired);
    bool some = required == 0;
    // One matching mode satisfies the whole required list, while a single disallowed mode below is
    // enough to refuse.
    for (int i = 0; i < required && !some; ++i) some = character_HasMode(c, power->pModesRequired[i]);
    if (!some) return false;
    for (int i = 0; i < eaSize(&power->pModesDisallowed); ++i) {
        if (character_HasMode(c, power->pModesDisallowed[i])) return false;
    }
    return true;
}

bool character_OwnsAllClassPowers(const Character* c) {
    if (!c) return false;
    ClassCategoryIter iter;
    for (const PowerCategory* category = character_FirstCategory(&iter, c); category;
         category = character_NextCategory(&iter)) {
        for (int s = 0; s < eaSize(&category->ppPowerSets); ++s) {
            const BasePowerSet* set = category->ppPowerSets[s];
            if (!set) continue;
            for (int p = 0; p < eaSize(&set->ppPowers); ++p) {
                const BasePower* power = set->ppPowers[p];
                // Powers above the limit are passed over, as character_BuyAllClassPowers does not
                // buy them either; the two must use the same limit or a full purchase would not
                // count as complete.
                if (!power || availableAt(set, p) > kPowerClassAvailableMax) continue;
                if (!character_OwnsPower(c, power)) return false;
            }
        }
    }
    return true;
}

bool power_IsTradeable(const Character* c, const Power* power) { return tradeableTests(c, power); }

bool character_CanReceiveTradedPower(const Character* c, const Power* power) {
    if (!tradeableTests(c, power)) return false;
    const BasePower* def = power->pDefinition;
    const PowerSet* owned = character_FindPowerSet(c, def->psetParent);
    // A character without the set holds no instance of the power, so nothing can be over the
    // limit.
    return !owned || countIn(owned, def, nullptr) < def->iNumAllowed;
}

// ---- Changes ----

Power* character_BuyPowerEx(Character* c, PowerSet* set, const BasePower* power, bool* granted,
                            uint32_t requestedId, Character* other) {
    if (!c || !set || !power) return nullptr;
    if (!passesAvailability(c, power)) return nullptr;
    // The set as the character's list holds it at its index; a set outside the list is used
    // as it is.
    PowerSet* target = set;
    // The caller's set serves mainly as an index into the current list. The entry found there is
    // used even when it is a different object from the one passed.
    if (set->iIndex >= 0 && set->iIndex < eaSize(&c->powerSets) && c->powerSets[set->iIndex])
        target = c->powerSets[set->iIndex];
    Power* last = nullptr;
    const int count = countIn(target, power, &last);
    bool given = false;
    // With the limit reached and no stacking, the caller gets the existing instance back; *granted
    // is what tells this apart from a purchase.
    Power* result = last;
    if (count < power->iNumAllowed) {
        Power* created = powerset_AddPower(power, target, requestedId, other);
        // This and the refusals above return before *granted is written, so callers start it at
        // false.
        if (!created) return nullptr;
        created->iLevelTaken = levelBought(c, power);
        power_SetFreeBoostSlots(created);
        // The change mark is set here for a new instance; stacking alters the counters of an owned
        // one and leaves the mark alone.
        c->powersChanged = 1;
        given = true;
        result = created;
    } else if (last && stacks(power)) {
        // No instance to stack onto (a NumAllowed of 0 or less) gives nothing.
        stackOnto(last, power);
        given = true;
    }
    if (granted) *granted = given;
    return result;
}

Power* character_BuyPower(PowerSet* set, Character* c, const BasePower* power) {
    bool granted = false;
    return character_BuyPowerEx(c, set, power, &granted, 0, nullptr);
}

Power* character_AddRewardPower(const BasePower* power, Character* c) {
    if (!c) {
        Errorf("character_AddRewardPower() received a null Character!");
        return nullptr;
    }
    if (!power) {
        Errorf("character_AddRewardPower() received a null BasePower!");
        return nullptr;
    }
    PowerSet* set = character_OwnPowerSet(power->psetParent, c);
    bool granted = false;
    Power* bought = character_BuyPowerEx(c, set, power, &granted, 0, nullptr);
    // BuyPowerEx also returns an existing instance when it gave nothing, so the flag must be
    // checked or a refused reward would look like a granted one.
    return granted ? bought : nullptr;
}

bool character_AddRewardPowerCopy(const Power* source, Character* c) {
    // A null source is passed on as a null definition, which gets reported there and returns null,
    // so source is not read below.
    Power* copy = character_AddRewardPower(source ? source->pDefinition : nullptr, c);
    if (!copy) return false;
    // The source's counters replace those the purchase set up, so a half-used power arrives half
    // used. The level bought is not copied and stays as the purchase decided it.
    copy->iChargesLeft = source->iChargesLeft;
    copy->fUsageLeft = source->fUsageLeft;
    copy->fInGameAge = source->fInGameAge;
    copy->iCreatedAt = source->iCreatedAt;
    copy->iUseValue = source->iUseValue;
    return true;
}

void character_GrantAutoIssuePowers(Character* c) {
    if (!c) return;
    // The count is taken before any purchase, so sets added at the end meanwhile are not visited;
    // the second test in the loop keeps the index in range should the list shrink.
    const int sets = eaSize(&c->powerSets);
    for (int s = 0; s < sets && s < eaSize(&c->powerSets); ++s) {
        PowerSet* set = c->powerSets[s];
        const BasePowerSet* base = set ? set->pDefinition : nullptr;
        if (!base) continue;
        for (int p = 0; p < eaSize(&base->ppPowers); ++p) {
            const BasePower* power = base->ppPowers[p];
            // The Available test is needed here because character_CanBuyPowerNow leaves it out.
            if (!power || !power->bAutoIssue || availableAt(base, p) > c->level) continue;
            if (character_OwnsPower(c, power) || !character_CanBuyPowerNow(power, c, c->level))
                continue;
            character_BuyPower(set, c, power);
        }
    }
}

void character_BuyAllClassPowers(Character* c) {
    if (!c) return;
    ClassCategoryIter iter;
    for (const PowerCategory* category = character_FirstCategory(&iter, c); category;
         category = character_NextCategory(&iter)) {
        // Powers already held in all builds count toward the limit of 999, and the count is read
        // afresh for each category. With 990 held, at most 9 purchases are tried before the
        // function returns.
        int attempts = character_CountPowersInAllBuilds(c);
        for (int s = 0; s < eaSize(&category->ppPowerSets); ++s) {
            const BasePowerSet* base = category->ppPowerSets[s];
            if (!base) continue;
            for (int p = 0; p < eaSize(&base->ppPowers); ++p) {
                if (attempts >= kPowerClassBuyMax) return;
                const BasePower* power = base->ppPowers[p];
                if (!power || availableAt(base, p) > kPowerClassAvailableMax) continue;
                if (character_OwnsPower(c, power)) continue;
                // The set is fetched only once a power is known to be missing, so no set is added
                // for powers that are passed over.
                PowerSet* set = character_OwnPowerSet(base, c);
                bool granted = false;
                character_BuyPowerEx(c, set, power, &granted, 0, nullptr);
                // Refused purchases count too, so this is a limit on attempts and not on powers
                // gained.
                ++attempts;
            }
        }
    }
}

void character_RemovePower(Character* c, const BasePower* power) {
    if (!c || !power) return;
    Power* owned = character_OwnsPower(c, power);
    // The owner is compared so that a power whose set belongs to another character is left alone.
    // One call removes one instance, even when several are owned.
    if (owned && owned->pOwnerSet && owned->pOwnerSet->pOwner == c)
        powerset_RemovePower(owned->pOwnerSet, owned);
}

Power* power_RemoveFromCharacter(Power* power, Character* c) {
    if (!power || !c || !power->pOwnerSet || power->pOwnerSet->pOwner != c) return power;
    powerset_RemovePower(power->pOwnerSet, power);
    // Null tells the caller that its pointer is no longer valid, so assigning the result back to
    // the same variable keeps it correct in both outcomes.
    return nullptr;
}

bool power_AddBoostSlot(Power* power) {
    if (!power || !power->pDefinition) return false;
    // Two limits apply: the slots bought, and the length of the whole slot list, which includes
    // slots that were not bought.
    if (power->iExtraSlots >= kPowerBoostSlotsBoughtMax ||
        eaSize(&power->ppSlots) >= power->pDefinition->iMaxBoosts)
        return false;
    ++power->iExtraSlots;
    eaPush(&power->ppSlots, nullptr);
    // Clearing the mark records that the slot list has changed; each change to ppSlots in the
    // functions here does the same.
    power->bSlotsCurrent = 0;
    return true;
}

bool power_RemoveBoostSlot(Power* power) {
    if (!power || power->iExtraSlots <= 0) return false;
    --power->iExtraSlots;
    // The entry's pointer is discarded, so a caller that wants to keep or free the enhancement
    // must take it from the last slot before calling.
    if (eaSize(&power->ppSlots)) eaPop(&power->ppSlots);
    power->bSlotsCurrent = 0;
    return true;
}

void power_SlotBoostsFromTemplate(Power* power, const PowerBoostTemplate* boosts, int level) {
    if (!power || !boosts || !power->pDefinition) return;
    int slot = 0;
    for (int i = 0; i < boosts->slotCount; ++i) {
        const PowerBoostTemplateEntry& entry = boosts->slots[i];
        if (!entry.boost) continue;
        // For a level of 10 and an offset of 2, an ordinary enhancement is made at 12 and a
        // player-level one at 2.
        const int at = entry.boost->bBoostUsePlayerLevel ? entry.levelOffset : level + entry.levelOffset;
        // An entry that is refused uses up no slot: if the second of three does not fit, the third
        // goes into slot 1.
        if (at < 0 || !boost_AllowedInPower(power->pDefinition, entry.boost)) continue;
        while (eaSize(&power->ppSlots) <= slot) eaPush(&power->ppSlots, nullptr);
        Boost* boost =
            boost_Create(entry.boost, slot, power, at, entry.combines, nullptr, 0, nullptr, 0);
        if (!boost) continue;
        // The old enhancement is destroyed only after its replacement exists, so a failed creation
        // leaves the slot as it was.
        boost_Destroy(power->ppSlots[slot]);
        power->ppSlots[slot++] = boost;
        power->bSlotsCurrent = 0;
    }
    for (int i = 0; i < boosts->globalCount; ++i) {
        const PowerBoostTemplateEntry& entry = boosts->globals[i];
        // Globals add the level in all cases, without the player-level exception used for slots.
        // At level 10, an offset of -12 gives -2 and the entry is skipped.
        const int at = level + entry.levelOffset;
        if (!entry.boost || at < 0 || !boost_AllowedInPower(power->pDefinition, entry.boost))
            continue;
        // The index given to the new enhancement is the list's present size, which is the place it
        // takes when pushed.
        Boost* boost = boost_Create(entry.boost, eaSize(&power->ppGlobalList), power, at, 0,
                                    nullptr, 0, nullptr, 0);
        if (boost) eaPush(&power->ppGlobalList, boost);
    }
}

// ---- The class's four categories ----

const PowerCategory* character_CategoryAt(const Character* c, int index) {
    if (!c || !c->characterClass || index < 0 || index >= kClassCategory_Count) return nullptr;
    return c->characterClass->pcat[index];
}

const PowerCategory* character_FirstCategory(ClassCategoryIter* iter, const Character* c) {
    if (!iter) return nullptr;
    *iter = {c, 0};
    return character_CategoryAt(c, 0);
}

const PowerCategory* character_NextCategory(ClassCategoryIter* iter) {
    if (!iter || iter->index >= kClassCategory_Count) return nullptr;
    // The index goes no further than the category count, where character_CategoryAt gives null, so
    // calls after the end keep returning null. The loops above stop at the first null, so an empty
    // entry in the class also ends their walk.
    ++iter->index;
    return character_CategoryAt(iter->c, iter->index);
}
