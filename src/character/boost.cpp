// Enhancement records: creation and destruction, how strongly they work by level, boosters,
// combine chances, the exemplar handicap, origin and type entries, components and the tables.
#include "character/boost.h"

#include <algorithm>
#include <string>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "character/attribnames.h"
#include "character/boostset.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/experience.h"
#include "character/itemdict.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/proficiency.h"
#include "character/defnames.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "file/conprint.h"
#include "textparser/parserload.h"
#include "textparser/scriptvars.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

// One pool serves every Boost record, created on first use. Records from boost_Create must go back
// through boost_Destroy and not through delete or free.
MemoryPool* pool() {
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("Boost", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(Boost), kBoostPoolChunk);
        return p;
    }();
    return s_pool;
}

}  // namespace

// Only notes the parent power and slot number; it does not place the record in the parent's
// ppSlots, which remains the caller's job. The definition and the parent are kept as plain
// pointers. Null means the pool had no memory to give.
Boost* boost_Create(const BasePower* base, int slot, Power* parent, int level, int combines,
                    const float* vars, int varCount, const BoostComponent* components,
                    int componentCount) {
    auto* boost = static_cast<Boost*>(mpAlloc(pool()));
    if (!boost) return nullptr;
    *boost = Boost{};
    boost->ppowBase = base;
    boost->idx = slot;
    boost->ppowParent = parent;
    boost->iLevel = level;
    boost->iNumCombines = combines;
    // Counts are clamped to the array sizes, so extra input is dropped, a negative count copies
    // nothing, and entries not given keep their initial values.
    if (vars) std::copy_n(vars, std::clamp(varCount, 0, kBoostVarCount), boost->afVars);
    if (components)
        std::copy_n(components, std::clamp(componentCount, 0, kBoostComponentCount),
                    boost->aComponents);
    return boost;
}

void boost_Destroy(Boost* boost) {
    if (!boost) return;
    // The hook receives the whole record, so it has to run before the record returns to the pool.
    if (boost->pDisplay && VTR_HOOK_INSTALLED(charServices(), boostFreeDisplay)) charServices().boostFreeDisplay(boost);
    boost->pDisplay = nullptr;
    mpFree(pool(), boost);
}

// The copy keeps the parent and slot number of the source without being slotted there. It starts
// without display data, so the two records never release the same pDisplay.
Boost* boost_Clone(const Boost* boost) {
    if (!boost) return nullptr;
    Boost* copy = boost_Create(boost->ppowBase, boost->idx, boost->ppowParent, boost->iLevel,
                               boost->iNumCombines, boost->afVars, kBoostVarCount,
                               boost->aComponents, kBoostComponentCount);
    // boost_Create takes no original power, so this field has to be carried over by hand.
    if (copy) copy->ppowOriginal = boost->ppowOriginal;
    return copy;
}

// Empty until load_BoostTables fills it, which must happen before levels or chances mean anything;
// the lookups then fall back to their outside values.
BoostTables& boostTables() {
    static BoostTables s_tables;
    return s_tables;
}

namespace {

// Bounds-checked lookup in which each caller chooses what lies outside the table: 0 for no effect
// or no chance, 1 for unchanged strength.
float at(const std::vector<float>& table, int i, float outside) {
    return (i >= 0 && i < static_cast<int>(table.size())) ? table[i] : outside;
}

int len(const std::vector<float>& table) { return static_cast<int>(table.size()); }

}  // namespace

// The level difference picks both table and index: a level 30 enhancement used at 33 reads
// effectBelow[3], used at 28 it reads effectAbove[2], and an equal level reads effectAbove[0]. A
// difference beyond the table gives 0, no effect.
float boost_EffectivenessByLevelDiff(int level, int levelUsed) {
    const int d = level - levelUsed;
    return d < 0 ? at(boostTables().effectBelow, -d, 0.f) : at(boostTables().effectAbove, d, 0.f);
}

// The lowest level at which effectAbove still has an entry: with 4 entries a level 30 enhancement
// reaches down to 27, but not below the definition's own minimum. Neither this nor
// boost_GetMaxSlotLevel checks base for null, and the two take their arguments in opposite order.
int boost_GetMinSlotLevel(int level, const BasePower* base) {
    if (base->bBoostUsePlayerLevel) return base->iMinSlotLevel;
    return std::max(base->iMinSlotLevel, level - len(boostTables().effectAbove) + 1);
}

