// Target relations: whether one character treats another as friend or foe, whether two
// entities see each other through their vision phases, whether a target fits a power's target
// types, and whether a world location may be targeted. Pure queries over the current entity
// and character state; main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct BasePower;
struct Character;
struct Entity;

// Character allegiance.
inline constexpr int kAllegianceNone = 0;
inline constexpr int kAllegianceHero = 1;
inline constexpr int kAllegianceMonster = 2;
inline constexpr int kAllegianceVillain = 3;
inline constexpr int kAllegianceVillain2 = 4;

// Entity kind of a plain NPC.
inline constexpr int kEntKindNpc = 1;

// A map destination's vision phases.
struct VisionPhaseDest {
    uint32_t allyMask;
    int32_t allyMode;  // the exclusive phase
};

// A pet whose allegiance and gang equal its owner's is judged as its owner.
bool character_TargetIsFoe(const Character* source, const Character* target);
bool character_TargetIsFriend(const Character* source, const Character* target);

// Whether gangs a and b are hostile. Without a hook gangs are hostile when they differ.
using GangHostileHook = bool (*)(int a, int b);
void character_SetGangHook(GangHostileHook hook);

// A missing entity sees everything.
bool entVisionPhasesMatch(const Entity* a, const Entity* b);
bool entVisionPhasesMatchDestination(const Entity* e, const VisionPhaseDest* dest);
// The phase bits of e and its owners up to the chain's root (owner references loop on bad
// data: the walk stops at a repeat or after kCharChainMaxDepth steps).
uint32_t entVisionPhaseChain(const Entity* e, const Entity** root);

bool character_TargetMatchesType(const Character* source, const Character* target, int type, bool ignoreVision);
// Any type of the int EArray, tested from the last to the first.
bool character_TargetMatchesAnyType(const int* types, const Character* source, const Character* target,
                                    bool ignoreVision);
bool character_PowerAffectsTarget(const BasePower* power, const Character* source, const Character* target);

// Location targeting. World queries and the camera come from the target services.
// True when p is not properly inside the world.
bool location_IsEnclosed(const Vec3 p);
// May move p to where the camera's line to it hits.
bool location_IsTargetable(Vec3 p);
bool location_IsReachable(const Vec3 p, const Vec3 q, const Vec3 base);
// What the cursor's pick ray hit: where the ray started, its direction vector (its length is
// the ray's) and the hit point.
struct LocationHit {
    Vec3 start;
    Vec3 dir;
    Vec3 pos;
};
// Places the location cursor from its matrix (rows: axis 0, up, axis 2, position); hit may be
// null. Answers 0, 1 or 2; the caller raises the cursor by 6 on 2.
int location_PlaceFromCursor(const Mat4 cursor, Vec3 out, const LocationHit* hit);
