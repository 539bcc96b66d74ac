// Owned power sets and powers: pools, creation and destruction, unique ids, free slots,
// slotting under SlotRequires, and references by position.
#include "character/powers.h"

#include <algorithm>

#include "character/boost.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/schedules.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stashtable.h"
#include "system/rand.h"
#include "system/timing.h"
#include "textparser/eval.h"

namespace {

MemoryPool* makePool(const char* name, size_t size, size_t chunk) {
    MemoryPool* p = createMemoryPool(name, __FILE__, __LINE__);
    initMemoryPool(p, size, chunk);
    return p;
}

MemoryPool* setPool() {
    static MemoryPool* s_pool = makePool("PowerSet", sizeof(PowerSet), kPowerSetPoolChunk);
    return s_pool;
}

MemoryPool* powerPool() {
    static MemoryPool* s_pool = makePool("Power", sizeof(Power), kPowerPoolChunk);
    return s_pool;
}

MemoryPool* refPool() {
    static MemoryPool* s_pool = makePool("PowerRef", sizeof(PowerRef), kPowerRefPoolChunk);
    return s_pool;
}

PowerRef* const kRefNone = reinterpret_cast<PowerRef*>(intptr_t(-1));

bool idInUse(const Character* c, uint32_t id) {
    return c && c->powersById && stashIntFindPointer(c->powersById, int(id), nullptr);
}

// The remainder lies in 0..2147483646, so a draw can be 0; the loop in power_AssignUniqueId treats
// that as unusable and draws again.
uint32_t drawId() {
    return randParkMillerNext() % kPowerIdModulus;
}

bool hasServerTrayPriority(const Power* power) {
    return power->pDefinition && power->pDefinition->iServerTrayPriority != 0;
}

// Steps 1-4 of placing a power, around the slot choice.
Power* placePower(const BasePower* base, PowerSet* set, int index, uint32_t requestedId,
                  Character* other) {
    Power* power = power_Create(base);
    if (!power) return nullptr;
    std::fill_n(&power->afOwnStrength.fDamageType[0], kAttribCount, 1.0f);
    // The owner is read from the set here, so pOwner has to be set before a power is added:
    // without it the power gets no strength values and its id is not indexed.
    Character* owner = set->pOwner;
    power->pStrengthValues = owner ? &owner->attrStrength : nullptr;
    power->pOwnerSet = set;
    power_AssignUniqueId(requestedId, owner, power, other);
    power->iIndex = index;
    set->ppPowerList[index] = power;
    // The hook receives only the power, so this comes last, when its set, index and id are all in
    // place. power_Destroy tests the priority and the player again before it undoes the
    // registration.
    if (hasServerTrayPriority(power) && charIsControlledPlayer(owner) &&
        VTR_HOOK_INSTALLED(charServices(), trayAddServerPriorityPower))
        charServices().trayAddServerPriorityPower(power);
    return power;
}

void freeSlotLists(Power* power) {
    eaDestroy(&power->ppSlots);
    eaDestroy(&power->ppSlotsPending);
    eaDestroy(&power->ppGlobalList);
    eaDestroy(&power->ppBonuses);
}

// ---- The slot-requirement evaluator ----

EvalContext* g_slotEval;
void (*g_slotEvalVocabulary)(EvalContext*);

// "PowerBoostsSlotted>": the number of enhancements in the bound power's slots whose definition
// has the popped name; 0 when the bound entity has no character.
void powerBoostsSlotted(EvalContext* context) {
    // The name is popped before any test and a count is pushed on every path, so the evaluator's
    // stack stays balanced even with nothing bound. Empty slots are skipped and case is ignored:
    // with slots holding A, nothing, a and B, the name "a" gives 2.
    const char* name = evalPopString(context);
    void* entity = nullptr;
    void* bound = nullptr;
    evalGetPointerVar(context, "Entity", &entity);
    evalGetPointerVar(context, "Power", &bound);
    const auto* power = static_cast<const Power*>(bound);
    int count = 0;
    if (power && charEntCharacter(static_cast<Entity*>(entity))) {
        for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
            const Boost* boost = power->ppSlots[i];
            if (boost && boost->ppowBase && boost->ppowBase->pchName &&
                nocase::equal(boost->ppowBase->pchName, name))
                ++count;
        }
    }
    evalPushInt(context, count);
}

}  // namespace

