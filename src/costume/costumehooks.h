// What the costume code needs of the modules that do not exist below it yet or live above it:
// the badges and reward tokens that unlock menu options. (A character's power sets come through
// the entity's character table.) Each member left null answers the neutral value given.
#pragma once

struct Entity;

struct CostumeCharacterHooks {
    // Whether the player owns the badge / holds the reward token of that name. Neutral: no.
    bool (*ownsBadge)(const Entity* player, const char* badge) = nullptr;
    bool (*hasRewardToken)(const Entity* player, const char* token) = nullptr;
};

void costumeSetCharacterHooks(const CostumeCharacterHooks& hooks);
const CostumeCharacterHooks& costumeCharacterHooks();
