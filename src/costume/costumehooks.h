// What the costume code needs of the modules that do not exist below it yet or live above it:
// the power sets of a character's current build, the badges and reward tokens that unlock menu
// options, and the base-recipe rules. Each member left null answers the neutral value given.
#pragma once

struct BasePowerSet;
struct Character;
struct Entity;

struct CostumeCharacterHooks {
    // The power sets of the character's current build. Neutral: none.
    int (*powerSetCount)(const Character* c) = nullptr;
    const BasePowerSet* (*powerSetAt)(const Character* c, int index) = nullptr;
    // Whether the player owns the badge / holds the reward token of that name. Neutral: no.
    bool (*ownsBadge)(const Entity* player, const char* badge) = nullptr;
    bool (*hasRewardToken)(const Entity* player, const char* token) = nullptr;
};

void costumeSetCharacterHooks(const CostumeCharacterHooks& hooks);
const CostumeCharacterHooks& costumeCharacterHooks();
