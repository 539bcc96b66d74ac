// Characters: creation and destruction, the owned power sets of each build, build switching,
// the move of a character into a new record, modes and flags, and the queries that follow the
// chain of creators.
#include "character/character.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "character/boost.h"
#include "character/charlinks.h"
#include "character/classes.h"
#include "character/genericinv.h"
#include "character/invention.h"
#include "character/invnet.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/rewardtoken.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/stashtable.h"
#include "system/error.h"

namespace {

constexpr const char* kInherentCategory = "Inherent";
// character_FillEmptyBuilds counts these sets as 2; a name added here must be counted there too.
constexpr const char* kInherentSets[] = {"Inherent", "Fitness"};
constexpr const char* kTemporaryPowers = "Temporary_Powers";
constexpr const char* kIncarnateCategory = "Incarnate";
constexpr float kTrayPowerScale = 1.0f;

// A player's record has its eight build lists from creation on; nothing else has any.

MemoryPool* g_pool;

// The pool is made on first use, so nothing has to set it up before the first character is
// allocated.
MemoryPool* characterPool() {
    if (!g_pool) {
        g_pool = createMemoryPool("Character", __FILE__, __LINE__);
        initMemoryPool(g_pool, sizeof(Character), kCharacterPoolChunk);
    }
    return g_pool;
}

// List 0 means the character tables and any other number the villain tables.
const CharacterOrigins& originList(int list) { return list ? g_VillainOrigins : g_CharacterOrigins; }
const CharacterClasses& classList(int list) { return list ? g_VillainClasses : g_CharacterClasses; }
bool hasBuilds(const Character* c) {
    // One slot is enough to test, because character_Create fills all the build slots together and
    // character_Destroy clears them together.
    return c && c->buildPowerSets[0];
}

bool validBuild(int build) {
    return build >= 0 && build < kCharacterBuilds;
}

// A list that grows may move: every addition to a player's powerSets is written back.
void storeCurrentBuild(Character* c) {
    if (hasBuilds(c) && validBuild(c->currentBuild)) c->buildPowerSets[c->currentBuild] = c->powerSets;
}

// A build's list, the live one for the current build.
PowerSet*** buildList(Character* c, int build) {
    // For the current build the slot in buildPowerSets can lag behind powerSets after a list has
    // moved, so code that edits a build's list must take it from here.
    return build == c->currentBuild ? &c->powerSets : &c->buildPowerSets[build];
}

// The live list is stored before currentBuild changes; afterwards it would be written into the
// wrong build's slot. An invalid build, or a record without builds, is left as it is.
void switchBuild(Character* c, int build) {
    if (!hasBuilds(c) || !validBuild(build)) return;
    storeCurrentBuild(c);
    c->currentBuild = build;
    c->powerSets = c->buildPowerSets[build];
}

const BasePowerSet* setByName(const char* category, const char* set) {
    return powerdict_GetBasePowerSetByName(&g_PowerDictionary, category, set, false);
}

const PowerCategory* categoryOf(const PowerSet* set) {
    return set && set->pDefinition ? set->pDefinition->pcatParent : nullptr;
}

bool categoryNamed(const PowerCategory* category, const char* name) {
    return category && category->pchName && nocase::equal(category->pchName, name);
}

// Definitions are compared by address and the last match wins. Without the null test a null base
// would match any set that has no definition.
PowerSet* findIn(PowerSet** list, const BasePowerSet* base) {
    if (!base) return nullptr;
    for (int i = eaSize(&list) - 1; i >= 0; --i) {
        if (list[i] && list[i]->pDefinition == base) return list[i];
    }
    return nullptr;
}

// Walks from c up its chain of creators while test fails; true as soon as it holds. The walk
// stops at an empty or dead reference, an entity without a character, a character already
// seen or after kCharChainMaxDepth steps.
template <class Test>
bool anyUpCreatorChain(const Character* c, Test test) {
    // One place more than the step limit, because the starting character is recorded too and the
    // last step still writes its entry.
    const Character* seen[kCharChainMaxDepth + 1] = {};
    for (int depth = 0; c; ++depth) {
        if (test(c)) return true;
        seen[depth] = c;
        if (depth == kCharChainMaxDepth) return false;
        c = charEntCharacter(charEntCreator(c->entity));
        // Catches a ring of creators, such as two entities that name each other, at the first
        // repeat.
        if (std::find(seen, seen + depth + 1, c) != seen + depth + 1) return false;
    }
    return false;
}

// Keeps iIndex equal to the set's place in the list, which shifts for every later set when one is
// removed.
void reindex(PowerSet** list) {
    for (int i = 0; i < eaSize(&list); ++i) {
        if (list[i]) list[i]->iIndex = i;
    }
}

// Every set on X's lists records X and its place; every power its set and X's strengths (a
// power that read the other record's strengths would outlive it).
void adoptLists(Character* x, const Character* other) {
    const int builds = hasBuilds(x) ? kCharacterBuilds : 1;
    for (int b = 0; b < builds; ++b) {
        PowerSet** list = builds > 1 ? *buildList(x, b) : x->powerSets;
        for (int i = 0; i < eaSize(&list); ++i) {
            PowerSet* set = list[i];
            if (!set) continue;
            // A shared set is met once for each build. It keeps one consistent index only because
            // the shared sets lead every build's list in the same order.
            set->pOwner = x;
            set->iIndex = i;
            for (int p = 0; p < eaSize(&set->ppPowerList); ++p) {
                Power* power = set->ppPowerList[p];
                if (!power) continue;
                power->pOwnerSet = set;
                // A power that reads its strengths from somewhere else keeps that pointer.
                if (power->pStrengthValues == &other->attrStrength ||
                    power->pStrengthValues == &x->attrStrength)
                    power->pStrengthValues = &x->attrStrength;
            }
        }
    }
}

// The index covers the powers of every build, not just the current one, and leaves out powers
// whose id is 0. The table is made only when the first such power turns up.
void rebuildIdIndex(Character* c) {
    if (c->powersById) stashTableClear(c->powersById);
    const int builds = hasBuilds(c) ? kCharacterBuilds : 1;
    for (int b = 0; b < builds; ++b) {
        PowerSet** list = builds > 1 ? *buildList(c, b) : c->powerSets;
        for (int i = 0; i < eaSize(&list); ++i) {
            if (!list[i]) continue;
            for (int p = 0; p < eaSize(&list[i]->ppPowerList); ++p) {
                Power* power = list[i]->ppPowerList[p];
                if (!power || !power->idUnique) continue;
                if (!c->powersById)
                    c->powersById = stashTableCreateInt(kPowerIdIndexSize, __FILE__, __LINE__);
                stashIntAddPointer(c->powersById, int(power->idUnique), power, true);
            }
        }
    }
}

// Exchanges the entries of two lists from position from on; the shared entries before it stay.
void swapTails(PowerSet*** a, PowerSet*** b, int from) {
    // Both tails are copied out before either list is cut, since the cutting and refilling happen
    // in place. With from = 2, lists S T A and U V B C become S T B C and U V A.
    std::vector<PowerSet*> tailA, tailB;
    for (int i = from; i < eaSize(a); ++i) tailA.push_back((*a)[i]);
    for (int i = from; i < eaSize(b); ++i) tailB.push_back((*b)[i]);
    // The smaller number keeps a list that is already shorter than from at its own length.
    eaSetSize(a, std::min(from, eaSize(a)));
    eaSetSize(b, std::min(from, eaSize(b)));
    for (PowerSet* set : tailB) eaPush(a, set);
    for (PowerSet* set : tailA) eaPush(b, set);
}

bool isClassCategory(const CharacterClass* cls, const PowerCategory* category) {
    // The null test matters because an unfilled place in pcat would otherwise match a missing
    // category.
    if (!cls || !category) return false;
    return std::find(std::begin(cls->pcat), std::end(cls->pcat), category) != std::end(cls->pcat);
}

// Called before a set is destroyed, so that the character's power pointers do not outlive it. The
// automatic and stance powers are also matched through their definition's parent set, the cued
// power only through its owning set.
void clearPowerPointersInto(Character* c, const PowerSet* set, const BasePowerSet* base) {
    auto defined = [&](const Power* p) {
        return p && ((p->pDefinition && p->pDefinition->psetParent == base) || p->pOwnerSet == set);
    };
    if (defined(c->autoPower)) c->autoPower = nullptr;
    if (defined(c->stancePower)) c->stancePower = nullptr;
    // Queued to run next: it must not outlive its set either.
    if (c->cuedPower && c->cuedPower->pOwnerSet == set) c->cuedPower = nullptr;
}

}  // namespace

