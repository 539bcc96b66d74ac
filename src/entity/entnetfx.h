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

inline constexpr uint8_t kNetFxTrackerFree = 0;
inline constexpr uint8_t kNetFxTrackerRunning = 1;  // a running maintained effect
inline constexpr uint8_t kNetFxTrackerWaiting = 2;  // waiting for its delay or its trigger

inline constexpr uint8_t kNetFxTargetEntity = 0;
inline constexpr uint8_t kNetFxTargetPosition = 1;
inline constexpr uint8_t kNetFxRequestAim = 0x1;
inline constexpr uint8_t kNetFxRequestColors = 0x2;
inline constexpr uint8_t kNetFxTypeNoPlayerRule = 0x4;
inline constexpr uint8_t kNetFxTypePositionTarget = 0x8;
inline constexpr float kNetFxTriggerGiveUpTicks = 300.0f;  // 10 s without the travelling hit
inline constexpr uint32_t kNetFxTriggerHit = 8;
inline constexpr int kNetFxTargetBone = 2;

// RejectContinuingFX of an entity type.
inline constexpr int kEntRejectContinuingAll = 1;
inline constexpr int kEntRejectContinuingExternal = 2;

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

struct NetFxTracker {
    NetFx fx;
    int32_t fxHandle;
    float age;
    uint8_t state;
};

// An effect's creation parameters as the entity code fills them.
struct EntFxInput {
    const void* seq;  // the sequencer (SeqInst) for a bone, or null for a position
    int bone;
    Vec3 pos;
};
inline constexpr uint32_t kEntFxParamMaintained = 0x2;
inline constexpr uint32_t kEntFxParamFromPlayer = 0x4;
struct EntFxParams {
    EntFxInput inputs[2];
    int inputCount;
    int targetSeqNode;  // 0 for none
    bool positionTarget;
    bool hasColors;
    uint8_t colors[2][4];
    int colorCount;
    uint8_t tint[4];
    bool hasTint;
    float duration, radius;
    uint8_t power;
    uint32_t netId;
    uint32_t flags;
};

void entProcessNetFx(Entity* e);
void entUpdateFxTrackers(Entity* e);
// Creates one effect; answers its handle, 0 when refused or failed.
int entStartNetFx(const NetFx* request, Entity* e, NetFxTracker* tracker);
NetFxTracker* entAllocFxTracker(Entity* e);
void entPrintFxTrackers(Entity* e);
// Soft-deletes the running maintained effects (the entity is being freed).
void entNetFxSoftDeleteAll(Entity* e);
// Frees the tracker and pending-destroy arrays.
void entNetFxFree(Entity* e);
// Appends a request to the entity's queue (the update reader's use).
void entQueueNetFx(Entity* e, const NetFx& request);

// The developer switches: the tint by type (console command), error reports.
struct EntNetFxDebug {
    bool tintByType;
    bool devErrors;
    int level;             // the debug display's level
    const Entity* entity;  // the entity it follows
};
EntNetFxDebug& entNetFxDebug();
