// Network effects: the effect requests the map server queues on an entity (one-shot,
// maintained, destroy), turned into effects once a frame, and the entity's effect trackers
// that keep maintained effects and the requests waiting for a delay or a travelling effect's
// hit. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct Entity;

inline constexpr uint8_t kNetFxOneShot = 1;
inline constexpr uint8_t kNetFxMaintained = 2;
inline constexpr uint8_t kNetFxDestroy = 3;

inline constexpr uint8_t kNetFxTargetEntity = 0;
inline constexpr uint8_t kNetFxTargetPosition = 1;
inline constexpr uint8_t kNetFxRequestAim = 0x1;
inline constexpr uint8_t kNetFxRequestColors = 0x2;

struct NetFx {
    uint8_t command;
    uint8_t boneId;
    uint32_t netId;
    int32_t handle;  // 1-based index into the effect name list; 0 or past it: no name
    float clientTimer;
    uint32_t clientTriggerFx;
    float duration;
    float radius;
    uint32_t debris;
    uint8_t power;
    uint8_t typeFlags;
    uint8_t targetType, originType;
    int32_t targetEnt, originEnt;  // server ids; originEnt 0 is the owning entity
    Vec3 targetPos, originPos;
    uint8_t colors[2][4];
    uint8_t requestFlags;
};