// ---- Life ----

Character* character_Alloc() { return static_cast<Character*>(mpAlloc(characterPool())); }

// Gives back only the record itself. The lists, boosts and inventories it owns must go first,
// through character_Destroy.
void character_Free(Character* c) {
    if (c) mpFree(characterPool(), c);
}

void character_Create(Character* c, Entity* e, const CharacterOrigin* origin,
                      const CharacterClass* characterClass) {
    if (!c) return;
    // The record is read before it is reset, so it must be zeroed or hold a valid character.
    // Skipping the destruction would leak the old lists.
    if (c->powerSets || hasBuilds(c)) character_Destroy(c);
    *c = Character{};
    c->entity = e;
    c->origin = origin;
    c->characterClass = characterClass;
    const bool player = charEntIsPlayer(e);
    if (player) {
        for (PowerSet**& list : c->buildPowerSets) eaCreateWithCapacity(&list, kCharacterBuildListRoom);
        // The live list is the same EArray as build 0's, not a copy.
        c->powerSets = c->buildPowerSets[0];
    } else {
        eaCreateWithCapacity(&c->powerSets, 1);
    }
    eaiCreateWithCapacity(&c->activeModes, 1);
    // The shared sets must come first: character_CopyInto and the other builds treat the first
    // places of each list as the shared ones.
    character_AddSharedPowerSets(c);
    character_AddInherentPowerSets(c);
    if (player) {
        // The other builds get the same shared set objects but inherent sets of their own. With 3
        // shared sets, build 1 holds build 0's three pointers followed by new inherent sets. The
        // smaller number covers the case that fewer sets than expected were added.
        const int shared = std::min(powerdict_SharedSetCount(), eaSize(&c->buildPowerSets[0]));
        for (int b = 1; b < kCharacterBuilds; ++b) {
            for (int i = 0; i < shared; ++i) eaPush(&c->buildPowerSets[b], c->buildPowerSets[0][i]);
            switchBuild(c, b);
            character_AddInherentPowerSets(c);
        }
        // Besides returning to build 0, this stores the last build's list, which may have moved as
        // it grew.
        switchBuild(c, 0);
    }
    VTR_CALL_HOOK(charRuleLinks(), levelFinalize, c, false);
}

