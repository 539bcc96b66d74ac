// Enhancement records: creation and destruction, how strongly they work by level, boosters,
// combine chances, the exemplar handicap, origin and type entries, components and the tables.
#include "character/boost.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/defnames.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "file/conprint.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"
#include "textparser/textparser.h"

namespace {

MemoryPool* pool() {
    static MemoryPool* s_pool = [] {
        MemoryPool* p = createMemoryPool("Boost", __FILE__, __LINE__);
        initMemoryPool(p, sizeof(Boost), kBoostPoolChunk);
        return p;
    }();
    return s_pool;
}

}  // namespace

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
    if (vars) std::copy_n(vars, std::clamp(varCount, 0, kBoostVarCount), boost->afVars);
    if (components)
        std::copy_n(components, std::clamp(componentCount, 0, kBoostComponentCount),
                    boost->aComponents);
    return boost;
}

void boost_Destroy(Boost* boost) {
    if (!boost) return;
    if (boost->pDisplay && charServices().boostFreeDisplay) charServices().boostFreeDisplay(boost);
    boost->pDisplay = nullptr;
    mpFree(pool(), boost);
}

Boost* boost_Clone(const Boost* boost) {
    if (!boost) return nullptr;
    return boost_Create(boost->ppowBase, boost->idx, boost->ppowParent, boost->iLevel,
                        boost->iNumCombines, boost->afVars, kBoostVarCount, boost->aComponents,
                        kBoostComponentCount);
}

BoostTables& boostTables() {
    static BoostTables s_tables;
    return s_tables;
}

namespace {

float at(const std::vector<float>& table, int i, float outside) {
    return (i >= 0 && i < static_cast<int>(table.size())) ? table[i] : outside;
}

int len(const std::vector<float>& table) { return static_cast<int>(table.size()); }

}  // namespace

float boost_EffectivenessByLevelDiff(int level, int levelUsed) {
    const int d = level - levelUsed;
    return d < 0 ? at(boostTables().effectBelow, -d, 0.f) : at(boostTables().effectAbove, d, 0.f);
}

int boost_GetMinSlotLevel(int level, const BasePower* base) {
    if (base->bBoostUsePlayerLevel) return base->iMinSlotLevel;
    return std::max(base->iMinSlotLevel, level - len(boostTables().effectAbove) + 1);
}

int boost_GetMaxSlotLevel(const BasePower* base, int level) {
    if (base->bBoostUsePlayerLevel || base->bBoostIgnoreEffectiveness) return base->iMaxSlotLevel;
    return std::min(base->iMaxSlotLevel, level) + len(boostTables().effectBelow) - 1;
}

float boost_BoosterEffect(const Boost* boost) {
    if (!boost || !boost->ppowBase) return 0.f;
    if (!boost->ppowBase->bBoostBoostable) return 1.f;
    return at(boostTables().effectBoosters, boost->iNumCombines, 1.f);
}

float boost_GetEffectiveness(const Entity*, const Boost* boost, int levelUsed, bool ignoreRange) {
    if (!boost || !boost->ppowBase) return 0.f;
    const BasePower* base = boost->ppowBase;
    if (!base->bBoostIgnoreEffectiveness)
        return boost_EffectivenessByLevelDiff(boost->iLevel + boost->iNumCombines, levelUsed);
    const int lo = boost_GetMinSlotLevel(boost->iLevel, base);
    const int hi = boost_GetMaxSlotLevel(base, boost->iLevel);
    if ((lo <= levelUsed && levelUsed <= hi) || ignoreRange)
        return (base->bBoostBoostable && boost->iNumCombines > 0) ? boost_BoosterEffect(boost)
                                                                   : 1.f;
    return 0.f;
}

bool boost_UsableAtLevel(const Boost* boost, int level, const Entity* e, bool ignoreRange) {
    if (!boost || !boost->ppowBase) return false;
    const BasePower* base = boost->ppowBase;
    return level >= base->iMinSlotLevel && level <= base->iMaxSlotLevel &&
           boost_GetEffectiveness(e, boost, level, ignoreRange) > 0.f;
}

bool boost_CanBeBoosted(const Entity*, const Boost* boost) {
    if (!boost || !boost->ppowBase) return false;
    return boost->iNumCombines + 1 < len(boostTables().effectBoosters) &&
           boost->ppowBase->bBoostBoostable;
}

float boost_SameSetCombineChance(const Boost* a, const Boost* b) {
    const std::vector<float>& table = boostTables().combineSameSet;
    if (!a || !b || table.empty()) return 0.f;
    const int d = std::abs((a->iLevel + a->iNumCombines) - (b->iLevel + b->iNumCombines));
    return table[std::min(d, len(table) - 1)];
}

float boost_BoosterCombineChance(const Boost* boost) {
    if (!boost) return 0.f;
    return at(boostTables().combineBooster, boost->iNumCombines, 0.f);
}

bool g_bHandicapTrace = false;

float Handicap(int i, int j, float x) {
    const BoostTables& t = boostTables();
    if (t.limits.empty() || t.weights.empty()) {
        if (g_bHandicapTrace) conPrintf("Handicap: No limits or Handicaps defined.\n");
        return x;
    }
    const auto last = [](const std::vector<float>& v, int k) {
        return std::clamp(k, 0, static_cast<int>(v.size()) - 1);
    };
    if (!t.preClamp.empty() && x > t.preClamp[last(t.preClamp, i)]) {
        if (g_bHandicapTrace)
            conPrintf("Handicap: Magnitude (%f) > PreClamp[%d] (%f)\n", x, last(t.preClamp, i),
                      t.preClamp[last(t.preClamp, i)]);
        x = t.preClamp[last(t.preClamp, i)];
    }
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

int originCount() { return eaSize(&g_CharacterOrigins.ppOrigins); }

}  // namespace

bool boost_AllowsOrigin(const BasePower* base, const char* originName) {
    if (!base || !originName) return false;
    const int n = originCount();
    for (int k = 0; k < eaSize(&base->pBoostsAllowed); ++k) {
        const int v = base->pBoostsAllowed[k];
        if (v < 0 || v >= n) continue;
        const CharacterOrigin* o = g_CharacterOrigins.ppOrigins[v];
        if (o && o->pchName && nocase::equal(o->pchName, originName)) return true;
    }
    return false;
}

bool boost_LacksSomeOrigin(const BasePower* base) {
    if (!base) return false;
    for (int origin = 0; origin < 5; ++origin)
        if (eaiFind(base->pBoostsAllowed, origin) < 0) return true;
    return false;
}

bool boost_HasRequiredType(int requiredType, const BasePower* item) {
    if (requiredType == 0) return true;
    return item && eaiFind(item->pBoostsAllowed, requiredType) >= 0;
}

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

bool boost_ComponentValid(const BoostComponent* component) {
    return component && component->pchName && rewardslot_TypeValid(component->type);
}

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
        boost_ClearComponent(&c);
        c.type = slot->type;
        c.pchName = slot->name;
        return true;
    }
    return false;
}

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

std::vector<float> valuesOf(float* const* list) {
    const int n = eaSize(list);
    return n ? std::vector<float>(*list, *list + n) : std::vector<float>{};
}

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
    StructClearFields(table, &file);
    return ok;
}

}  // namespace

bool load_BoostTables() {
    BoostTables t;
    std::vector<float> unread;  // the general combine chances have no reader here
    bool ok = loadList("defs/combine_chances.def", ParseCombineChances, &unread);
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
    boostTables() = std::move(t);
    return ok;
}