int boost_GetMaxSlotLevel(const BasePower* base, int level) {
    if (base->bBoostUsePlayerLevel || base->bBoostIgnoreEffectiveness) return base->iMaxSlotLevel;
    // The definition's maximum caps the enhancement's level before the table length is added. With
    // 4 entries in effectBelow and a maximum of 50, level 30 reaches 33 and level 50 reaches 53;
    // boost_UsableAtLevel applies the plain maximum separately.
    return std::min(base->iMaxSlotLevel, level) + len(boostTables().effectBelow) - 1;
}

float boost_BoosterEffect(const Boost* boost) {
    if (!boost || !boost->ppowBase) return 0.f;
    // A definition that takes no boosters works at full strength whatever its combine count says.
    if (!boost->ppowBase->bBoostBoostable) return 1.f;
    return at(boostTables().effectBoosters, boost->iNumCombines, 1.f);
}

// Two ways of judging strength. Normally the tables decide by level difference, with each combine
// counting as one level, so 30 with 2 combines is judged as 32. Definitions that ignore
// effectiveness are all or nothing by slot range, with boosters scaling the result.
float boost_GetEffectiveness(const Entity*, const Boost* boost, int levelUsed, bool ignoreRange) {
    if (!boost || !boost->ppowBase) return 0.f;
    const BasePower* base = boost->ppowBase;
    if (!base->bBoostIgnoreEffectiveness)
        return boost_EffectivenessByLevelDiff(boost->iLevel + boost->iNumCombines, levelUsed);
    const int lo = boost_GetMinSlotLevel(boost->iLevel, base);
    const int hi = boost_GetMaxSlotLevel(base, boost->iLevel);
    // ignoreRange lifts the range test here only; it has no influence on the table lookup above.
    if ((lo <= levelUsed && levelUsed <= hi) || ignoreRange)
        return (base->bBoostBoostable && boost->iNumCombines > 0) ? boost_BoosterEffect(boost)
                                                                   : 1.f;
    return 0.f;
}

bool boost_UsableAtLevel(const Boost* boost, int level, const Entity* e, bool ignoreRange) {
    if (!boost || !boost->ppowBase) return false;
    const BasePower* base = boost->ppowBase;
    // The definition's level limits hold even with ignoreRange, which is passed on only to the
    // effectiveness test.
    return level >= base->iMinSlotLevel && level <= base->iMaxSlotLevel &&
           boost_GetEffectiveness(e, boost, level, ignoreRange) > 0.f;
}

bool boost_CanBeBoosted(const Entity*, const Boost* boost) {
    if (!boost || !boost->ppowBase) return false;
    // The next booster must have an entry in the table. With 6 entries, counts 0 to 4 can still be
    // boosted and 5 is the ceiling.
    return boost->iNumCombines + 1 < len(boostTables().effectBoosters) &&
           boost->ppowBase->bBoostBoostable;
}

float boost_SameSetCombineChance(const Boost* a, const Boost* b) {
    const std::vector<float>& table = boostTables().combineSameSet;
    if (!a || !b || table.empty()) return 0.f;
    // Compares levels with combines included: 30 with 1 combine against a plain 33 differs by 2.
    // Differences beyond the table use its last entry, unlike the booster chance, which drops to
    // 0.
    const int d = std::abs((a->iLevel + a->iNumCombines) - (b->iLevel + b->iNumCombines));
    return table[std::min(d, len(table) - 1)];
}

float boost_BoosterCombineChance(const Boost* boost) {
    if (!boost) return 0.f;
    return at(boostTables().combineBooster, boost->iNumCombines, 0.f);
}

bool g_bHandicapTrace = false;