// The hook that grants powers runs last, when the sets of all builds are in place.
void character_CreateAndGrant(Character* c, Entity* e, const CharacterOrigin* origin,
                              const CharacterClass* characterClass) {
    character_Create(c, e, origin, characterClass);
    if (c && VTR_HOOK_INSTALLED(charRuleLinks(), grantAutoIssuePowers)) charRuleLinks().grantAutoIssuePowers(c);
}

// Releases what the character owns but not the record, which character_Free returns to the pool.
void character_Destroy(Character* c) {
    if (!c) return;
    character_InventoryFree(c);
    auctionInventory_Free(c->aucInv);
    c->aucInv = nullptr;

    if (hasBuilds(c)) {
        // The shared sets are on every build's list and owned by build 0's: each set and each
        // list goes exactly once, whatever the lists and the current build came to hold.
        std::unordered_set<PowerSet**> lists;
        std::unordered_set<PowerSet*> gone;
        // The extra place is for the live list, which may have moved since it was last stored in
        // its slot.
        PowerSet** all[kCharacterBuilds + 1];
        std::copy(std::begin(c->buildPowerSets), std::end(c->buildPowerSets), all);
        all[kCharacterBuilds] = c->powerSets;
        for (PowerSet** list : all) {
            // insert reports false for a pointer met before, so the live list is passed over when
            // it is also in a slot. The test on each set below works the same way for shared sets.
            if (!list || !lists.insert(list).second) continue;
            for (int i = eaSize(&list) - 1; i >= 0; --i) {
                if (list[i] && gone.insert(list[i]).second) powerset_Destroy(list[i]);
            }
            eaDestroy(&list);
        }
        // eaDestroy above cleared only a local copy of each pointer. Left as they are, the slots
        // would make hasBuilds report builds whose lists are freed.
        for (PowerSet**& list : c->buildPowerSets) list = nullptr;
        c->powerSets = nullptr;
    } else {
        for (int i = eaSize(&c->powerSets) - 1; i >= 0; --i) powerset_Destroy(c->powerSets[i]);
        eaDestroy(&c->powerSets);
    }
    // These pointed at powers inside the sets just destroyed.
    c->autoPower = c->stancePower = c->cuedPower = nullptr;

    eaiDestroy(&c->activeModes);
    stashTableDestroy(c->powersById);
    c->powersById = nullptr;

    for (Boost*& boost : c->boosts) {
        boost_Destroy(boost);
        boost = nullptr;
    }

    // The strings were made with strdup in character_SetStatusEffects, so they are released with
    // free.
    for (int i = 0; i < eaSize(&c->statusEffects); ++i) std::free(c->statusEffects[i]);
    eaDestroy(&c->statusEffects);
    for (int i = 0; i < eaSize(&c->rewardTokens); ++i) {
        rewardtoken_Destroy(c->rewardTokens[i]);
    }
    eaDestroy(&c->rewardTokens);
    invention_Destroy(c->invention);
    c->invention = nullptr;
}

