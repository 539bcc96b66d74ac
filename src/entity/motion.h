// An entity's movement state, from the pool "MotionState": velocity, the last step's position,
// the air and surface flags and the heights of a jump. The movement step grows it with its
// surfaces, capsule and per-entity scales.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

inline constexpr uint32_t kMotionInAir = 0x1;
inline constexpr uint32_t kMotionRising = 0x4;
inline constexpr uint32_t kMotionOnSurface = 0x800;
inline constexpr int kMotionPoolChunk = 64;

// fly_flags bits.
inline constexpr uint32_t kMotionNoCollision = 0x4;

struct MotionState {
    Vec3 vel;
    Vec3 last_pos;
    uint32_t flags;
    int32_t wall;
    float nocoll_time;
    Vec3 ground_normal;
    float jump_start_y;
    float highest_y;
    float floor_y;
    uint32_t fly_flags;
};

// A cleared record from the pool.
MotionState* motionStateAlloc();
void motionStateFree(MotionState* motion);