// Scales magnitude x from level index i to level index j: clamp, multiply by weights[i] /
// weights[j] if the limit is reached, clamp again. With a limit of 1, weights of 0.5 at i and 1 at
// j, and no clamps, an x of 2 becomes 1. Without limits or weights x comes back unchanged.
float Handicap(int i, int j, float x) {
    const BoostTables& t = boostTables();
    if (t.limits.empty() || t.weights.empty()) {
        if (g_bHandicapTrace) conPrintf("Handicap: No limits or Handicaps defined.\n");
        return x;
    }
    // Pulls an index into the table, so levels past the end use the last entry. The table must not
    // be empty, since the upper bound would be -1; each use is guarded by an empty test.
    const auto last = [](const std::vector<float>& v, int k) {
        return std::clamp(k, 0, static_cast<int>(v.size()) - 1);
    };
    if (!t.preClamp.empty() && x > t.preClamp[last(t.preClamp, i)]) {
        if (g_bHandicapTrace)
            conPrintf("Handicap: Magnitude (%f) > PreClamp[%d] (%f)\n", x, last(t.preClamp, i),
                      t.preClamp[last(t.preClamp, i)]);
        x = t.preClamp[last(t.preClamp, i)];
    }
    // Magnitudes below the limit for index i are not scaled, so small effects keep their full
    // size.
    if (x >= t.limits[last(t.limits, i)]) {
        const float low = t.weights[last(t.weights, i)];
        const float high = t.weights[last(t.weights, j)];
        if (g_bHandicapTrace) {
            conPrintf("Handicap: Low  = Handicap[%d] %f \n", last(t.weights, i), low);
            conPrintf("Handicap: High = Handicap[%d] %f \n", last(t.weights, j), high);
            conPrintf("Handicap: Mag  = %f * %f \n", x, high != 0.f ? low / high : 0.f);
        }
        // A zero weight at the target level would divide by zero: the magnitude stays.
        if (high == 0.f) return x;
        x = x * low / high;
        if (g_bHandicapTrace) conPrintf("Handicap: Mag  = %f\n", x);
    }
    // Index i picks this clamp, as it does the first one. Magnitudes that stayed under the limit
    // pass through it as well.
    if (!t.postClamp.empty() && x > t.postClamp[last(t.postClamp, i)]) {
        if (g_bHandicapTrace)
            conPrintf("Handicap: Magnitude (%f) > PostClamp[%d] (%f)\n", x, last(t.postClamp, i),
                      t.postClamp[last(t.postClamp, i)]);
        x = t.postClamp[last(t.postClamp, i)];
    }
    if (g_bHandicapTrace) conPrintf("Handicap: Final Magnitude = %f\n", x);
    return x;
}

namespace {

// The boundary inside an allowed list: entries below this count are origins, higher ones are
// enhancement types. The origins must therefore be loaded before entries are interpreted.
int originCount() { return eaSize(&g_CharacterOrigins.ppOrigins); }

}  // namespace

bool boost_AllowsOrigin(const BasePower* base, const char* originName) {
    if (!base || !originName) return false;
    const int n = originCount();
    for (int k = 0; k < eaSize(&base->pBoostsAllowed); ++k) {
        const int v = base->pBoostsAllowed[k];
        // Type entries share the list with origins and must be skipped, as they would index past
        // the origin list.
        if (v < 0 || v >= n) continue;
        const CharacterOrigin* o = g_CharacterOrigins.ppOrigins[v];
        if (o && o->pchName && nocase::equal(o->pchName, originName)) return true;
    }
    return false;
}

bool boost_LacksSomeOrigin(const BasePower* base) {
    if (!base) return false;
    // Tests the fixed entries 0 to 4, not the number of loaded origins.
    for (int origin = 0; origin < 5; ++origin)
        if (eaiFind(base->pBoostsAllowed, origin) < 0) return true;
    return false;
}

const AttribName* boost_CategoryOfEntry(int entry) {
    // Types are numbered after the origins: with 5 origins, entry 7 is category 2, and entry 4
    // gives -1 and so null.
    const int category = entry - originCount();
    if (entry < 0 || category < 0 || category >= eaSize(&g_AttribNames.ppBoost)) return nullptr;
    return g_AttribNames.ppBoost[category];
}

bool boost_HasRequiredType(int requiredType, const BasePower* item) {
    // Zero stands for no requirement and is answered before item is looked at, so it holds for a
    // null item too.
    if (requiredType == 0) return true;
    return item && eaiFind(item->pBoostsAllowed, requiredType) >= 0;
}

