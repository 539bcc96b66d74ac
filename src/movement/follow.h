// Follow movement: walking the player towards a target entity or a clicked point by holding the
// forward key on the player's behalf, matching the target's speed when close, and the action on
// arrival (talking to a character, using a door, using a clicked object). Main thread only.
#pragma once

#include <cstdint>

#include "entity/entref.h"
#include "system/mathutil.h"

struct Entity;
struct Packet;

inline constexpr float kFollowFar = 3.4028235e38f;
inline constexpr int kFollowStuckSteps = 40;          // steps without getting closer to a point
inline constexpr float kFollowArrivedDistance = 0.5f;
inline constexpr float kFollowStillSpeed = 0.1f;      // a target this slow counts as standing
inline constexpr float kFollowTouchDistanceSq = 144.0f;
inline constexpr float kFollowFallInRamp = 0.05f;
inline constexpr float kFollowFallInStart = 10.0f;
inline constexpr int kFollowArrivedCmd = 18;          // the map link's message, no body
inline constexpr int kClientInputTouchNpc = 5;
inline constexpr int kFollowTouchIdBits = 12;
inline constexpr int kEntKindNpc = 1;
inline constexpr int kEntKindDoor = 8;

// Distances between the capsule surfaces of player and target.
struct FollowZones {
    float keepOut, tow, fallIn;
};
inline constexpr FollowZones kFollowZonesEntity = {10, 12, 30};
inline constexpr FollowZones kFollowZonesCritterWalking = {3, 5, 25};
inline constexpr FollowZones kFollowZonesCritterFlying = {10, 12, 32};

struct FollowState {
    bool following;
    EntityRef target;    // 0: the point
    int32_t startCount;  // the movement-key presses when following started
    Vec3 point;
    float closest;       // to the point so far
    int32_t stepsWithout;  // steps without getting closer
    int32_t action;      // the cursor code's world-object action on arrival; 0 none
    int32_t value;       // the arrival value; 0 none
    EntityRef prevTarget;
    int32_t prevValue;
    int32_t indicator;   // the click indicator effect; 0 none
    const char* zone;    // the zone of the last step, for the debug display
};
FollowState& followState();

// Starts (start set) or stops following; answers whether following is on. point may be null.
bool playerSetFollow(const Vec3 point, Entity* target, int value, bool start, int action);
void playerStopFollow();
// The server's command: 3 floats, the point to walk to with the keys locked.
void playerFollowToPoint(Packet* packet);
// Tells the map server the point was reached and unlocks the keys.
void playerFollowArrived();
bool playerCanFollowTarget(Entity* target);
bool playerIsFollowing(const Entity* e);
bool playerIsFollowingAnything();
// One step of follow movement, first in every movement step.
void playerStickyUpdate();

// What following needs above it: the click indicator of the effects, the cursor code's
// world-object action and the debug text. Null members: no indicator, no action (the first
// dropped one is logged), no debug display. The door request and the sequencer's refusal to be
// followed come from the entity and sequencer code below.
struct FollowHooks {
    int (*indicatorCreate)(const Vec3 pos) = nullptr;  // "GENERIC/ClickSelection.fx"; 0: none
    void (*indicatorFade)(int handle) = nullptr;
    void (*indicatorDelete)(int handle) = nullptr;
    void (*worldObjectAction)(int action, const Vec3 pos) = nullptr;
    void (*debugText)(int row, const char* text) = nullptr;  // null: no debug display
};
void followSetHooks(const FollowHooks& hooks);
const FollowHooks& followHooks();

void followResetForTests();
