// Requirement conditions per second: 500 conditions of the kind the power-selection window
// tests each frame (levels, owned sets and powers, badges, tokens, modes), run by the requires
// context from their word lists, beside Lua 5.4 running the same conditions as precompiled
// chunks whose functions call the same character look-ups. Then 500 combat expressions of a
// power (hit points, owned powers, power parameters, distance, operands, modes, tokens) run by
// the combat context beside Lua 5.4 chunks over the same look-ups. Before timing, every
// condition and expression must give the same answer on both sides.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <cmath>
#include <cstdlib>

#include "../fuzz/charevalfuzz.h"
#include "core/nocase.h"
#include "core/staticdefine.h"
#include "textparser/eval.h"

namespace {

// Conditions and expressions run in a frame.
constexpr int kConditionsPerFrame = 500;

struct Condition {
    const char* words;  // the requires form
    const char* lua;    // the same test in Lua
};

const Condition kConditions[] = {
    {"$level 10 >=", "return level() >= 10"},
    {"Arcane.Flame powerset? !", "return not powerset('Arcane.Flame')"},
    {"$level 20 >= Arcane.Flame.Scorch ownPower? &&",
     "return level() >= 20 and ownPower('Arcane.Flame.Scorch')"},
    {"Quanti_Badge BadgeOwned?", "return badgeOwned('Quanti_Badge')"},
    {"Ruzo_Mark TokenOwned? $level 5 >= ||", "return tokenOwned('Ruzo_Mark') or level() >= 5"},
    {"kCoOpTeam mode? !", "return not mode('kCoOpTeam')"},
    {"Arcane.Flame.Sear ownPowerNum? 1 < $combatlevel 3 > &&",
     "return ownPowerNum('Arcane.Flame.Sear') < 1 and combatLevel() > 3"},
};
constexpr int kConditionCount = int(sizeof kConditions / sizeof kConditions[0]);

const Character* player() {
    return &evalfuzz::g_characters[0];
}

// The word lists, split once as the loader stores them.
struct WordLists {
    std::vector<std::vector<std::string>> texts;
    std::vector<const char**> lists;
    WordLists(const Condition* conditions, int count) {
        for (int i = 0; i < count; ++i) {
            std::vector<std::string> words;
            std::string text = conditions[i].words, word;
            for (char ch : text + " ") {
                if (ch == ' ') {
                    if (!word.empty()) words.push_back(word);
                    word.clear();
                } else {
                    word += ch;
                }
            }
            texts.push_back(words);
        }
        for (const auto& words : texts) {
            const char** list = nullptr;
            for (const std::string& w : words) eaPush(&list, w.c_str());
            lists.push_back(list);
        }
    }
    ~WordLists() {
        for (const char**& list : lists) eaDestroy(&list);
    }
};

// ---- Lua: the same look-ups as C functions ----

const char* argName(lua_State* L) {
    return luaL_checkstring(L, 1);
}

// ---- The look-ups the Lua functions share ----

// A category, set or power, read as "ownPower?" reads its name.
bool ownsByName(const Character* c, const char* name) {
    const PowerCategory* category = nullptr;
    const BasePowerSet* set = nullptr;
    const BasePower* power = nullptr;
    if (!powerdict_ParseFullName(name, false, &category, &set, &power, nullptr)) return false;
    if (power) return character_OwnsPower(c, power);
    return set && character_FindPowerSet(c, set);
}
bool tokenOwnedBy(const Entity* e, const char* name) {
    CharPlayerFacts facts;
    return charPlayerFacts(e, &facts) && (rewardtoken_FindIndex(facts.tokenLists[0], name) >= 0 ||
                                          rewardtoken_FindIndex(facts.tokenLists[1], name) >= 0);
}
bool inMode(const Character* c, const char* name) {
    const char* value = defineContextLookup(g_PowerDefines, name);
    return value && character_HasMode(c, std::atoi(value));
}

// ---- Lua: the requires look-ups as C functions ----

int luaLevel(lua_State* L) {
    lua_pushinteger(L, player()->level + 1);
    return 1;
}
int luaCombatLevel(lua_State* L) {
    lua_pushinteger(L, player()->combatLevel + 1);
    return 1;
}
int luaPowerSet(lua_State* L) {
    const BasePowerSet* set = powerdict_GetBasePowerSetByFullName(&g_PowerDictionary, argName(L), false);
    lua_pushboolean(L, set && character_FindPowerSet(player(), set));
    return 1;
}
int luaOwnPower(lua_State* L) {
    lua_pushboolean(L, ownsByName(player(), argName(L)));
    return 1;
}
int luaOwnPowerNum(lua_State* L) {
    const BasePower* power = powerdict_GetBasePowerByFullName(&g_PowerDictionary, argName(L), false);
    lua_pushinteger(L, power ? character_CountOwnedPower(player(), power) : 0);
    return 1;
}
int luaBadgeOwned(lua_State* L) {
    const char* name = argName(L);
    const CharServices& s = charServices();
    int index = -1;
    for (int i = 0, n = s.badgeDefCount(); i < n; ++i) {
        CharBadgeDef def{};
        if (s.badgeDef(i, &def) && nocase::equal(def.name, name)) index = def.index;
    }
    CharPlayerFacts facts;
    const bool owned = index >= 0 && charPlayerFacts(player()->entity, &facts) &&
                       index < facts.badgeStateCount && (facts.badgeStates[index] & kBadgeOwnedBit);
    lua_pushboolean(L, owned);
    return 1;
}
int luaTokenOwned(lua_State* L) {
    lua_pushboolean(L, tokenOwnedBy(player()->entity, argName(L)));
    return 1;
}
int luaMode(lua_State* L) {
    lua_pushboolean(L, inMode(player(), argName(L)));
    return 1;
}

struct LuaFunction {
    const char* name;
    lua_CFunction fn;
};

// Texts as precompiled chunks, each a function kept in the registry, over the given functions.
struct LuaChunks {
    lua_State* L = luaL_newstate();
    std::vector<int> chunks;
    std::string error;
    LuaChunks(std::initializer_list<LuaFunction> functions, const Condition* texts, int count) {
        luaL_openlibs(L);
        for (const LuaFunction& f : functions) lua_register(L, f.name, f.fn);
        for (int i = 0; i < count; ++i) {
            if (luaL_loadstring(L, texts[i].lua) != LUA_OK) {
                error = lua_tostring(L, -1);
                return;
            }
            chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
        }
    }
    ~LuaChunks() { lua_close(L); }
    LuaChunks(const LuaChunks&) = delete;
    LuaChunks& operator=(const LuaChunks&) = delete;
    // A truth counts as 1 or 0, as the evaluator's answers do.
    float run(int i) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[size_t(i)]);
        lua_call(L, 0, 1);
        const float value = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? 1.0f : 0.0f)
                                                 : float(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return value;
    }
};