// True as soon as one type entry occurs in both allowed lists. Origins are left out, since a
// shared origin alone says nothing about whether the type fits; boost_FitsPower is the stricter
// test with the owner's origin.
bool boost_AllowedInPower(const BasePower* power, const BasePower* boost) {
    if (!power || !boost) return false;
    const int n = originCount();
    for (int k = 0; k < eaSize(&boost->pBoostsAllowed); ++k) {
        const int v = boost->pBoostsAllowed[k];
        if (v >= 0 && v < n) continue;  // an origin, not a type
        if (eaiFind(power->pBoostsAllowed, v) >= 0) return true;
    }
    return false;
}

// ---- Fitting, combining and catalysts ----

namespace {

bool isOrigin(int entry) { return entry >= 0 && entry < originCount(); }

const char* originName(int entry) {
    const CharacterOrigin* o = isOrigin(entry) ? g_CharacterOrigins.ppOrigins[entry] : nullptr;
    return o ? o->pchName : nullptr;
}

}  // namespace

bool boost_FitsPower(const Power* power, const Boost* boost) {
    if (!power || !power->pDefinition || !boost || !boost->ppowBase) return false;
    const BasePower* powerBase = power->pDefinition;
    const BasePower* boostBase = boost->ppowBase;
    // An enhancement that belongs to a set needs the power to list that very set, on top of the
    // origin and type tests below.
    if (const BoostSet* set = boostBase->pBoostSetMember) {
        bool accepted = false;
        for (int k = 0; k < eaSize(&powerBase->ppBoostSets); ++k)
            accepted |= powerBase->ppBoostSets[k] == set;
        if (!accepted) return false;
    }
    const Character* owner = power_Owner(power);
    // Without an owner or an origin this stays null, no origin entry can match, and the answer is
    // false.
    const char* ownerOrigin = owner && owner->origin ? owner->origin->pchName : nullptr;
    bool originSeen = false;
    bool typeSeen = false;
    // The two flags survive from pair to pair, so the origin and the type may be found in
    // different entries. The origin is matched against the owner and not against the power's list,
    // yet a power with an empty list accepts nothing because the loop never runs.
    for (int i = eaSize(&powerBase->pBoostsAllowed) - 1; i >= 0; --i) {
        for (int j = eaSize(&boostBase->pBoostsAllowed) - 1; j >= 0; --j) {
            const int entry = boostBase->pBoostsAllowed[j];
            if (isOrigin(entry)) {
                const char* name = originName(entry);
                if (name && ownerOrigin && nocase::equal(name, ownerOrigin)) originSeen = true;
            } else if (entry == powerBase->pBoostsAllowed[i]) {
                typeSeen = true;
            }
            if (originSeen && typeSeen) return true;
        }
    }
    return false;
}

namespace {

// The origin entries and, in order, the type entries of a definition's allowed list.
void splitEntries(const BasePower* base, std::vector<int>* origins, std::vector<int>* types) {
    // Types keep their list order, which boost_CanCombine relies on when it compares the two type
    // lists directly.
    for (int k = 0; k < eaSize(&base->pBoostsAllowed); ++k) {
        const int v = base->pBoostsAllowed[k];
        (isOrigin(v) ? origins : types)->push_back(v);
    }
}

}  // namespace

bool boost_CanCombine(const Boost* a, const Boost* b) {
    if (!a || !b || !a->ppowBase || !b->ppowBase) return false;
    if (!a->ppowBase->bBoostCombinable || !b->ppowBase->bBoostCombinable) return false;
    // Two slotted enhancements must share one power. If just one is slotted, the loose one has to
    // fit that power. Two loose ones are refused, as there is no power to judge them by.
    if (a->ppowParent && b->ppowParent) {
        if (a->ppowParent != b->ppowParent) return false;
    } else if (a->ppowParent) {
        if (!boost_FitsPower(a->ppowParent, b)) return false;
    } else if (b->ppowParent) {
        if (!boost_FitsPower(b->ppowParent, a)) return false;
    } else {
        return false;
    }
    const int levelA = a->iLevel + a->iNumCombines;
    const int levelB = b->iLevel + b->iNumCombines;
    // The upper one has the higher level including combines; on a tie the one with more combines
    // wins. A level 30 with 2 combines ties with a plain 32, becomes the upper one and is then
    // refused by the limit of 2.
    const Boost* upper =
        (levelA > levelB || (levelA == levelB && a->iNumCombines >= b->iNumCombines)) ? a : b;
    if (upper->iNumCombines >= 2) return false;
    std::vector<int> originsA, typesA, originsB, typesB;
    splitEntries(a->ppowBase, &originsA, &typesA);
    splitEntries(b->ppowBase, &originsB, &typesB);
    // The types must be identical and in the same order, while the origins need only the same
    // number and one in common: origins 0, 1 and 1, 2 pass.
    if (originsA.size() != originsB.size() || typesA != typesB) return false;
    for (int o : originsA) {
        if (std::find(originsB.begin(), originsB.end(), o) != originsB.end()) return true;
    }
    return false;
}

