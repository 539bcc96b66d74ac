// Requirement conditions per second: 500 conditions of the kind the power-selection window
// tests each frame (levels, owned sets and powers, badges, tokens, modes), run by the requires
// context from their word lists, beside Lua 5.4 running the same conditions as precompiled
// chunks whose functions call the same character look-ups.
#include <benchmark/benchmark.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <string>
#include <vector>

#include <cstdlib>

#include "../fuzz/charevalfuzz.h"
#include "core/nocase.h"
#include "core/staticdefine.h"

namespace {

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
    WordLists() {
        for (const Condition& c : kConditions) {
            std::vector<std::string> words;
            std::string text = c.words, word;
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

void BM_RequiresContext(benchmark::State& state) {
    evalfuzz::setUp(false);
    WordLists words;
    player();
    int passed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kConditionsPerFrame; ++i)
            passed += chareval_Eval(nullptr, words.lists[size_t(i % kConditionCount)], player()) != 0;
    }
    benchmark::DoNotOptimize(passed);
    state.SetItemsProcessed(state.iterations() * kConditionsPerFrame);
}
BENCHMARK(BM_RequiresContext);

// ---- Lua: the same look-ups as C functions ----

const char* argName(lua_State* L) {
    return luaL_checkstring(L, 1);
}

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
    const BasePower* power = powerdict_GetBasePowerByFullName(&g_PowerDictionary, argName(L), false);
    lua_pushboolean(L, power && character_OwnsPower(player(), power));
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
    CharPlayerFacts facts;
    const bool has = charPlayerFacts(player()->entity, &facts);
    lua_pushboolean(L, has && (rewardtoken_FindIndex(facts.tokenLists[0], argName(L)) >= 0 ||
                               rewardtoken_FindIndex(facts.tokenLists[1], argName(L)) >= 0));
    return 1;
}
int luaMode(lua_State* L) {
    const char* value = defineContextLookup(g_PowerDefines, argName(L));
    lua_pushboolean(L, value && character_HasMode(player(), std::atoi(value)));
    return 1;
}

void BM_Lua54(benchmark::State& state) {
    evalfuzz::setUp(false);
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    const struct {
        const char* name;
        lua_CFunction fn;
    } functions[] = {{"level", luaLevel},         {"combatLevel", luaCombatLevel},
                     {"powerset", luaPowerSet},   {"ownPower", luaOwnPower},
                     {"ownPowerNum", luaOwnPowerNum}, {"badgeOwned", luaBadgeOwned},
                     {"tokenOwned", luaTokenOwned}, {"mode", luaMode}};
    for (const auto& f : functions) lua_register(L, f.name, f.fn);
    // Precompiled once: each condition is a function kept in the registry.
    std::vector<int> chunks;
    for (const Condition& c : kConditions) {
        if (luaL_loadstring(L, c.lua) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_close(L);
            return;
        }
        chunks.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    int passed = 0;
    for (auto _ : state) {
        for (int i = 0; i < kConditionsPerFrame; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunks[size_t(i % kConditionCount)]);
            lua_call(L, 0, 1);
            passed += lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
    }
    benchmark::DoNotOptimize(passed);
    state.SetItemsProcessed(state.iterations() * kConditionsPerFrame);
    lua_close(L);
}
BENCHMARK(BM_Lua54);

}  // namespace

BENCHMARK_MAIN();