// ---- Sets ----

PowerSet* powerset_Create(const BasePowerSet* base) {
    auto* set = static_cast<PowerSet*>(mpAlloc(setPool()));
    if (!set) return nullptr;
    *set = PowerSet{};
    set->pDefinition = base;
    eaCreateWithCapacity(&set->ppPowerList, 1);
    return set;
}

void powerset_Destroy(PowerSet* set) {
    if (!set) return;
    // The powers go before the record because power_Destroy follows pOwnerSet back to this set for
    // the owner, the id index and the tray position. The owning character must still be alive for
    // the same reason.
    for (int i = eaSize(&set->ppPowerList) - 1; i >= 0; --i) power_Destroy(set->ppPowerList[i]);
    eaDestroy(&set->ppPowerList);
    mpFree(setPool(), set);
}

void powerset_DestroyPowers(PowerSet* set) {
    if (!set) return;
    for (int i = eaSize(&set->ppPowerList) - 1; i >= 0; --i) power_Destroy(set->ppPowerList[i]);
    eaSetSize(&set->ppPowerList, 0);
}

Power* powerset_AddPower(const BasePower* base, PowerSet* set, uint32_t requestedId,
                         Character* other) {
    if (!set) return nullptr;
    // Searching for null finds the first hole left by a removal, so positions are reused: a list
    // of P, empty, Q puts the new power at 1, while a full list of three puts it at 3.
    int index = eaFind(&set->ppPowerList, nullptr);
    if (index < 0) index = eaPush(&set->ppPowerList, nullptr);
    Power* power = placePower(base, set, index, requestedId, other);
    // A failed allocation leaves no new empty slot behind.
    if (!power && index == eaSize(&set->ppPowerList) - 1) eaPop(&set->ppPowerList);
    return power;
}

Power* powerset_AddPowerAt(const BasePower* base, PowerSet* set, int index, uint32_t requestedId) {
    if (!set || index < 0) return nullptr;
    // Growing can leave holes below the index: a list of 2 asked for index 5 becomes 6 long, with
    // 2 to 4 empty. The next line relies on the added entries being null.
    if (eaSize(&set->ppPowerList) < index + 1) eaSetSize(&set->ppPowerList, index + 1);
    if (Power* old = set->ppPowerList[index]) {
        // The old power is destroyed before the new one is placed, which also releases its id. A
        // caller can therefore replace a power and request the same id again.
        set->ppPowerList[index] = nullptr;
        power_Destroy(old);
    }
    return placePower(base, set, index, requestedId, nullptr);
}

void powerset_RemovePower(PowerSet* set, Power* power) {
    if (!set || !power) return;
    for (int i = eaSize(&set->ppPowerList) - 1; i >= 0; --i) {
        if (set->ppPowerList[i] != power) continue;
        power_Destroy(power);
        // The slot is emptied rather than removed. Closing the gap would shift the later powers,
        // and their iIndex values and any PowerRef made from them would name the wrong place.
        set->ppPowerList[i] = nullptr;
        return;
    }
}

void powerset_RemovePowerByBase(const BasePower* base, PowerSet* set) {
    if (!set) return;
    for (int i = eaSize(&set->ppPowerList) - 1; i >= 0; --i) {
        Power* power = set->ppPowerList[i];
        if (!power || power->pDefinition != base) continue;
        power_Destroy(power);
        set->ppPowerList[i] = nullptr;
        return;
    }
}

// ---- Powers ----

Power* power_Create(const BasePower* base) {
    auto* power = static_cast<Power*>(mpAlloc(powerPool()));
    if (!power) return nullptr;
    *power = Power{};
    power->pDefinition = base;
    power->pCreatedFrom = base;
    if (base) {
        power->iChargesLeft = base->iNumCharges;
        power->fUsageLeft = base->fUsageTime;
        power->bNoStance = base->bDontSetStance;
    }
    power->iCreatedAt = int32_t(timerServerSecondsSince2000());
    // The capacity is room, not size: the list starts with 0 slots, so power_SlotBoost refuses
    // every slot number until power_SetFreeBoostSlots has added some.
    eaCreateWithCapacity(&power->ppSlots, 1);
    return power;
}