// Tries the converted enhancement in the same slot without keeping it. The power is changed for
// the duration of the trial, which is why the argument is not const.
bool boost_CanCatalyze(Boost* boost) {
    if (!boost || !boost->ppowBase || !boost->ppowBase->pchBoostCatalystConversion) return false;
    const BasePower* converted = powerdict_GetBasePowerByFullName(
        &g_PowerDictionary, boost->ppowBase->pchBoostCatalystConversion, false);
    if (!converted) return false;
    Power* power = boost->ppowParent;
    const int slot = boost->idx;
    // The slot counts only if it really holds this record; a loose enhancement, or one with a
    // stale slot number, leaves the power's slots alone.
    const bool slotted = power && slot >= 0 && slot < eaSize(&power->ppSlots) &&
                         power->ppSlots[slot] == boost;
    // Saved before the slot is emptied, so that the trial leaves this mark as it found it.
    const uint8_t current = power ? power->bSlotsCurrent : 0;
    // The trial is judged as the only enhancement in that slot.
    if (slotted) power_TakeBoost(slot, power);
    // The trial keeps the level but starts with no combines, variables or components.
    Boost* trial = boost_Create(converted, slot, power, boost->iLevel, 0, nullptr, 0, nullptr, 0);
    const bool ok = boost_CanSlot(trial, power);
    boost_Destroy(trial);
    if (slotted) {
        // The same record goes back into its slot, so pointers to it remain valid.
        power->ppSlots[slot] = boost;
        power->bSlotsCurrent = current;
    }
    return ok;
}

// Finds the first slot that holds another copy of the same set piece, leaving out the enhancement
// itself so that a slotted one does not collide with its own slot.
int boost_SameSetPieceSlot(const Boost* boost, const Power* power) {
    if (!boost || !boost->ppowBase || !power) return -1;
    const BoostSet* set = boost->ppowBase->pBoostSetMember;
    const BoostList* piece = boostset_FindPiece(set, boost->ppowBase);
    if (!piece) return -1;
    for (int i = 0; i < eaSize(&power->ppSlots); ++i) {
        const Boost* other = power->ppSlots[i];
        if (!other || other == boost || !other->ppowBase) continue;
        // Pieces are compared by their BoostList, so two different definitions listed under one
        // piece count as the same.
        if (other->ppowBase->pBoostSetMember == set && boostset_FindPiece(set, other->ppowBase) == piece)
            return i;
    }
    return -1;
}

bool boost_ComponentValid(const BoostComponent* component) {
    return component && component->pchName && rewardslot_TypeValid(component->type);
}

// Counts up to the first invalid entry, so anything behind a gap is not counted.
// boost_AddComponent takes the first invalid entry, which keeps the list without gaps.
int boost_CountComponents(const BoostComponent* components) {
    if (!components) return 0;
    int n = 0;
    while (n < kBoostComponentCount && boost_ComponentValid(&components[n])) ++n;
    return n;
}

void boost_ClearComponent(BoostComponent* component) {
    if (component) *component = BoostComponent{};
}

bool boost_AddComponent(Boost* boost, const RewardSlot* slot) {
    if (!boost || !slot) return false;
    for (BoostComponent& c : boost->aComponents) {
        if (boost_ComponentValid(&c)) continue;
        // Clearing first removes leftovers such as a filled mark before the new type and name go
        // in.
        boost_ClearComponent(&c);
        c.type = slot->type;
        // Only the name pointer is taken, so the string has to outlive the enhancement.
        c.pchName = slot->name;
        return true;
    }
    return false;
}

