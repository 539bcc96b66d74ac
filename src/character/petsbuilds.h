// Three small rule sets other subsystems ask about: how many builds a player may use, whether
// an entity counts as a pet for display and menus, and the power rating that prices a
// player-made critter by its powers.
#pragma once

struct BasePower;
struct Entity;

// 8 at access level 10 or more; else 1, one more from level 10 (of the level and the build
// levels), one more with the "IncarnateAlphaSlot" badge.
int character_CountUsableBuilds(const Entity* e);

bool entity_PetFlagA(const Entity* e);  // flag bit 7
bool entity_PetFlagB(const Entity* e);  // flag bit 8
bool entity_IsPet(const Entity* e);

// A long-range foe attack of at least 65 points that changes damage, hit points or absorb.
bool basepower_IsStrongRangedAttack(const BasePower* power);

// Rank indexes 0..5 (the last prices nothing); level is 0-based as the character's.
inline constexpr int kCritterRankCount = 6;
float critter_RatePowers(const BasePower* const* powers, int count, int rank, int level);
float critter_RateEntityPowers(const Entity* e, int rank, int level);
