// The player's one current target: an entity, or a player known only by database id and name
// or by chat handle, and the last own pet targeted; its setters and readers, the target
// commands (near, far, next and previous enemy or friend, the custom filtered ones), selection
// by name and assist. Nothing here sends to a server. Main thread only.
#pragma once

#include <cstdint>

struct Entity;

inline constexpr int kTargetNameSize = 64;
inline constexpr int kTargetCustomWordsMax = 10;
inline constexpr float kTargetConfusionDefault = 0.5f;
inline constexpr int kChatTypeCommandError = 15;

struct TargetSelection {
    Entity* target = nullptr;
    int targetDbId = 0;
    char targetDbName[kTargetNameSize] = {};
    char targetHandle[kTargetNameSize] = {};
    uint64_t lastTargetedPet = 0;  // slot low, the tagged database or unique id high
};
TargetSelection& targetSelection();
void targetResetForTests();

int targetSetEntity(Entity* e);
int targetSetById(const char* name, int dbId);
void targetSetHandle(const char* handle);
int targetSetByName(const char* handle, int dbId);
bool targetIsSet();
int targetClear();
int targetGetDbId();
const char* targetGetName();
const char* targetGetHandle();
// Only the entity: the commands and the world's right click leave id and handle alone.
void targetReplaceEntity(Entity* e);
// The freed entity stops being the target.
void targetEntityFreed(Entity* e);

// foe, alive, base, pet and team are signs (-1, 0, +1); name may be null.
void targetCommandSelect(bool cycle, bool reverse, int foe, int alive, int base, int pet, int team, const char* name);
void targetCommandParseArgs(bool cycle, bool reverse, const char* text);
void targetByName(const char* text);
void targetAssist(const char* name);

// The chance a confused player's activation picks another target ("target_confusion").
float targetConfusionChance();
void targetSetConfusionChance(float chance);