namespace {

// An equal name of the same type matches at once. A proficiency may also stand in for another of
// the same origin, provided the rarity passed in equals that of the one the component asks for.
bool componentMatches(const BoostComponent& slot, int type, const char* name, int rarity) {
    if (slot.type != type || !slot.pchName || !name) return false;
    if (nocase::equal(slot.pchName, name)) return true;
    if (type != kRewardItemType_Proficiency) return false;
    const Proficiency* wanted = proficiency_FindByName(name);
    const Proficiency* held = proficiency_FindByName(slot.pchName);
    return wanted && held && wanted->iOrigin == held->iOrigin && rarity == held->iRarity;
}

}  // namespace

bool boost_FillComponent(Boost* boost, int type, const char* name, int rarity) {
    if (!boost || !boost->ppowBase || !boost->ppowBase->pchName) return false;
    // Only enhancements whose definition name is found among the recipes have components to fill.
    if (!itemDict_Find(&g_RecipeDict, boost->ppowBase->pchName)) return false;
    for (BoostComponent& slot : boost->aComponents) {
        // Filled components are passed over, so a recipe that lists the same component twice needs
        // two calls. One call marks at most one.
        if (slot.bFilled || !componentMatches(slot, type, name, rarity)) continue;
        slot.bFilled = 1;
        return true;
    }
    return false;
}

// ---- Texts ----

namespace {

// The owner's experience level replaces the given one only for definitions that follow the
// player's level; without an entity or character the given level stands.
int ownerLevel(Entity* e, const BasePower* base, int otherwise) {
    Character* c = e ? charEntCharacter(e) : nullptr;
    if (!c || !base->bBoostUsePlayerLevel) return otherwise;
    return character_CalcExperienceLevel(c);
}

int formatHelp(char* out, int size, Entity* e, const BasePower* base, int level,
               const int* combines) {
    if (!out || size <= 0) return 0;
    // Emptied first, so a missing definition or help text leaves an empty string and a length of
    // 0.
    out[0] = '\0';
    if (!base || !base->pchDisplayHelp) return 0;
    char levelText[16];
    char combinesText[16];
    // The level is held between 0 and 100 for display only; 120 is shown as 100.
    std::snprintf(levelText, sizeof levelText, "%i", std::clamp(level, 0, 100));
    ScriptVarsTable vars{};
    scriptVarsPushTyped(&vars, "Hero", e, kScriptVarEntity);
    scriptVarsPushTyped(&vars, "Boost", base, kScriptVarPower);
    scriptVarsPush(&vars, "Level", levelText);
    // A null pointer leaves the Combines variable out altogether, while a zero count is passed on
    // as "0".
    if (combines) {
        std::snprintf(combinesText, sizeof combinesText, "%i", std::clamp(*combines, 0, 100));
        scriptVarsPush(&vars, "Combines", combinesText);
    }
    const int n = msPrintfEx(localizedGetMainStore(), out, size, base->pchDisplayHelp, &vars, 0);
    scriptVarsTableClear(&vars);
    return n;
}

}  // namespace

int boost_InfoText(char* out, int size, Entity* e, const Boost* boost, const BasePower* base,
                   int level) {
    // Handled before base is read below; formatHelp then just empties the buffer and returns 0.
    if (!base) return formatHelp(out, size, e, base, level, nullptr);
    int shown = 0;
    int combines = 0;
    if (boost) {
        // A boostable enhancement shows its plain level, with the combines given separately;
        // otherwise they are added in. Level 30 with 2 combines shows 30 in the first case and 32
        // in the second, unless the player's level takes over.
        shown = base->bBoostBoostable ? boost->iLevel
                                      : ownerLevel(e, base, boost->iLevel + boost->iNumCombines);
        combines = boost->iNumCombines;
    } else {
        shown = ownerLevel(e, base, level);
    }
    return formatHelp(out, size, e, base, shown, &combines);
}

