// The character: the game-rules half of an entity that fights (players, critters, pets),
// from the pool "Character". This record holds what the entity update and the create block
// fill; the character Parts add the builds, powers, inventories and the rest behind these.
#pragma once

#include <cstdint>

#include "character/charattribs.h"
#include "entity/entref.h"

struct BasePower;
struct CharacterClass;
struct CharacterOrigin;
struct Entity;

inline constexpr int kCharacterBuilds = 8;
inline constexpr int kCharacterPoolChunk = 16;

struct Character {
    int32_t level;  // 0-based
    int32_t currentBuild;
    int32_t activeBuild;
    int32_t buildLevels[kCharacterBuilds];
    int32_t combatLevel;
    int32_t levelShift;  // also the character value of every entity update
    int32_t experience;
    int32_t experienceDebt;
    int32_t experienceRest;
    int32_t playerTypeByLocation;
    int32_t influence;
    Entity* entity;
    const CharacterOrigin* origin;
    const CharacterClass* characterClass;
    int32_t allegiance;
    int32_t gang;
    uint8_t pvpActive;
    int32_t teamLevelMode;
    CharacterAttributes attrCur;
    CharacterAttributes attrMod;
    CharacterAttributes attrMax;
    CharacterAttributes attrStrength;
    CharacterAttributes attrResistance;
    EntityRef targetRef;
    EntityRef assistTargetRef;
    int32_t petValue;
    // The power that made this pet, from its creation.
    const BasePower* creatingPower;
    char** statusEffects;  // EArray of owned names
};

// A cleared record from the pool, and its return (after character_Destroy).
Character* character_Alloc();
void character_Free(Character* c);

// Destroys what the record holds, clears it, and builds it for the entity.
void character_Create(Character* c, Entity* e, const CharacterOrigin* origin,
                      const CharacterClass* characterClass);
// character_Create, then the grant of its auto-issue powers.
void character_CreateAndGrant(Character* c, Entity* e, const CharacterOrigin* origin,
                              const CharacterClass* characterClass);
// Frees what the character owns; the record stays with its entity.
void character_Destroy(Character* c);

// Replaces the status-effect names with copies of names (count of them).
void character_SetStatusEffects(Character* c, const char* const* names, int count);

// The origin of that name in the hero (list 0) or villain (list 1) origins; case ignored.
const CharacterOrigin* origin_FromName(int list, const char* name);
// The origin at a position of a list; null out of range.
const CharacterOrigin* origin_FromIndex(int list, int index);
