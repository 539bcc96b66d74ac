// The effect engine: live effects made from definitions with creation parameters, run once a
// frame through their conditions and nodes, and ended softly (death conditions) or at once.
#pragma once

#include <cstdint>

#include "entity/entseq.h"
#include "system/mathutil.h"

struct FxGeo;
struct FxInfo;
struct GfxNode;
struct SeqInst;

inline constexpr int kFxKeyframes = 30;

// ---- Creation parameters ----

struct FxKeyframe {
    GfxNode* node;
    SeqInst* seq;
    int bone;         // 0..98
    Mat4 matrix;      // identity after fxInitFxParams
    int flags;        // bit 0: a costume bone
};

enum FxParamFlag : int {
    kFxParamFinalKeyframes = 1,
    kFxParamMaintained = 2,
    kFxParamPlayerOwned = 4,
    kFxParamUseTints = 8,
};

struct FxParams {
    FxKeyframe keys[kFxKeyframes];
    int keyCount;
    int power;                 // 1..10; 0 is 10
    float killDistance;        // 0: none
    int particlePlacement;
    int showWhenTouched;
    float lifespanOverride;    // not 0: replaces the definition's
    float spare;
    const void* externalWorldGroup;
    int callerId;
    uint32_t targetSeqHandle;
    uint8_t tints[2][4];       // primary and secondary RGBA
    int tintCount;             // 0..2
    const uint8_t* costumeTint;  // RGB, or null for white
    const char* costumeTextures[4];
    const char* costumeHarness;
    int flags;                 // FxParamFlag
};

// ---- A live effect ----

enum FxState : int {
    kFxAlive = 0,
    kFxSoftDeleted = 1,  // waiting for its death conditions
    kFxDying = 2,
    kFxAllKilled = 3,
};

struct FxObject {
    FxObject* next;
    FxObject* prev;
    uint32_t handle;
    int callerId;
    int endedNoticeSent;
    int paused;
    int visibility;  // 1 shown, 2 hidden
    FxGeo* nodes;    // newest first
    int nodeCount;
    FxInfo* info;
    FxParams params;
    const void* worldObject;
    float worldObjectAge;
    void* lighting;  // own lighting record, or null
    float lifespan, age, prevAge;
    float timeOfDay, prevTimeOfDay;
    float* lastFired;  // per condition
    float force;
    uint32_t triggers;      // pending-trigger word
    uint64_t firedBits[2];  // one bit per condition (at most 100)
    uint32_t state[kSeqStateWords];
    int fxState;
    uint32_t originSeq, targetSeq;
    int currentMove;
    int power;
    const void* externalWorldGroup;
    float spare;
    Vec3 velocity, angVelocity;
    int particleHighWater;
    int debugSelected;
};

// ---- Hooks of neighbours above this subsystem or not built yet (neutral until installed) ----

struct FxEngineHooks {
    float (*timeOfDay)() = nullptr;         // hours 0..24; neutral 0
    bool (*worldEditorOn)() = nullptr;      // the reference point is the camera then
    bool (*playerPosition)(Vec3 out) = nullptr;  // false without a player
};
void fxEngineSetHooks(const FxEngineHooks& hooks);
const FxEngineHooks& fxEngineHooks();

// ---- Interface ----

void fxEngineInitialize();
void fxInitFxParams(FxParams* params);
uint32_t fxCreate(const FxParams* params, const char* name);
void fxDeleteSoft(uint32_t handle);
void fxDeleteHard(uint32_t handle, bool hard);
int fxDelete(uint32_t handle, bool hard);
void fxDeleteAll();
void fxRunEngine();
// The developer's counts of live effects, nodes and debris ("fxdebug" bit 0), as debug text.
void fxDebugDisplay();
// One update of the effect; 0 once it has finished.
int fxUpdateFx(FxObject* fx);
void fxSetMatrix(uint32_t handle, const Mat4 matrix);
int fxChangeParams(uint32_t handle, const FxParams* params);
void fxExtendLifespan(uint32_t handle, float time);
uint32_t fxManageWorldFx(uint32_t handle, const char* name, const Mat4 matrix, float radius, float extraRadius,
                         const void* worldObject, const uint8_t* costumeTint);