// Passes no entity and no combines, so the level shown always includes the combines and never
// follows the player's level.
int boost_ShortInfoText(char* out, int size, const Boost* boost, const BasePower* base,
                        int level) {
    const int shown = boost ? boost->iLevel + boost->iNumCombines : level;
    return formatHelp(out, size, nullptr, base, shown, nullptr);
}

// Shares the pfValues field with ParseCombineChances; only the keyword differs, so loading or
// clearing needs the table that matches the file.
const ParseTableRow ParseBoostEffectiveness[] = {
    {"Effectiveness", TOK_F32 | EARRAY, offsetof(BoostTableFile, pfValues), 0, nullptr, 0},
    {},
};
const ParseTableRow ParseCombineChances[] = {
    {"CombineChances", TOK_F32 | EARRAY, offsetof(BoostTableFile, pfValues), 0, nullptr, 0},
    {},
};
const ParseTableRow ParseExemplarHandicaps[] = {
    {"Limits", TOK_F32 | EARRAY, offsetof(ExemplarHandicapFile, pfLimits), 0, nullptr, 0},
    {"Weights", TOK_F32 | EARRAY, offsetof(ExemplarHandicapFile, pfWeights), 0, nullptr, 0},
    {"PreClamp", TOK_F32 | EARRAY, offsetof(ExemplarHandicapFile, pfPreClamp), 0, nullptr, 0},
    {"PostClamp", TOK_F32 | EARRAY, offsetof(ExemplarHandicapFile, pfPostClamp), 0, nullptr, 0},
    {},
};

namespace {

// Copies the values out, which lets the parsed EArray be freed right afterwards.
std::vector<float> valuesOf(float* const* list) {
    const int n = eaSize(list);
    return n ? std::vector<float>(*list, *list + n) : std::vector<float>{};
}

// The table's offsets must belong to the Record type passed in; the template does not check this,
// as the parser receives a plain pointer.
template <class Record>
bool loadTable(const char* path, const ParseTableRow* table, Record* rec) {
    char binName[kDefBinNameSize];
    std::snprintf(binName, sizeof binName, "%s", makeBinName(path));
    return ParserLoadFiles(nullptr, path, binName, 0, table, rec, nullptr, nullptr, nullptr);
}

bool loadList(const char* path, const ParseTableRow* table, std::vector<float>* out) {
    BoostTableFile file{};
    const bool ok = loadTable(path, table, &file);
    *out = valuesOf(&file.pfValues);
    // Must follow the copy, since it releases the parsed values through the same table that
    // described them.
    StructClearFields(table, &file);
    return ok;
}

}  // namespace

// Builds a complete new set of tables and swaps it in at the end, so readers never meet a
// half-filled set while files are being read.
bool load_BoostTables() {
    BoostTables t;
    std::vector<float> unread;  // the general combine chances have no reader here
    bool ok = loadList("defs/combine_chances.def", ParseCombineChances, &unread);
    // The &= still evaluates the load after an earlier failure, so each file is attempted and one
    // bad file does not keep the rest from loading.
    ok &= loadList("defs/combine_same_set_chances.def", ParseCombineChances, &t.combineSameSet);
    ok &= loadList("defs/boost_effect_above.def", ParseBoostEffectiveness, &t.effectAbove);
    ok &= loadList("defs/boost_effect_below.def", ParseBoostEffectiveness, &t.effectBelow);
    ok &= loadList("defs/combine_booster_chances.def", ParseCombineChances, &t.combineBooster);
    ok &= loadList("defs/boost_effect_boosters.def", ParseBoostEffectiveness, &t.effectBoosters);
    ExemplarHandicapFile handicaps{};
    ok &= loadTable("defs/exemplar_handicaps.def", ParseExemplarHandicaps, &handicaps);
    t.limits = valuesOf(&handicaps.pfLimits);
    t.weights = valuesOf(&handicaps.pfWeights);
    t.preClamp = valuesOf(&handicaps.pfPreClamp);
    t.postClamp = valuesOf(&handicaps.pfPostClamp);
    StructClearFields(ParseExemplarHandicaps, &handicaps);
    // Replaces the shared tables even if a load failed. A false result therefore means that some
    // tables may be empty, not that the old ones are still in force.
    boostTables() = std::move(t);
    return ok;
}