// Both sides answer every text alike (a truth as 1 or 0), or the benchmark stops.
template <class Ours>
bool sameAnswers(benchmark::State& state, const Condition* texts, int count, LuaChunks& lua, Ours ours) {
    if (!lua.error.empty()) {
        state.SkipWithError(lua.error.c_str());
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const float theirs = lua.run(i);
        if (std::fabs(ours(i) - theirs) > 1e-5f * std::max(1.0f, std::fabs(theirs))) {
            state.SkipWithError((std::string("different answers: ") + texts[i].words).c_str());
            return false;
        }
    }
    return true;
}

// A frame of count runs over the texts in turn.
template <class Run>
void frames(benchmark::State& state, int perFrame, int count, Run run) {
    float sum = 0.0f;
    for (auto _ : state) {
        for (int i = 0; i < perFrame; ++i) sum += run(i % count);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * perFrame);
}

LuaChunks* requiresInLua() {
    return new LuaChunks({{"level", luaLevel},
                          {"combatLevel", luaCombatLevel},
                          {"powerset", luaPowerSet},
                          {"ownPower", luaOwnPower},
                          {"ownPowerNum", luaOwnPowerNum},
                          {"badgeOwned", luaBadgeOwned},
                          {"tokenOwned", luaTokenOwned},
                          {"mode", luaMode}},
                         kConditions, kConditionCount);
}

// One side of a benchmark: the evaluator's (lua false) or Lua's, once both answer alike.
template <class Ours>
void side(benchmark::State& state, const Condition* texts, int count, LuaChunks* (*makeLua)(),
          Ours ours, bool lua) {
    evalfuzz::setUp(false);
    WordLists words(texts, count);
    std::unique_ptr<LuaChunks> chunks(makeLua());
    auto run = [&](int i) { return ours(words, i); };
    if (!sameAnswers(state, texts, count, *chunks, run)) return;
    if (lua) frames(state, kConditionsPerFrame, count, [&](int i) { return chunks->run(i); });
    else frames(state, kConditionsPerFrame, count, run);
}

float requiresAnswer(const WordLists& words, int i) {
    return chareval_Eval(nullptr, words.lists[size_t(i)], player()) != 0 ? 1.0f : 0.0f;
}

void BM_RequiresContext(benchmark::State& state) {
    side(state, kConditions, kConditionCount, requiresInLua, requiresAnswer, false);
}
BENCHMARK(BM_RequiresContext);

void BM_Lua54(benchmark::State& state) {
    side(state, kConditions, kConditionCount, requiresInLua, requiresAnswer, true);
}
BENCHMARK(BM_Lua54);