// Plain values are copied, but powers change hands by swapping lists. Power objects thus keep
// their addresses and each has one owner, and source ends up holding what target had. Source must
// therefore still be destroyed in the normal way.
void character_CopyInto(Entity* e, Character* source, Character* target) {
    if (!source || !target || source == target) return;

    std::copy(std::begin(source->inspirations), std::end(source->inspirations),
              std::begin(target->inspirations));
    target->inspirationCols = source->inspirationCols;
    target->inspirationRows = source->inspirationRows;
    target->entity = source->entity;
    target->level = source->level;
    target->experience = source->experience;
    target->experienceDebt = source->experienceDebt;
    target->experienceRest = source->experienceRest;
    target->influence = source->influence;
    target->allegiance = source->allegiance;
    target->gang = source->gang;
    target->pvpActive = source->pvpActive;
    target->salvageCapacity = source->salvageCapacity;
    target->salvageUsed = source->salvageUsed;
    target->storedSalvageCapacity = source->storedSalvageCapacity;
    target->storedSalvageUsed = source->storedSalvageUsed;
    target->recipeCapacity = source->recipeCapacity;
    target->recipeUsed = source->recipeUsed;
    target->auctionSlots = source->auctionSlots;
    std::copy(std::begin(source->buildLevels), std::end(source->buildLevels),
              std::begin(target->buildLevels));
    target->activeBuild = source->activeBuild;
    target->combatLevel = source->combatLevel;
    target->levelShift = source->levelShift;
    target->playerTypeByLocation = source->playerTypeByLocation;
    target->teamLevelMode = source->teamLevelMode;
    target->petValue = source->petValue;
    target->boostInventorySize = source->boostInventorySize;
    target->ignoreCombatMods = source->ignoreCombatMods;
    target->ignoreCombatModsLevelShift = source->ignoreCombatModsLevelShift;
    target->creatingPower = source->creatingPower;
    // Of the current attributes only hit points are carried over; the rest of attrCur stays as
    // target had it.
    target->attrCur.fHitPoints = source->attrCur.fHitPoints;

    const bool builds = hasBuilds(source) && hasBuilds(target);
    // The carried sets land in the same build they came from.
    if (builds) switchBuild(target, source->currentBuild);

    // A target that has no class yet is judged by the source's class.
    const CharacterClass* cls = target->characterClass ? target->characterClass : source->characterClass;
    for (int i = 0; i < eaSize(&source->powerSets); ++i) {
        PowerSet* from = source->powerSets[i];
        const PowerCategory* category = categoryOf(from);
        // Sets of the class's own categories and of the inherent category are not carried from the
        // current build: target keeps the ones it has.
        if (!from || !from->pDefinition || isClassCategory(cls, category) ||
            categoryNamed(category, kInherentCategory))
            continue;
        PowerSet* to = character_OwnPowerSet(from->pDefinition, target);
        if (!to) continue;
        to->iLevelTaken = from->iLevelTaken;
        // Swapping rather than copying means that source later frees target's former powers, and
        // no power is freed twice.
        std::swap(from->ppPowerList, to->ppPowerList);
    }

    if (builds) {
        const int shared = powerdict_SharedSetCount();
        // The current build was handled set by set above. In the others everything after the
        // shared sets changes hands; the shared sets stay, because each is one object on all the
        // lists and the loop above has already met it.
        for (int b = 0; b < kCharacterBuilds; ++b) {
            if (b == source->currentBuild) continue;
            swapTails(buildList(source, b), buildList(target, b), shared);
        }
    }
    // This must follow every swap: the moved sets and powers still name their former owner, and
    // some read its strengths. The id tables are rebuilt for both records because their powers
    // have changed sides.
    adoptLists(source, target);
    adoptLists(target, source);
    rebuildIdIndex(source);
    rebuildIdIndex(target);

    if (e && VTR_HOOK_INSTALLED(charEntityLinks(), setCharacter)) charEntityLinks().setCharacter(e, target);
    // Comes last because tray entries hold the positions of sets and powers, which the steps above
    // may change.
    character_RebuildDefaultTrays(target);
}