// Flags out: 1 ends on a trigger, 2 no duration, 4 other trigger, 8 timed end.
void fxGetDuration(const char* name, uint32_t handle, float* duration, int* flags);
void fxReplaceSeqHandle(uint32_t newHandle, uint32_t oldHandle);
int fxUpdateStateBitsFromSeq(FxObject* fx);
void fxUpdateAllStateBits();
void fxForEachOnSeq(void (*callback)(FxObject* fx), const SeqInst* seq);
void fxUpdateOne(FxObject* fx);
// One update of every particle system of every node of the effect, drawn at once (the caller has
// the particle drawing set up).
void fxUpdateParticles(FxObject* fx);
int fxHasCameraSpaceEvent(const char* name);
void fxFreeDeferredLighting();
// The lights around the effect changed: every node of it drops its cached lighting, lit again
// on the next run. Nothing for a stale handle.
void fxResetLightCache(uint32_t handle);
void fxEnableTimers(int on);
void fxKillFxGeos(FxObject* fx);
FxObject* fxFromHandle(uint32_t handle);
// Tint count 0..2 and power 1..10, as the creator keeps them.
int fxClampPower(int power);

// Debug.
uint32_t fxFireTestFx();
void fxDebugSelectNext();
void fxResetParticleHighWater();
void fxUsageReport(char* out, int size);
// The file whose first line "fire1" plays: "tfx.txt" in the per-user settings folder.
const char* fxTestFxPath();

// The ended-effects list of this frame: caller ids with flag 8, read and cleared by the entity
// processing once a frame.
void fxDoneListAdd(int callerId);
bool fxDoneListHas(int callerId, uint32_t flags);
void fxDoneListClear();

// Engine counters.
int fxLiveCount();
int fxPeakLiveCount();
int fxCreatedCount();
int fxDeletedCount();
// The developers' render display starts the created, deleted and peak counts again.
void fxStatsReset();
FxObject* fxFirst();  // the newest live effect
void fxSetKillMode(int mode);  // 1 delete every effect in the next run, 2 soft-delete
void fxEngineResetForTests();

// Small helpers of the effect code.
void fxInvertRigidMat4(const Mat4 m, Mat4 out);
void fxCopyMat4(const Mat4 src, Mat4 dst);
int fxRand15();
float fxRandSigned();
int fxPowerFromMagnitude(float x);

// ---- Conditions, events and the node pass ----

void fxCheckConditions(FxObject* fx);
void fxRunEvent(int eventIndex, FxObject* fx, int condition);
int fxDoThisEvent(FxObject* fx, int condition, int eventIndex, bool death);
int fxGeoUpdateAll(FxObject* fx, int alpha, float timeScale);
void fxActivateForceFxNodes(const Vec3 position, float radius, float power);
int fxInDayWindow(float hour, float start, float end);
int fxConditionTriggerBitsHold(const FxObject* fx, int condition);
int fxGeoShouldDie(const FxObject* fx, const FxGeo* node);
int fxIsWithinKillDistance(const FxObject* fx);

// Physics contacts and joint breaks of nodes with bodies, and the physics mode.
struct FxContact {
    int pending;     // low two bits: 1 a contact, 2 with a normal
    float strength;
    Vec3 point, normal;
};
struct FxPhysicsHooks {
    bool (*hardwarePhysics)() = nullptr;      // the scene runs on hardware; false until installed
    bool (*clientPhysicsActive)() = nullptr;  // the client physics runs
    bool (*contact)(uint32_t body, FxContact* out) = nullptr;
    void (*clearContact)(uint32_t body) = nullptr;
    float (*speed)(uint32_t body) = nullptr;
    bool (*jointBroken)(uint32_t body, Mat4 pose) = nullptr;
};
void fxSetPhysicsHooks(const FxPhysicsHooks& hooks);
const FxPhysicsHooks& fxPhysicsHooks();
// The ray of "AtRayFx": true on a hit, the hit matrix out. Neutral: the world's collision grid.
void fxSetRayCast(bool (*cast)(const Vec3 start, const Vec3 end, Mat4 hit));
