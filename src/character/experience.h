// The experience table of "defs/experience.def" and the queries over it: which level a
// character's experience reaches, how far the next level is, and the experience accessors.
// Levels are 0-based; the queries read the table for levels 0..49 and never past its end, so a
// shorter table simply ends the levels there.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct Character;

inline constexpr int kExperienceLevelMax = 49;  // level 50, the highest the queries use
inline constexpr int kExperienceLevels = kExperienceLevelMax + 1;

struct ExperienceTable {
    int* piRequired;       // ExperienceRequired: entry i is the experience that reaches level i
    int* piDefeatPenalty;  // DefeatPenalty
};

// The file: one block under the keyword "Powers".
struct ExperienceTableFile {
    ExperienceTable powers;
};

extern const ParseTableRow ParseExperienceTable[];
extern const ParseTableRow ParseExperienceTableFile[];

extern ExperienceTableFile g_ExperienceTables;

// "defs/experience.def" into g_ExperienceTables through its cache and shared block; a failed
// load has reported and leaves the table absent.
void load_Experience();

// The entries the queries read: at most 50.
int experience_TableSize();
// The 0-based level experience reaches: the index before the first entry above it (0 for the
// first), the table's size when no entry is; 0 for negative experience.
int experience_LevelFromExperience(int experience);
// Required[level] - Required[level - 1] for levels 1..49 within the table; else 0.
int experience_LevelSpan(int level);

// A non-player's level; for a player the level its experience reaches, searched up from its
// own level (one below it when the experience falls short of its own level's entry).
int character_CalcExperienceLevel(const Character* c);
// character_CalcExperienceLevel + 1; 0 without a character.
int character_ExperienceLevelDisplay(const Character* c);
bool character_CanLevelUp(const Character* c);
// The first positive Required[i] - experience for i from the level up to 49; 0 from level 50.
int character_ExperienceToNextLevel(const Character* c);

int character_GetExperience(const Character* c);
void character_SetExperience(Character* c, int experience);
void character_AddExperience(Character* c, int amount);
int character_GetExperienceDebt(const Character* c);
void character_SetExperienceDebt(Character* c, int debt);
void character_AddExperienceDebt(Character* c, int amount);
int character_GetLevel(const Character* c);
void character_SetLevel(Character* c, int level);