void character_RebuildDefaultTrays(Character* c) {
    if (!c || !c->entity) return;
    const CharEntityLinks& links = charEntityLinks();
    VTR_CALL_HOOK(links, trayClearKeepingMacros, c->entity, c->currentBuild);
    // The trays have been cleared by now, so without this hook they stay empty apart from what the
    // clearing keeps.
    if (!VTR_HOOK_INSTALLED(links, trayAddPower)) return;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* set = c->powerSets[i];
        if (!set) continue;
        for (int p = 0; p < eaSize(&set->ppPowerList); ++p) {
            const Power* power = set->ppPowerList[p];
            const BasePower* def = power ? power->pDefinition : nullptr;
            if (!def || !power->bUsable || def->eType == kPowerType_Auto ||
                def->eType == kPowerType_GlobalBoost)
                continue;
            const BasePowerSet* baseSet = def->psetParent;
            const PowerCategory* category = baseSet ? baseSet->pcatParent : nullptr;
            if (categoryNamed(category, kIncarnateCategory)) continue;
            // i and p are places in the live lists, counting the entries that were skipped. A
            // later change of order in those lists makes the tray entries point at other powers.
            links.trayAddPower(c->entity, c->currentBuild, i, p, kTrayPowerScale, def->pchName,
                               baseSet ? baseSet->pchName : nullptr,
                               category ? category->pchName : nullptr);
        }
    }
}

// ---- Power sets ----

PowerSet* character_AddPowerSet(const BasePowerSet* base, Character* c) {
    // Adds without looking for an existing set of the same definition; character_OwnPowerSet is
    // the call that avoids duplicates. The index is read before the push, so it equals the place
    // the set gets.
    if (!c) return nullptr;
    PowerSet* set = powerset_Create(base);
    if (!set) return nullptr;
    set->pOwner = c;
    set->iIndex = eaSize(&c->powerSets);
    eaPush(&c->powerSets, set);
    storeCurrentBuild(c);
    return set;
}

PowerSet* character_OwnPowerSet(const BasePowerSet* base, Character* c) {
    if (!base || !c) return nullptr;
    if (PowerSet* owned = character_FindPowerSet(c, base)) return owned;
    PowerSet* set = character_AddPowerSet(base, c);
    // A negative iForceLevelBought means that no level is forced: -1 on a character of level 9
    // gives 9, while 0 gives 0. A set already owned returned earlier and keeps its level.
    if (set) set->iLevelTaken = base->iForceLevelBought >= 0 ? base->iForceLevelBought : c->level;
    return set;
}

PowerSet* character_FindPowerSet(const Character* c, const BasePowerSet* base) {
    return c ? findIn(c->powerSets, base) : nullptr;
}

PowerSet* character_FindPowerSetInAnyBuild(const BasePowerSet* base, const Character* c) {
    if (!c) return nullptr;
    if (!hasBuilds(c)) return findIn(c->powerSets, base);
    for (int b = 0; b < kCharacterBuilds; ++b) {
        // The live list stands in for the current build's slot, which may be out of date.
        PowerSet** list = b == c->currentBuild ? c->powerSets : c->buildPowerSets[b];
        if (PowerSet* set = findIn(list, base)) return set;
    }
    return nullptr;
}