// ---- Combat expressions ----

const Condition kExpressions[] = {
    {"kHitPoints source> 50 <", "return sourceField('kHitPoints') < 50"},
    {"Arcane.Flame.Scorch source.ownPower? Arcane.Flame.Sear source.ownPower? ||",
     "return sourceOwnPower('Arcane.Flame.Scorch') or sourceOwnPower('Arcane.Flame.Sear')"},
    {"radius power.base> 30 >", "return powerBase('radius') > 30"},
    {"distance 20 <", "return distance() < 20"},
    {"@ToHit 0.05 0.95 minmax",
     "local v = operand('ToHit') if v < 0.05 then return 0.05 elseif v > 0.95 then return 0.95 "
     "end return v"},
    {"radius power.base> 2 / accuracy power.base> +",
     "return powerBase('radius') / 2 + powerBase('accuracy')"},
    {"kCoOpTeam target.mode? ! Ruzo_Mark source.TokenOwned? &&",
     "return not targetMode('kCoOpTeam') and sourceTokenOwned('Ruzo_Mark')"},
};
constexpr int kExpressionCount = int(sizeof kExpressions / sizeof kExpressions[0]);

Entity* combatSource() {
    return evalfuzz::entity(0);
}
const Character* combatSourceCharacter() {
    return &evalfuzz::g_characters[0];
}
// The preview target the combat context binds as "Target".
const Character* combatTargetCharacter() {
    return &evalfuzz::g_characters[2];
}
// The power whose expressions run, found once for both sides.
const BasePower* combatPower() {
    static const BasePower* s_power =
        powerdict_GetBasePowerByFullName(&g_PowerDictionary, "Arcane.Flame.Scorch", false);
    return s_power;
}

int luaSourceField(lua_State* L) {
    // The only field asked here: hit points as a percentage of the maximum, rounded up.
    const Character* c = combatSourceCharacter();
    luaL_checkstring(L, 1);
    lua_pushinteger(L, lua_Integer(std::ceil(100.0f * c->attrCur.fHitPoints / c->attrMax.fHitPoints)));
    return 1;
}
int luaSourceOwnPower(lua_State* L) {
    lua_pushboolean(L, ownsByName(combatSourceCharacter(), argName(L)));
    return 1;
}
int luaPowerBase(lua_State* L) {
    const char* name = argName(L);
    const BasePower* base = combatPower();
    if (nocase::equal(name, "radius")) lua_pushnumber(L, base->fRadius);
    else if (nocase::equal(name, "accuracy")) lua_pushnumber(L, base->fAccuracy);
    else lua_pushinteger(L, 0);
    return 1;
}
int luaDistance(lua_State* L) {
    const CharEntityFacts a = charEntFacts(combatSource());
    const CharEntityFacts b = charEntFacts(combatTargetCharacter()->entity);
    const float dx = a.position[0] - b.position[0];
    const float dy = a.position[1] - b.position[1];
    const float dz = a.position[2] - b.position[2];
    lua_pushnumber(L, std::sqrt(dx * dx + dy * dy + dz * dz));
    return 1;
}
int luaOperand(lua_State* L) {
    float value = 0.0f;
    evalGetFloatVar(combateval_GetContext(), argName(L), &value);
    lua_pushnumber(L, value);
    return 1;
}
int luaTargetMode(lua_State* L) {
    lua_pushboolean(L, inMode(combatTargetCharacter(), argName(L)));
    return 1;
}
int luaSourceTokenOwned(lua_State* L) {
    lua_pushboolean(L, tokenOwnedBy(combatSource(), argName(L)));
    return 1;
}

LuaChunks* combatInLua() {
    return new LuaChunks({{"sourceField", luaSourceField},
                          {"sourceOwnPower", luaSourceOwnPower},
                          {"powerBase", luaPowerBase},
                          {"distance", luaDistance},
                          {"operand", luaOperand},
                          {"targetMode", luaTargetMode},
                          {"sourceTokenOwned", luaSourceTokenOwned}},
                         kExpressions, kExpressionCount);
}

float combatAnswer(const WordLists& words, int i) {
    return combateval_EvalBasePower(combatSource(), nullptr, combatPower(), words.lists[size_t(i)]);
}

void BM_CombatContext(benchmark::State& state) {
    side(state, kExpressions, kExpressionCount, combatInLua, combatAnswer, false);
}
BENCHMARK(BM_CombatContext);

void BM_CombatLua54(benchmark::State& state) {
    side(state, kExpressions, kExpressionCount, combatInLua, combatAnswer, true);
}
BENCHMARK(BM_CombatLua54);

}  // namespace

BENCHMARK_MAIN();
