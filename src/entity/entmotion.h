// The motion tick of an entity under client physics: jumping and jet packs, sub-steps, the
// velocity integration of one sub-step, collisions, and the sequencer states that motion sets.
#pragma once

#include "system/mathutil.h"

struct Entity;

inline constexpr int kEntMaxSubSteps = 5;
inline constexpr int kEntJumpCooldown = 15;
inline constexpr float kEntVelocityEpsilon = 0.00001f;
inline constexpr float kEntVelocityMaxSq = 1e10f;
inline constexpr float kEntStepScaleMax = 100000.0f;

// Sequencer states of motion.
inline constexpr int kSeqStateJump = 5;
inline constexpr int kSeqStateAir = 6;
inline constexpr int kSeqStateApex = 7;
inline constexpr int kSeqStateLanding = 16;
inline constexpr int kSeqStateSliding = 17;

// Movement flags of the entity.
inline constexpr unsigned kEntMovePhysics = 0x1;
inline constexpr unsigned kEntMoveNoJump = 0x2;
inline constexpr unsigned kEntMoveNoCollision = 0x4;
inline constexpr unsigned kEntMoveJetPack = 0x10;

// The built-in surface sets: traction, friction, bounce, gravity, max speed.
inline constexpr float kEntGroundSurface[5] = {1.0f, 0.45f, 0.01f, 0.065f, 1.0f};
inline constexpr float kEntAirSurface[5] = {0.02f, 0.01f, 0.0f, 0.065f, 1.0f};

void entMotionUpdate(Entity* e);
// Doors and library pieces: the private collision group follows the animation.
void entMotionUpdateCollGrid(Entity* e);
void entFreeCollision(Entity* e);
void entClearWorldLinks();
void entFreeAllCollision();
void entSurfaceParams(Entity* e, float out[5]);
void entWorldMoveMe(Entity* e, float s);
// The sub-steps of a tick of scale s at a speed: their count and each one's scale.
int entSubSteps(float s, float speed, float* each);

// What the motion tick counted: physics steps run (tests and the debug displays).
struct EntMotionStats {
    int subSteps;
    float lastSubStep;
};
EntMotionStats& entMotionStats();