void character_RemovePowerSet(const BasePowerSet* base, Character* c) {
    if (!c || !base) return;
    PowerSet* set = findIn(c->powerSets, base);
    if (!set) return;
    // Done while the set still exists, since the test reads the powers' owner and definition.
    clearPowerPointersInto(c, set, base);
    // A shared set is one object on every build's list: it leaves all of them.
    const int builds = hasBuilds(c) ? kCharacterBuilds : 1;
    for (int b = 0; b < builds; ++b) {
        PowerSet*** list = builds > 1 ? buildList(c, b) : &c->powerSets;
        // Every set behind the removed one moves down a place, so the remaining indexes are
        // written again.
        if (eaFindAndRemove(list, set) >= 0) reindex(*list);
    }
    storeCurrentBuild(c);
    // Only now is the set on no list, so nothing can still reach it through one.
    powerset_Destroy(set);
}

int character_CountPowerSets(const Character* c) {
    return c ? eaSize(&c->powerSets) : 0;
}

// Powers of a shared set count once for each build, because the set is on every list. The
// character is left on activeBuild, which need not be the build it was on before the call.
int character_CountPowersInAllBuilds(Character* c) {
    if (!c) return 0;
    const int builds = hasBuilds(c) ? kCharacterBuilds : 1;
    int count = 0;
    for (int b = 0; b < builds; ++b) {
        switchBuild(c, b);
        for (int i = 0; i < eaSize(&c->powerSets); ++i) {
            if (c->powerSets[i]) count += eaSize(&c->powerSets[i]->ppPowerList);
        }
    }
    switchBuild(c, c->activeBuild);
    return count;
}

void character_AddSharedPowerSets(Character* c) {
    if (!c) return;
    if (hasBuilds(c)) {
        // Goes backwards through the dictionary's list, so with 3 shared sets the one numbered 2
        // gets place 0 and the one numbered 0 gets place 2.
        for (int i = powerdict_SharedSetCount() - 1; i >= 0; --i)
            character_AddPowerSet(g_SharedPowerSets[i], c);
        return;
    }
    if (const BasePowerSet* set = setByName(kTemporaryPowers, kTemporaryPowers))
        character_AddPowerSet(set, c);
}

void character_AddInherentPowerSets(Character* c) {
    if (!hasBuilds(c)) return;
    for (const char* name : kInherentSets) {
        const BasePowerSet* set = setByName(kInherentCategory, name);
        // A set already on the current build is skipped, so a repeated call adds nothing. The
        // search sees only the current build, which is why each build gets its own inherent sets.
        if (set && !character_FindPowerSet(c, set)) character_AddPowerSet(set, c);
    }
}

void character_FillEmptyBuilds(Character* c) {
    if (!hasBuilds(c) || c->currentBuild == 0) return;
    // The size of a build with nothing of its own: the shared sets and the two inherent ones. With
    // 3 shared sets this is 5.
    const int full = powerdict_SharedSetCount() + 2;
    // Goes on only when the current build has no more than that and build 0 does, meaning build 0
    // has sets that the current one lacks.
    if (eaSize(&c->powerSets) > full || eaSize(&c->buildPowerSets[0]) <= full) return;
    const CharEntityLinks& links = charEntityLinks();
    const char* primary = VTR_CALL_HOOK(links, primarySetName, c->entity);
    const char* secondary = VTR_CALL_HOOK(links, secondarySetName, c->entity);
    const CharacterClass* cls = c->characterClass;
    auto setOf = [&](ClassCategory which, const char* name) -> const BasePowerSet* {
        const PowerCategory* category = cls ? cls->pcat[which] : nullptr;
        return category ? setByName(category->pchName, name) : nullptr;
    };
    const int original = c->currentBuild;
    for (int b = 1; b < kCharacterBuilds; ++b) {
        // A build that already has further sets is left alone, so its primary and secondary sets
        // are not added again.
        if (eaSize(buildList(c, b)) > full) continue;
        switchBuild(c, b);
        // Found or not: the server counts these places.
        character_AddPowerSet(setOf(kClassCategory_Primary, primary), c);
        character_AddPowerSet(setOf(kClassCategory_Secondary, secondary), c);
        switchBuild(c, original);
    }
}

