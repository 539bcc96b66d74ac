// What picking, targeting and the location checks reach above the entity library: the camera
// and screen of the graphics frame, the world's line and sphere queries, the HUD's current
// target, and the bases' rooms. The owners install their members at start-up; a member left
// null does nothing and answers the neutral value given with it. Installing copies the table;
// main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;

// Query flag words of the world's collision layer.
inline constexpr uint32_t kTargetCollEnclosureFirst = 0x80081;
inline constexpr uint32_t kTargetCollEnclosureSecond = 0x80001;
inline constexpr uint32_t kTargetCollClearance = 0x80184;
inline constexpr uint32_t kTargetCollReach = 0x80084;
inline constexpr uint32_t kTargetCollCameraLine = 0x80401;
inline constexpr uint32_t kTargetCollInView = 5;
inline constexpr uint32_t kTargetCollInViewIgnoring = 21;

inline constexpr float kTargetSceneMaxHeight = 900.0f;

// One world hit.
struct TargetWorldHit {
    Vec3 pos;
    bool hasSurface;  // the hit named a surface record
};

struct EntTargetServices {
    // ---- Graphics frame and camera
    void (*cameraMat)(Mat4 out) = nullptr;  // neutral: identity at the origin
    bool (*pointInView)(const Vec3 p) = nullptr;  // the view frustum; neutral: in view
    // The screen position of a world point; false behind the camera. Neutral: false.
    bool (*worldToScreen)(const Vec3 p, float* x, float* y) = nullptr;
    // The ray from the camera through a screen point, length units long. Neutral: from the
    // camera along its z axis.
    void (*screenToWorldRay)(float x, float y, float length, Vec3 start, Vec3 end) = nullptr;
    float (*camCalcHeight)() = nullptr;  // the eye height over the controlled entity; neutral: 0
    // The on-screen rectangle of the entity's skeleton (x0, y0, x1, y1); false off screen.
    // Neutral: false.
    bool (*screenBounds)(Entity* e, float out[4]) = nullptr;

    // ---- World model and collision
    // A segment (radius 0) or swept sphere; true on a hit. Neutral: no hit.
    bool (*collide)(const Vec3 start, const Vec3 end, float radius, uint32_t flags, TargetWorldHit* hit) = nullptr;
    // A line that ignores one world object (null: none); true when it is blocked. Neutral: clear.
    bool (*lineBlocked)(const Vec3 start, const Vec3 end, uint32_t flags, const void* ignore) = nullptr;
    // Casts a line against what may be selected (the camera-line flags); on a hit moves end to
    // it, sets *hit and answers the hit's outermost world object with properties (may be null).
    // Neutral: no hit, none.
    const void* (*findOnLine)(const Vec3 start, Vec3 end, bool* hit) = nullptr;
    // A world object's definition and matrix. Neutral: none, identity.
    const void* (*objectDef)(const void* object) = nullptr;
    void (*objectMat)(const void* object, float out[4][3]) = nullptr;
    float (*sceneMaxHeight)() = nullptr;  // neutral: 900

    // ---- HUD and bases
    // The current target becomes e (null: none); the target's name and id searches are cleared.
    void (*selectTarget)(Entity* e) = nullptr;
    // Whether e stands at a base item other than a turret or a field; neutral: false.
    bool (*onPassiveBaseItem)(const Entity* e) = nullptr;
};

void entSvcSetTarget(const EntTargetServices& table);
const EntTargetServices& entSvcTarget();
// Back to nothing installed (entSvcResetAll calls it).
void entSvcResetTarget();
