// An entity's movement state, from the pool "MotionState": velocity, the last step's position,
// the air, jump and surface flags, the collision capsule, the requested velocity and the
// per-entity surface scales.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

inline constexpr uint32_t kMotionInAir = 0x1;
inline constexpr uint32_t kMotionRising = 0x4;
inline constexpr uint32_t kMotionJumping = 0x8;
inline constexpr uint32_t kMotionJumpStart = 0x10;
inline constexpr uint32_t kMotionJumpStarted = 0x20;
inline constexpr uint32_t kMotionCounterMask = 0x1c0;
inline constexpr uint32_t kMotionCounterOne = 0x40;
inline constexpr uint32_t kMotionCollided = 0x200;
inline constexpr uint32_t kMotionOnSurface = 0x800;
inline constexpr uint32_t kMotionSurface1 = 0x1000;
inline constexpr uint32_t kMotionSurface2 = 0x2000;
inline constexpr uint32_t kMotionSurface3 = 0x4000;
inline constexpr int kMotionPoolChunk = 64;

inline constexpr uint32_t kMotionFlying = 0x1;
inline constexpr uint32_t kMotionKeepTraction = 0x2;
inline constexpr uint32_t kMotionNoCollision = 0x4;
inline constexpr uint32_t kMotionCannotJump = 0x8;
inline constexpr uint32_t kMotionOneStep = 0x10;

inline constexpr uint32_t kSurfSlippery = 1u << 20;
inline constexpr uint32_t kSurfVerySlippery = 1u << 21;
inline constexpr uint32_t kSurfBouncy = 1u << 22;

// The surface parameters: traction, friction, bounce, gravity, max speed.
inline constexpr int kSurfTraction = 0, kSurfFriction = 1, kSurfBounce = 2, kSurfGravity = 3, kSurfMaxSpeed = 4;
inline constexpr int kSurfParams = 5;

struct EntityCapsule {
    float length;  // the straight part
    float radius;
    int32_t dir;   // the long axis: 0 x, 1 y, 2 z
    int32_t has_offset;
    Vec3 offset;   // entity space
    float range;   // reach for quick rejection
};

struct MotionState {
    Vec3 vel;
    Vec3 last_pos;
    uint32_t flags;
    int32_t wall;  // 0 clear, 1 stopped by a ceiling, 2 blocked
    float nocoll_time;
    Vec3 ground_normal;
    float jump_start_y;
    float highest_y;
    float floor_y;
    int32_t jump_cooldown;
    uint32_t surf_flags;
    Vec3 impulse;
    int32_t step_count;
    int32_t last_coll_ent;
    int32_t last_coll_step;
    Vec3 surf_normal;
    int32_t jump_hold;
    float slow;
    EntityCapsule capsule;
    Vec3 input_vel;
    float speed_scale;
    float max_jump_height;
    float ground_scale[kSurfParams];
    float air_scale[kSurfParams];
    uint32_t fly_flags;
};

// A cleared record from the pool.
MotionState* motionStateAlloc();
void motionStateFree(MotionState* motion);