// Looks only in the current build and returns the last matching instance. A null argument is
// reported as an error, whereas character_CountOwnedPower quietly returns 0.
Power* character_OwnsPower(const Character* c, const BasePower* base) {
    if (!c) {
        Errorf("character_OwnsPower() received a null Character!");
        return nullptr;
    }
    if (!base) {
        Errorf("character_OwnsPower() received a null BasePower!");
        return nullptr;
    }
    for (int i = eaSize(&c->powerSets) - 1; i >= 0; --i) {
        const PowerSet* set = c->powerSets[i];
        // Only sets made from the power's parent set are opened. The search goes on after one
        // without a match, since character_AddPowerSet can add the same definition more than once.
        if (!set || set->pDefinition != base->psetParent) continue;
        for (int p = eaSize(&set->ppPowerList) - 1; p >= 0; --p) {
            Power* power = set->ppPowerList[p];
            if (power && power->pDefinition == base) return power;
        }
    }
    return nullptr;
}

int character_CountOwnedPower(const Character* c, const BasePower* base) {
    if (!c || !base) return 0;
    int count = 0;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        const PowerSet* set = c->powerSets[i];
        if (!set || set->pDefinition != base->psetParent) continue;
        for (int p = 0; p < eaSize(&set->ppPowerList); ++p) {
            if (set->ppPowerList[p] && set->ppPowerList[p]->pDefinition == base) ++count;
        }
    }
    return count;
}

// ---- Builds ----

void entity_SwitchBuild(Entity* e, int build) {
    if (!charEntIsPlayer(e)) return;
    switchBuild(charEntCharacter(e), build);
}

void character_SelectBuild(Entity* e, int build) {
    entity_SwitchBuild(e, build);
    // The automatic power belongs to the build just left, so it is dropped before the trays are
    // refreshed.
    if (Character* c = charEntCharacter(e)) c->autoPower = nullptr;
    VTR_CALL_HOOK(charServices(), trayRefreshServerTrayPowers);
}

int character_GetCurrentBuild(Entity* e) {
    const Character* c = charEntIsPlayer(e) ? charEntCharacter(e) : nullptr;
    return c ? c->currentBuild : 0;
}

// Distinct from the current build, which is the one whose sets are in powerSets: switchBuild
// changes currentBuild and leaves activeBuild alone. Entities that are not players report 0.
int character_GetActiveBuild(Entity* e) {
    const Character* c = charEntIsPlayer(e) ? charEntCharacter(e) : nullptr;
    return c ? c->activeBuild : 0;
}

// ---- Powers of the current build ----

void character_ForEachPowerRecalcSets(Character* c) {
    void (*recalc)(Power*) = VTR_HOOK_MEMBER(charRuleLinks(), recalcSetBonuses);
    if (!c || !recalc) return;
    // The sizes are read again on every pass, so powers that a recalculation appends to these
    // lists are visited as well.
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        PowerSet* set = c->powerSets[i];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) {
            if (set->ppPowerList[p]) recalc(set->ppPowerList[p]);
        }
    }
}

// Only clears each power's mark, and only in the current build; nothing is recomputed here.
void character_InvalidateBoostTotals(Character* c) {
    if (!c) return;
    for (int i = 0; i < eaSize(&c->powerSets); ++i) {
        PowerSet* set = c->powerSets[i];
        for (int p = 0; set && p < eaSize(&set->ppPowerList); ++p) {
            if (set->ppPowerList[p]) set->ppPowerList[p]->bSlotsCurrent = 0;
        }
    }
}

// ---- Modes and flags ----

void character_AddMode(Character* c, int mode) {
    // A mode is held at most once, so a single removal ends it, however often it was added.
    // modesChanged is raised only when the list really changes.
    if (!c || eaiFind(c->activeModes, mode) >= 0) return;
    eaiPush(&c->activeModes, mode);
    c->modesChanged = 1;
}

void character_RemoveMode(Character* c, int mode) {
    if (!c || mode < 0) return;
    const int index = eaiFind(c->activeModes, mode);
    if (index < 0) return;
    eaiRemove(c->activeModes, index);
    c->modesChanged = 1;
}

bool character_HasMode(const Character* c, int mode) {
    return c && eaiFind(c->activeModes, mode) >= 0;
}

namespace {

// Returns true only when the value really changed. The changed mark is raised here but not
// lowered, and may be null for a flag that keeps none.
bool setFlag(uint8_t* flag, uint8_t value, uint8_t* changed) {
    if (*flag == value) return false;
    *flag = value;
    if (changed) *changed = 1;
    return true;
}

}  // namespace