void power_Destroy(Power* power) {
    if (!power) return;
    Character* owner = power_Owner(power);
    // This has to run while the set link and both indexes are intact, since the tray entry is
    // removed by position and not by pointer.
    if (power->pOwnerSet && !power->bBorrowed && hasServerTrayPriority(power) &&
        charIsControlledPlayer(owner) && VTR_HOOK_INSTALLED(charServices(), trayRemoveServerPriorityPower))
        charServices().trayRemoveServerPriorityPower(power->pOwnerSet->iIndex, power->iIndex);
    const bool inspiration =
        power->pDefinition && power->pDefinition->eType == kPowerType_Inspiration;
    if (!power->bBorrowed) {
        // An inspiration's enhancements are left alone; its (empty) slot lists still go.
        if (!inspiration) power_DestroyAllBoosts(power);
        freeSlotLists(power);
    }
    // The index entry has to go before the record is freed; otherwise a later look-up by id could
    // return memory the pool has already given to another power.
    if (owner && owner->powersById) {
        void* indexed = nullptr;
        // Only this power's own entry: a moved power may have left its id to another.
        if (stashIntFindPointer(owner->powersById, int(power->idUnique), &indexed) &&
            indexed == power)
            stashIntRemovePointer(owner->powersById, int(power->idUnique), nullptr);
    }
    mpFree(powerPool(), power);
}

void power_AssignUniqueId(uint32_t requestedId, Character* c, Power* power, Character* other) {
    if (!power) return;
    uint32_t candidate = requestedId;
    // The requested id is simply the first candidate. One that is 0 or taken by either character
    // is replaced by draws until a free one comes up, so a caller that needs the exact id has to
    // compare idUnique afterwards.
    while (candidate == 0 || idInUse(c, candidate) || idInUse(other, candidate))
        candidate = drawId();
    power->idUnique = candidate;
    if (!c) return;
    if (!c->powersById) c->powersById = stashTableCreateInt(kPowerIdIndexSize, __FILE__, __LINE__);
    stashIntAddPointer(c->powersById, int(candidate), power, true);
}

void power_SetFreeBoostSlots(Power* power) {
    if (!power || !power->pDefinition || !eaSize(&power->pDefinition->pBoostsAllowed)) return;
    const Character* owner = power_Owner(power);
    // Levels count from when the power was taken, and the clamp keeps a negative one from the
    // schedule. Owner level 20 and iLevelTaken 12 give 8; if the schedule then grants 3, with 2
    // extra slots and iMaxBoosts 4, wanted is min(5, 4) = 4.
    const int level = std::max(0, (owner ? owner->level : 0) - power->iLevelTaken);
    const int free = schedule_CountUpTo(g_Schedules.powers.piFreeBoostSlotsOnPower, level);
    const int wanted = std::min(free + power->iExtraSlots, power->pDefinition->iMaxBoosts);
    while (eaSize(&power->ppSlots) < wanted) eaPush(&power->ppSlots, nullptr);
}

Boost* power_SlotBoost(const Boost* source, Power* power, int slot, const BasePower* base,
                       int level, int combines) {
    if (!power || slot < 0 || slot >= eaSize(&power->ppSlots)) return nullptr;
    Boost* boost = boost_Create(base, slot, power, level, combines,
                                source ? source->afVars : nullptr, kBoostVarCount,
                                source ? source->aComponents : nullptr, kBoostComponentCount);
    if (!boost) return nullptr;
    // During the check the new enhancement is bound but not yet in ppSlots, so
    // "PowerBoostsSlotted>" counts the current contents, including the one about to be replaced.
    // Replacing an X with another X, in a power with no further X, therefore sees a count of 1.
    if (base && eaSize(&base->ppchSlottingRequires) &&
        !boost_CheckSlotRequires(power_OwnerEntity(power), power, boost,
                                 base->ppchSlottingRequires)) {
        boost_Destroy(boost);
        return nullptr;
    }
    boost_Destroy(power->ppSlots[slot]);
    power->ppSlots[slot] = boost;
    power->bSlotsCurrent = 0;
    return boost;
}

Boost* power_SlotBoostCopy(Power* power, int slot, const Boost* source) {
    if (!source) return nullptr;
    return power_SlotBoost(source, power, slot, source->ppowBase, source->iLevel,
                           source->iNumCombines);
}

