// Shared by the expression fuzz programs and the requires benchmark: invented attribute names and origins for the
// defines, a small linked power dictionary, and three stand-in entities (a player with player
// data, tokens and badges, its pet and a critter) behind the character links, built once.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "character/attribnames.h"
#include "character/character.h"
#include "character/chareval.h"
#include "character/charlinks.h"
#include "character/combateval.h"
#include "character/origins.h"
#include "character/powerdefines.h"
#include "character/powerdefs.h"
#include "character/powerdict.h"
#include "character/powers.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserread.h"

namespace evalfuzz {

// Plays the part of an entity behind the character links. The owner is a reference, counted from
// 1, with 0 for none.
struct StandIn {
    Character* character;
    int kind;
    uint64_t owner;
    bool player;
};

// The two arrays run in parallel: entity i carries character i, and its reference is i + 1.
inline StandIn g_entities[3];
inline Character g_characters[3];

// Valid only for pointers made by entity(). A real Entity has another layout and would be misread.
inline StandIn& at(const Entity* e) {
    return *reinterpret_cast<StandIn*>(const_cast<Entity*>(e));
}
inline Entity* entity(int i) {
    return reinterpret_cast<Entity*>(&g_entities[i]);
}

// The names and origins are static because the global lists keep pointers to them. The defines are
// built last, once the lists are filled.
inline void buildDefines() {
    static AttribName names[] = {{"Scorch", nullptr, nullptr}, {"Rend", nullptr, nullptr},
                                 {"Damage_Boost", nullptr, nullptr}, {"CoOpTeam", nullptr, nullptr}};
    eaPush(&g_AttribNames.ppDamage, &names[0]);
    eaPush(&g_AttribNames.ppDamage, &names[1]);
    eaPush(&g_AttribNames.ppBoost, &names[2]);
    eaPush(&g_AttribNames.ppMode, &names[3]);
    static CharacterOrigin origins[2] = {};
    origins[0].pchName = "Vorali";
    origins[1].pchName = "Quenti";
    eaPush(&g_CharacterOrigins.ppOrigins, &origins[0]);
    eaPush(&g_CharacterOrigins.ppOrigins, &origins[1]);
    powerDefines_Build();
}

// Does by hand the linking of sets and powers that reading the text leaves undone. The indexes
// come first, since the powers are then found by full name.
inline void buildPowers() {
    PowerDictionary dict{};
    ParserReadText("PowerCategory Arcane\n{\n\tPowerSets Arcane.Flame\n}\n", ParsePowerCategoryList,
                   &dict);
    ParserReadText("PowerSet Arcane.Flame\n{\n\tName Flame\n\tPowers Arcane.Flame.Scorch "
                   "Arcane.Flame.Sear\n}\n",
                   ParseBasePowerSetList, &dict);
    ParserReadText("Power Arcane.Flame.Scorch\n{\n\tName Scorch\n\tType kToggle\n\tEffectArea "
                   "kCone\n\tRadius 60\n\tArc 90\n}\nPower Arcane.Flame.Sear\n{\n\tName Sear\n\t"
                   "Type kBoost\n}\n",
                   ParseBasePowerList, &dict);
    powerdict_BuildIndexes(&dict, false);
    for (int i = 0; i < eaSize(&dict.ppPowerSets); ++i) {
        BasePowerSet* set = dict.ppPowerSets[i];
        // Right only while the text holds a single category; a second one would need its sets
        // matched to it.
        set->pcatParent = dict.ppPowerCategories[0];
        for (int p = 0; p < eaSize(&set->ppPowerNames); ++p) {
            auto* power = const_cast<BasePower*>(
                powerdict_GetBasePowerByFullName(&dict, set->ppPowerNames[p], false));
            // A listed name with no power behind it is left out of the set.
            if (!power) continue;
            eaPush(&set->ppPowers, power);
            power->psetParent = set;
        }
    }
    // Copies the structure with its array pointers, so the global takes over the lists. The local
    // must not be cleared afterwards.
    g_PowerDictionary = dict;
    powerdict_BuildSharedSetList(&g_PowerDictionary);
}

inline void installLinks() {
    CharEntityLinks links;
    links.character = [](Entity* e) { return at(e).character; };
    links.isPlayer = [](const Entity* e) { return at(e).player; };
    links.ownerRef = [](const Entity* e) { return at(e).owner; };
    links.creatorRef = [](const Entity* e) { return at(e).owner; };
    // References 1 to 3 give entities 0 to 2; 0 and anything from 4 up give null.
    links.fromRef = [](uint64_t ref) { return ref >= 1 && ref <= 3 ? entity(int(ref - 1)) : nullptr; };
    links.controlledPlayer = [] { return entity(0); };
    links.entityFacts = [](const Entity* e, CharEntityFacts* out) {
        out->kind = at(e).kind;
        // The kind doubles as the first coordinate, so the player at 1 and the pet at 2 stand one
        // unit apart.
        out->position[0] = float(at(e).kind);
        out->supergroupRank = 1;
        return true;
    };
    links.playerFacts = [](const Entity* e, CharPlayerFacts* out) {
        // The pet and the critter have no player facts, and their output is left untouched.
        if (!at(e).player) return false;
        static const uint32_t states[] = {kBadgeOwnedBit, 0};
        static RewardToken token{"Ruzo_Mark", 4, 100};
        static RewardToken* list[] = {&token};
        static RewardToken** tokens = nullptr;
        // Filled on the first call only; without the test the list would gain the token again at
        // every call.
        if (!tokens) eaPush(&tokens, list[0]);
        // The first of the two badges is owned and the second is not, so both answers can be
        // reached. The count must match the badge definitions given below.
        out->badgeStates = states;
        out->badgeStateCount = 2;
        out->tokenLists[0] = tokens;
        out->flags = kPlayerFlagFreeRespec;
        return true;
    };
    // Every entity gets the same text, whichever one is asked about.
    links.refToString = [](const Entity*, char* out, int size) { std::snprintf(out, size_t(size), "ent:1"); };
    charSetEntityLinks(links);
    CharServices services;
    services.badgeDefCount = [] { return 2; };
    services.badgeDef = [](int i, CharBadgeDef* out) {
        // The index is used directly, so it must stay below the count of 2 reported above.
        static const CharBadgeDef defs[] = {{"Vorlo_Badge", 0, 1, 0}, {"Quanti_Badge", 1, 1, 0}};
        *out = defs[i];
        return true;
    };
    services.highestBadgeIndex = [] { return 1; };
    services.customizationPreviewTarget = [] { return entity(2); };
    charSetServices(services);
}

// Everything once: the contexts, the dictionary and a player owning Scorch with Sear slotted
// and running, its pet and a critter. Quiet: reports and console output go nowhere.
inline void setUp(bool quiet = true) {
    // Runs once per program, so the first caller's quiet decides and later values are ignored. It
    // governs the console only: the error callback is replaced either way. The characters then
    // live on from input to input, and a change made to one is seen by the next.
    static const bool ready = [quiet] {
        errorSetCallback(fuzz::quiet);
        if (quiet) fuzz::quietConsole();
        buildDefines();
        buildPowers();
        installLinks();
        chareval_Init();
        combateval_RegisterOperators();
        combateval_DeclareToHitOperands();
        combateval_DeclareResultOperands();
        combateval_DeclareChanceOperands();
        g_entities[0] = {&g_characters[0], 1, 0, true};
        // Owner 1 leads back to entity 0, making this the player's pet. The other two have owner
        // 0, which leads to nobody.
        g_entities[1] = {&g_characters[1], 2, 1, false};
        g_entities[2] = {&g_characters[2], kEntityKindCritter, 0, false};
        // Comes after the links and the entities are in place, so a link followed from here finds
        // its character.
        for (int i = 0; i < 3; ++i) character_Create(&g_characters[i], entity(i), nullptr, nullptr);
        Character& c = g_characters[0];
        PowerSet* flame = character_AddPowerSet(g_PowerDictionary.ppPowerSets[0], &c);
        // Index 0 relies on Scorch being the first power in the text.
        Power* scorch = powerset_AddPower(g_PowerDictionary.ppPowers[0], flame, 0, nullptr);
        scorch->bUsable = 1;
        // Static because the character keeps a pointer to it. The null makes it a list of one.
        static CharPowerListItem toggle{nullptr, scorch};
        c.activeToggles = &toggle;
        c.attrMax.fHitPoints = 100;
        // Gives 33.2 percent of the maximum, so health as a share is not a whole number.
        c.attrCur.fHitPoints = 33.2f;
        return true;
    }();
    (void)ready;
}

}  // namespace evalfuzz