bool character_SetWatchedFlag(Character* c) {
    return c && setFlag(&c->watchedFlag, 1, &c->watchedFlagChanged);
}

bool character_ClearWatchedFlag(Character* c) {
    return c && setFlag(&c->watchedFlag, 0, &c->watchedFlagChanged);
}

bool character_SetPlainFlag(Character* c) {
    return c && setFlag(&c->plainFlag, 1, nullptr);
}

bool character_ClearPlainFlag(Character* c) {
    return c && setFlag(&c->plainFlag, 0, nullptr);
}

// ---- Queries up the chain of creators ----

bool character_IsConfused(const Character* c) {
    // A pet whose own value is 0 counts as confused when its creator, or that creator's creator,
    // has a value above 0.
    return anyUpCreatorChain(c, [](const Character* x) { return x->attrCur.fConfused > 0.0f; });
}

bool character_IsPvPActive(const Character* c) {
    return anyUpCreatorChain(c, [](const Character* x) { return x->pvpActive != 0; });
}

void character_BaseAttribs(const Character* c, CharacterAttributes* out) {
    if (!out) return;
    *out = CharacterAttributes{};
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    if (!cls) return;
    // Copies the whole base record first, because the maximums below must overwrite its hit points
    // and endurance. Without a class the result stays all zero.
    if (eaSize(&cls->ppattrBase) && cls->ppattrBase[0]) *out = *cls->ppattrBase[0];
    // Hit points and endurance start full, at the class maximum for combatLevel. Without that
    // record the base values stand.
    if (const CharacterAttributes* max = class_LevelRecord(cls, kClassLevel_AttrMax, c->combatLevel)) {
        out->fHitPoints = max->fHitPoints;
        out->fEndurance = max->fEndurance;
    }
    out->fAbsorb = 0.0f;
}

void character_SetStatusEffects(Character* c, const char* const* names, int count) {
    // The old size is taken before anything is added, because both the reuse and the trimming go
    // by it. From 5 names to 3, the entries 4 and 3 are removed; from 2 to 4, two are added and
    // none removed. c must not be null.
    const int had = eaSize(&c->statusEffects);
    // Names that did not change keep their copies: the steady stream of updates allocates
    // nothing.
    for (int i = 0; i < count; ++i) {
        const char* name = names[i] ? names[i] : "";
        if (i < had) {
            if (std::strcmp(c->statusEffects[i], name) == 0) continue;
            // The old copy is freed before the new name is duplicated, so a name passed in must
            // not point to it or to another string of this list.
            std::free(c->statusEffects[i]);
            c->statusEffects[i] = strdup(name);
        } else {
            eaPush(&c->statusEffects, strdup(name));
        }
    }
    for (int i = had - 1; i >= count; --i) std::free(eaRemove(&c->statusEffects, i));
}

namespace {

// The entry of a class or origin list named so (case ignored), or at that index.
template <class T>
const T* namedIn(T* const* entries, int count, const char* name) {
    if (!name) return nullptr;
    for (int i = 0; i < count; ++i)
        if (entries[i] && entries[i]->pchName && nocase::equal(entries[i]->pchName, name)) return entries[i];
    return nullptr;
}
template <class T>
const T* indexedIn(T* const* entries, int count, int index) {
    // An index outside the list gives null, so the caller need not check the range but must expect
    // null.
    return index >= 0 && index < count ? entries[index] : nullptr;
}

}  // namespace

const CharacterOrigin* origin_FromName(int list, const char* name) {
    CharacterOrigin** origins = originList(list).ppOrigins;
    return namedIn(origins, eaSize(&origins), name);
}

const CharacterOrigin* origin_FromIndex(int list, int index) {
    CharacterOrigin** origins = originList(list).ppOrigins;
    return indexedIn(origins, eaSize(&origins), index);
}

const CharacterClass* class_FromName(int list, const char* name) {
    CharacterClass** classes = classList(list).ppClasses;
    return namedIn(classes, eaSize(&classes), name);
}

const CharacterClass* class_FromIndex(int list, int index) {
    CharacterClass** classes = classList(list).ppClasses;
    return indexedIn(classes, eaSize(&classes), index);
}