Boost* power_TakeBoost(int slot, Power* power) {
    if (!power || slot < 0 || slot >= eaSize(&power->ppSlots)) return nullptr;
    Boost* boost = power->ppSlots[slot];
    power->ppSlots[slot] = nullptr;
    power->bSlotsCurrent = 0;
    return boost;
}

void power_DestroyBoost(Power* power, int slot) {
    boost_Destroy(power_TakeBoost(slot, power));
}

void power_DestroyAllBoosts(Power* power) {
    if (!power) return;
    // Each list variable is a copy of the array pointer, but the writes go to the shared array, so
    // the power sees the nulls. The sizes do not change: a power with 4 slots still has 4, all
    // empty.
    for (Boost** list : {power->ppSlots, power->ppSlotsPending, power->ppGlobalList}) {
        for (int i = eaSize(&list) - 1; i >= 0; --i) {
            boost_Destroy(list[i]);
            list[i] = nullptr;
        }
    }
    power->bSlotsCurrent = 0;
}

Character* power_Owner(const Power* power) {
    return power && power->pOwnerSet ? power->pOwnerSet->pOwner : nullptr;
}

Entity* power_OwnerEntity(const Power* power) {
    const Character* owner = power_Owner(power);
    return owner ? owner->entity : nullptr;
}

// ---- Slot requirements ----

EvalContext* boost_SlotRequiresContext() {
    // The whole requires vocabulary unless a test installs another; one installed after the
    // first use makes the context again.
    void (*vocabulary)(EvalContext*) = VTR_HOOK_INSTALLED(charRuleLinks(), registerRequiresOperators)
                                           ? charRuleLinks().registerRequiresOperators
                                           : chareval_RegisterOperators;
    // One context serves every call, so the usual path only compares the vocabulary it was built
    // with. A different vocabulary reinitialises the same object instead of making a second one.
    if (g_slotEval && g_slotEvalVocabulary == vocabulary) return g_slotEval;
    if (!g_slotEval) g_slotEval = evalCreate();
    else evalInit(g_slotEval);
    g_slotEvalVocabulary = vocabulary;
    if (vocabulary) vocabulary(g_slotEval);
    evalAddFunction(g_slotEval, "PowerBoostsSlotted>", powerBoostsSlotted, 1, 1, 0);
    return g_slotEval;
}

bool boost_CanSlot(const Boost* boost, const Power* power) {
    if (!boost || !boost->ppowBase || !eaSize(&boost->ppowBase->ppchSlottingRequires)) return true;
    return boost_CheckSlotRequires(power_OwnerEntity(power), power, boost,
                                   boost->ppowBase->ppchSlottingRequires);
}

bool boost_CheckSlotRequires(Entity* e, const Power* power, const Boost* boost,
                             const char* const* expression) {
    if (!eaSize(&expression)) return true;
    EvalContext* context = boost_SlotRequiresContext();
    // Pointers, not integers: the bound records are 64-bit addresses.
    evalSetPointerVar(context, "Entity", e);
    evalSetPointerVar(context, "Power", const_cast<Power*>(power));
    evalSetPointerVar(context, "Boost", const_cast<Boost*>(boost));
    // The stacks are shared between calls; clearing them keeps values left by an earlier
    // expression from being popped as this one's result.
    evalClearStacks(context);
    evalExecuteArray(context, expression);
    return evalPopInt(context) != 0;
}

// ---- References ----

PowerRef* powerRef_Create() {
    auto* ref = static_cast<PowerRef*>(mpAlloc(refPool()));
    if (ref) *ref = PowerRef{};
    return ref;
}

void powerRef_Destroy(PowerRef* ref) {
    if (!ref || ref == kRefNone) return;
    mpFree(refPool(), ref);
}

PowerRef* powerRef_Make(int buildNum, int setIndex, int powerIndex) {
    PowerRef* ref = powerRef_Create();
    if (ref) *ref = PowerRef{buildNum, setIndex, powerIndex};
    return ref;
}

PowerRef* power_RefFromPower(int buildNum, const Power* power) {
    if (!power) return nullptr;
    // The reference records positions, not identity: if the slot is emptied and refilled, it then
    // names the new power. A power outside any set is written with set position 0.
    return powerRef_Make(buildNum, power->pOwnerSet ? power->pOwnerSet->iIndex : 0, power->iIndex);
}
