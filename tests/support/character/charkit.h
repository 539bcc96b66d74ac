// Without the test framework, for the character fuzz programs and benchmarks: the invented
// power definitions of the character tests loaded and linked as the loader links them, salvage
// items of ids 1 and 2, the character links over real player entities, and unknown-id reports
// kept off the network.
#pragma once

#include <string>

#include "character/character.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/itemdict.h"
#include "character/powerdict.h"
#include "character/powerload.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "support/character/chardefs.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace charkit {

inline Salvage g_salvage[2];

// Definitions from their texts, linked as the loader links them, as the client's dictionary.
inline void loadPowerTexts(const char* categories, const char* sets, const char* powers) {
    PowerDictionary dict{};
    ParserReadText(categories, ParsePowerCategoryList, &dict);
    ParserReadText(sets, ParseBasePowerSetList, &dict);
    ParserReadText(powers, ParseBasePowerList, &dict);
    powerdict_BuildIndexes(&dict, false);
    powers_Link(&dict, true);
    powers_SetBackPointers(&dict);
    for (int i = 0; i < eaSize(&dict.ppPowers); ++i) dict.ppPowers[i]->crcFullName = basePower_CRC(dict.ppPowers[i]);
    g_PowerDictionary = dict;
    powerdict_BuildSharedSetList(&g_PowerDictionary);
}
// The dictionary freed and emptied.
inline void freePowers() {
    powerdict_BuildSharedSetList(nullptr);
    powerdict_FreeIndexes(&g_PowerDictionary);
    StructClearFields(ParsePowerDictionary, &g_PowerDictionary);
    g_PowerDictionary = PowerDictionary{};
}

inline void loadPowers() {
    loadPowerTexts(chartest::kCategories, chartest::kSets, chartest::kPowers);
    g_salvage[0].pchName = "Vora_Dust";
    g_salvage[1].pchName = "Teli_Sap";
    g_salvage[1].type = 1;
    for (Salvage& s : g_salvage) eaPush(&g_SalvageDict.ppDefs, reinterpret_cast<ItemDefHeader*>(&s));
    itemDict_BuildIndex(&g_SalvageDict, nullptr, false);
}

inline void installLinks() {
    CharEntityLinks links;
    links.character = [](Entity* e) { return e ? e->pchar : nullptr; };
    links.isPlayer = [](const Entity* e) { return e && e->pl != nullptr; };
    links.entityIds = [](const Entity* e, int* dbId, int* uniqueId) {
        *dbId = e->dbId;
        *uniqueId = e->uniqueId;
    };
    links.playerFacts = [](const Entity* e, CharPlayerFacts* out) {
        *out = CharPlayerFacts{};
        return e && e->pl != nullptr;
    };
    charSetEntityLinks(links);
    charnet_SetUnknownPowerSink([](int, int, int) {});
}

// A player entity with its character built, or a critter's.
inline Entity* newEntity(bool player) {
    Entity* e = entCreate();
    entInitPlayerVars(player ? kEntKindPlayer : kEntKindCritter, e);
    character_Create(e->pchar, e, nullptr, nullptr);
    return e;
}

// The dictionary's category of that name; none when absent.
inline const PowerCategory* category(const char* name) {
    for (int i = 0; i < eaSize(&g_PowerDictionary.ppPowerCategories); ++i)
        if (std::string(g_PowerDictionary.ppPowerCategories[i]->pchName) == name)
            return g_PowerDictionary.ppPowerCategories[i];
    return nullptr;
}

inline const BasePower* power(const char* fullName) {
    return powerdict_GetBasePowerByFullName(&g_PowerDictionary, fullName, false);
}
inline const BasePowerSet* set(const char* fullName) {
    return powerdict_GetBasePowerSetByFullName(&g_PowerDictionary, fullName, false);
}

}  // namespace charkit
