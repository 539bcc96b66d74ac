// The task-force and leveling-pact records as the rare block of the entity update fills them:
// each begins with a team header of member ids and names.
#pragma once

#include <cstdint>

struct Costume;
struct Entity;
struct NpcCostumeParts;

inline constexpr int kGroupHeaderMembers = 8;
inline constexpr int kGroupHeaderNameSize = 64;
inline constexpr int kTaskForceParams = 32;
// The parameters whose values arrive as durations and are kept as times.
inline constexpr uint32_t kTaskForceTimedParams = (1u << 1) | (1u << 23);

struct GroupHeader {
    int32_t leaderId;
    int32_t memberCount;
    int32_t memberIds[kGroupHeaderMembers];
    int32_t memberHere[kGroupHeaderMembers];  // the name came from the loaded entity
    char memberNames[kGroupHeaderMembers][kGroupHeaderNameSize];
};

// A plain zeroed allocation, not pooled.
struct TaskForce {
    GroupHeader header;
    int32_t values[2];
    int32_t id;
    char* name;  // owned
    uint8_t cached;  // cleared whenever the id or the name changes
    Costume* costume;
    NpcCostumeParts* npcParts;
    uint32_t challengeMask;  // bit n - 1: challenge n
    int32_t challengeValues[kTaskForceParams];
};

// From the pool "LevelingPact".
struct LevelingPact {
    int32_t id;
    GroupHeader header;
};

TaskForce* taskforce_Create();
// Frees what the record owns (its name, costume and parts) and zeroes it.
void taskforce_Clear(TaskForce* tf);
void taskforce_Free(TaskForce* tf);

LevelingPact* levelingPact_Create();
void levelingPact_Clear(LevelingPact* pact);
void levelingPact_Free(LevelingPact* pact);

// Whether challenge n (1..31) of the entity's task force is set, and its value (0 when not).
bool taskforce_HasChallenge(const Entity* e, int n);
int taskforce_ChallengeValue(const Entity* e, int n);
