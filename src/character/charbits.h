// Small links from a character to the presentation and team layers: animation bits ORed into
// its sequencer from a list of bit numbers, client-made maintained effects started and stopped
// by effect name (the contact icons above characters), and its level against its team's.
#pragma once

struct Character;
struct Entity;

// ORs the listed bit numbers (an int EArray, may be null; numbers outside 0..895 skipped) into
// the state or stance bits of the character's entity's sequencer. Nothing is cleared.
void character_OrSeqStateBits(const int* const* bits, Character* c);
void character_OrSeqStanceBits(const int* const* bits, Character* c);

// Queues a maintained effect of that name (by its handle in the effect name list) on e aimed at
// t, with the two colour words and the next client-made id (-1, -2, ...). An unknown name is
// printed through the verbose printer.
// Always 0.
int entity_AddNamedFx(const char* name, Entity* e, Entity* t, int color1, int color2);
// Soft-deletes the first running effect of that name on e and frees its tracker.
void entity_RemoveNamedFx(Entity* e, const char* name);
// The next client-made effect id; the counter restarts at -1 when it wraps.
int entity_NextClientFxId();
// Sets the counter the next id counts down from (0 at start).
void entity_SetClientFxIdCounter(int value);

// The level of the entity's team; 0 without entity or team.
int character_TeamLevel(const Character* c);
// The experience level above the team's level, or below it minus 1. False without entity or
// team, and for team-level mode 1 unless forced.
bool character_AboveTeamLevel(const Character* c, bool force);
bool character_BelowTeamLevel(const Character* c, bool force);
// A team of more than one whose leader is the entity.
bool character_IsTeamLeader(const Character* c);
bool character_TeamModeIsOne(const Character* c);

// low when the value is below it, else high when it is above that.
void float_Clamp(float* value, float low, float high);
