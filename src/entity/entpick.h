// Picking and tab targeting: whether an entity may be seen and selected, whether it is in view,
// which entity lies under the mouse or along a line, and which one the target commands choose
// next. Every query walks the whole entity table; nothing is kept between calls. Main thread
// only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;

// Selection modes of an entity type.
inline constexpr int kEntSelectionBones = 1;
inline constexpr int kEntSelectionLibraryPiece = 3;
inline constexpr int kEntSelectionDoor = 4;
inline constexpr int kEntSelectionBoneCapsules = 5;

inline constexpr float kPickDepthStart = 1.6e17f;
inline constexpr float kPickScreenMargin = 6.0f;  // pixels round an entity's screen bounds

// What a pick found.
struct PickResult {
    int32_t entId;       // server id; 0 for none
    const void* def;     // the world object's definition
    float mat[4][3];     // the world object's matrix
    const void* tracker;  // the world object
};

// The "selectanyentity" switch (its command flips it).
bool targetSelectAnyEntity();
void targetToggleSelectAnyEntity();

// Also updates the entity's fadeState and its sequencer's phase and stealth flags.
bool entIsSelectable(Entity* e);
// Stealth against the controlled entity's perception.
bool entIsPerceivable(Entity* e);
// The entity is on the server's no-select list (the controlled player's entity list).
bool entIsServerHidden(const Entity* e);
// In the camera's view and not hidden behind world geometry.
bool targetGatherCandidates(Entity* e);

// The nearest selectable entity the ray start-end touches; its server id, or 0. screenPoint
// (x, y) is null for a ray not from the screen; worldHit is the world object the ray hit.
int cursorPickOnRay(const Vec3 start, const Vec3 end, const float* screenPoint, const void* worldHit);
// Casts the world line (end moves to its hit), then picks entities up to it.
bool cursorPickAlongLine(const Vec3 start, Vec3 end, bool* hit, PickResult* out, const void* defaultObject);
// The pick under a screen point; true when an entity or a world object was picked. A hit world
// object nearer the controlled entity than objectLimit is reported with its definition.
bool cursorPickUnderMouse(float x, float y, float length, PickResult* out, Vec3 endOut, const void* defaultObject,
                          bool* hit, float objectLimit, Vec3 offsetOut);

// The next target's server id after current (or current itself). Each filter is -1, 0 or +1,
// 0 meaning none: foe (+1 foes, -1 friends), alive (+1 alive, -1 defeated), base (+1 outside
// base rooms, -1 inside), pet (-1 only the player's pets, +1 none of them), team (-1 only team
// mates, +1 none of them); a non-empty name must occur in the entity's name.
int targetSelectNext(int current, bool reverse, int foe, int alive, int base, int pet, int team, const char* name);
// The current target becomes the nearest entity of the kind with flag bit 0x2 clear (flag 0) or
// set (flag 1), or none.
void targetSelectNearestOfKind(int kind, int flag);
// The current target becomes the nearest entity the player's power (current build) can affect.
void targetSelectNearestForPower(int iset, int ipow);
