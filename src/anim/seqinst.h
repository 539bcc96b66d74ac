// Sequencer instances: an entity's animated body. The record the skeleton, selection and posing
// code share; allocation from its pool, loading for an entity type, reload and release; the
// body's own FX (type, costume, health, water, library pieces, OnClickFx); body shape; the
// collision accessors; triggered moves; and the handle table that FX handles share.
#pragma once

#include <cstdint>

#include "entity/bones.h"
#include "entity/entseq.h"
#include "anim/seqstate.h"
#include "system/mathutil.h"
#include "system/quat.h"

struct EntType;
struct Entity;
struct GfxNode;
struct MoveType;
struct SeqMove;
struct Sequencer;
struct SkeletonAnimTrack;

inline constexpr int kSeqBoneWords = (kBoneCount + 31) / 32;
inline constexpr int kSeqBoneSetWords = 4;                 // 128 bits a bone set
inline constexpr uint32_t kSeqInstHasAlphaParts = 0x1;     // some part is drawn with alpha
inline constexpr int kSeqInstPoolChunk = 200;
inline constexpr int kLastBoneTransformsChunk = 10;
inline constexpr int kSeqTypeNameSize = 50;                // 49 characters and the end
inline constexpr int kSeqCandidateMax = 100;
inline constexpr int kSeqConstantFxSlots = 6;
inline constexpr int kSeqTriggeredSlots = 4;
inline constexpr int kSeqTriggerQueueMax = 20;
inline constexpr uint32_t kSeqCycleSeedStart = 10;

// The FX slots of an instance.
enum SeqFxSlot : int {
    kSeqFxConstant0 = 0,         // 0..5: constant PlayFx
    kSeqFxRipple = 6,
    kSeqFxWaterVolume = 7,       // the current water volume's state number, not a handle
    kSeqFxOnClick = 8,
    kSeqFxLibraryPiece = 10,
    kSeqFxSlotCount = 11,
};

// Debug flags of one selection.
inline constexpr int kSeqDbgReqsGone = 2;
inline constexpr int kSeqDbgInterrupted = 4;
inline constexpr int kSeqDbgReqsAfterCycle = 8;
inline constexpr int kSeqDbgEnded = 16;
inline constexpr int kSeqDbgCycleMove = 32;
inline constexpr int kSeqDbgCommanded = 64;

// The named bones this code touches.
enum SeqBone : int {
    kBoneHips = 0, kBoneWaist = 1, kBoneChest = 2, kBoneNeck = 3, kBoneHead = 4, kBoneColR = 5,
    kBoneColL = 6, kBoneUArmR = 7, kBoneUArmL = 8, kBoneLArmR = 9, kBoneLArmL = 10, kBoneHandR = 11,
    kBoneHandL = 12, kBoneULegR = 23, kBoneULegL = 24, kBoneLLegR = 25, kBoneLLegL = 26,
    kBoneFootR = 27, kBoneFootL = 28, kBoneWepL = 41, kBoneWepR = 42, kBoneBosomR = 68,
    kBoneBosomL = 69, kBoneBrow = 73, kBoneCheeks = 74, kBoneChin = 75, kBoneCranium = 76,
    kBoneJaw = 77, kBoneNose = 78,
};

// What the costume gives one bone.
struct SeqBoneLook {
    const char* geoFile;        // the costume's geometry file, or none
    const char* modelName;      // "NONE" (any case): no model
    uint8_t rgb1[4];
    uint8_t rgb2[4];
    const void* customTex1;     // none: the bone has no custom textures
    const void* customTex2;
    uint32_t animData;
};

// The pose shown last, by bone id.
struct LastBoneTransforms {
    Vec3 pos[kBoneCount];
    Quat rot[kBoneCount];
};

struct SeqAnimState {
    const SeqMove* move;            // current
    const SeqMove* lastChosen;      // set other than by the natural end of the previous move
    const SeqMove* prevMove;
    const SeqMove* moveLastExamined;
    const MoveType* type;
    float frame;
    float prevFrame;                // -1 right after a start or a wrap
    const SkeletonAnimTrack* baseSkeleton;
    uint8_t goneLimp;
};

struct SeqTriggeredMove {
    uint8_t active;
    int move;
    float delay;
    float elapsed;
    int fx;                         // an FX to wait for, or 0
};

// One queued entry of the entity code.
struct SeqTriggerRequest {
    int move;
    float delay;
    int fx;
};

struct SeqInst {
    uint32_t handle;                // the owner id of its graphics nodes
    const EntType* type;
    const Sequencer* info;
    GfxNode* gfxRoot;               // the skeleton hangs below it
    uint32_t gfxRootId;             // the root is freed only while its id still matches
    int lodLevel;                   // 0..4
    uint32_t flags;                 // kSeqInstHas*
    SeqBoneLook bones[kBoneCount];
    Vec3 basePos[kBoneCount];       // the base skeleton's positions
    uint32_t bonesInSkeleton[kSeqBoneWords];
    uint32_t bonesBuilt[kSeqBoneWords];

    uint32_t state[kSeqStateWords];
    uint32_t lastState[kSeqStateWords];
    uint8_t forceSelection;
    SeqAnimState anim;
    Vec3 geomScale;
    float sizeFactor;               // 1 / geomScale y, or 1
    uint32_t cycleSeed;
    uint8_t tieCounter;
    const void* libraryPiece;       // a group definition
    char typeName[kSeqTypeNameSize];
    float boneScaleValue;           // -1 skinny .. 1 fat
    float shoulderScale, hipScale, skinnyAmount, legScale, armScale;
    Vec3 headScale;
    SkeletonAnimTrack* skinnyTable;
    SkeletonAnimTrack* fatTable;
    int boneScalesChanged;
    int modelsLoading;
    LastBoneTransforms* lastBones;
    uint32_t animatedNow[kSeqBoneSetWords];
    uint32_t animatedPrev[kSeqBoneSetWords];
    uint32_t rotBlendPending[kSeqBoneSetWords];
    uint32_t posBlendPending[kSeqBoneSetWords];
    float timeInMove;
    float armFixWeight;
    float timeStep;                 // of the latest selection, for posing
    float waistPitch, waistRoll, chestYaw, headYaw;   // set by whoever aims the body
    uint8_t weaponRegistration;
    uint8_t ragdollAllowed;
    uint8_t healthNoCollision;
    float lastHealth;               // -1 until the first health update
    Vec3 boneScales[kBoneCount];
    uint8_t boneColors[2][kBoneCount][4];
    void* boneBuffers[kBoneCount];  // released through the render queue
    int* healthFx;
    int* healthPieceFx;
    int* typeFx;
    int* costumeFx;
    int fx[kSeqFxSlotCount];
    SeqTriggeredMove triggered[kSeqTriggeredSlots];
    GfxNode* extraNode;
    uint32_t extraNodeId;
    Vec3 baseGeomScale;
    uint32_t rendererWords[5];      // the renderer's; 255 at allocation
    float rendererFactors[2];       // the renderer's; 1 at load
    Entity* entity;                 // the entity it was loaded for, or none
    uint8_t worldLit;               // lit from the world tracker it stands on
    uint8_t lodChanged;             // set when the level of detail changes; the entity step clears it
    int32_t extentsKind;            // the method of the last screen extents: 1 bones, 2 capsule, 3 library piece
};

// ---- Services of the effects, the world, the renderer and the entity code ----

// What an FX is made with.
struct SeqFxParams {
    const char* name;
    SeqInst* inst;                  // attached to the instance's body
    const Vec3* position;           // or at a point
    float power;                    // input strength
    const void* worldGroup;         // a group definition to wear
    int staticLighting;
    int playerFx;                   // created for the controlled entity
    int colorCount;
    const uint8_t (*colors)[4];
    const char* texture1;
    const char* texture2;
    const char* geometry;           // cape harness
};

struct SeqInstServices {
    int (*fxCreate)(const SeqFxParams* params);           // a handle, 0 when none was made
    void (*fxDelete)(int handle, bool hard);
    bool (*fxExists)(int handle);
    const char* (*fxName)(int handle);                    // the definition's name
    void (*fxMove)(int handle, const Vec3 position);
    void (*fxUpdateParams)(int handle, const SeqFxParams* params);   // in place
    bool (*fxOff)();                                      // FX switched off (developers)
    // The group definition of a library piece, loading its file once; none when missing.
    const void* (*findGroupDef)(const char* name);
    uint32_t (*groupDefFlags)(const void* def);
    void (*worldRefresh)();
    bool (*isControlled)(const Entity* e);
    const char* (*entityLibraryPiece)(const Entity* e);   // named by the server
    void (*freeEntityCollision)(Entity* e);
    bool (*entityHealth)(const Entity* e, float* fraction);   // false without a character
    uint32_t (*entitySeed)(const Entity* e);
    bool (*entityIsPlayer)(const Entity* e);
    // Roreduzaro progress and side, for the move type prefix.
    int (*entityRoreduzaro)(const Entity* e);
    bool (*entityVillain)(const Entity* e);
    const char* (*entityAnimList)(const Entity* e);
    const char* (*entityAiAnimList)(const Entity* e);
    bool (*inCostumeScreens)();
    SeqInst* (*cameraInst)();
    // The effects that hang on one instance's graphics go to another's (by their handles).
    void (*fxMoveToSeq)(uint32_t fromHandle, uint32_t toHandle);
    // Releases a bone's vertex-colour slot as the lighting made it (a buffer name or an array).
    void (*releaseVertexColors)(void* slot);
    // A costume part's cape: the cape an FX definition makes (none without one), whether that
    // cape finds a harness model of a name, and the chest link strings of the entity's chest
    // (answers how many).
    const char* (*fxCapeName)(const char* fxName);
    bool (*capeHarnessExists)(const char* cape, const char* harness);
    int (*chestGeoLinks)(const Entity* e, const char* const** out);
};
void seqSetInstServices(const SeqInstServices* services);
const SeqInstServices& seqInstServices();

// ---- The handle table that instances and FX share ----

// A handle is index and serial; a freed slot's serial is negated, so stale handles find none.
uint32_t seqHandleAssign(void* object);
void* seqHandleLookup(uint32_t handle);
void seqHandleInvalidate(uint32_t handle);

// ---- Instances ----

void seqInitSeqMemPool();
SeqInst* seqAllocInst(GfxNode* parent);
void seqLoadInst(SeqInst* inst, const char* typeName, bool rebindWinds, uint32_t seed, Entity* e);
SeqInst* seqCreateInst(GfxNode* parent, const char* typeName, uint32_t seed, Entity* e);
SeqInst* seqFreeInst(SeqInst* inst);
void seqFreeGfx(SeqInst* inst, bool keepCostumeFx, bool hard);
int seqReloadInst(SeqInst* inst, uint32_t seed, Entity* e);
int seqLiveInstCount();
// Loads and frees since the developers' render display last read them.
struct SeqInstStats {
    int loadCalls, freeCalls;
};
SeqInstStats& seqInstStats();
void seqAllocLastBoneTransforms(SeqInst* inst);

// The draw of the sequencer's choices: a multiply-add step on the caller's state, bits 16..30.
int seqRandStep(uint32_t* state);
// The signed state after one step, times 2^-31: [-1, 1).
float seqRandSigned(uint32_t* state);

// ---- The body's FX ----

int seqCreateTypeFx(SeqInst* inst, const char* name, Entity* e);
// One costume part's FX (SeqCostumePartFx, entity/entseq.h); hidden: the part is hidden.
int addCostumeFx(SeqInst* inst, const SeqCostumePartFx* part, int partIndex, bool hidden, Entity* e);
void seqDelCostumeFx(SeqInst* inst, int from);
// A change of sequencer: the costume FX of the parts whose FX are kept move, with what they were
// made with, from one instance to the next, and the effects hanging on the old graphics follow;
// answers how many moved. from keeps none of them.
int seqMoveKeptCostumeFx(SeqInst* from, SeqInst* to);
// The player type, the Roreduzaro flag and whether the entity is a player choose the move type
// name's side prefix ("L_", "P_", "V_" or none for a "male", "fem" or "huge" body); true when
// the name changed.
bool seqSetPlayerType(SeqInst* inst, int playerType, bool roreduzaro, bool isPlayer);
// The harness model of a part's FX that makes the cape (none: no cape); exists answers whether
// the cape finds a model of a name.
const char* seqCapeHarnessName(const char* geometry, const char* cape, const char* const* chestLinks,
                               int linkCount, bool (*exists)(const char* cape, const char* name));
void seqManageHealthFx(SeqInst* inst, float fraction, uint32_t seed);
void seqUpdateHealthFx(Entity* e, SeqInst* inst);
const char* seqFindHealthLibraryPiece(const SeqInst* inst, uint32_t seed);
void seqCreateLibraryPieces(SeqInst* inst, Entity* e);
void seqUpdateWaterFx(const Vec3 velocity, SeqInst* inst, const Vec3 pos, const Vec3 prevPos);
void seqSetOnClickFx(SeqInst* inst, Entity* e);

// ---- Body shape ----

void seqLoadBoneScaleTables(SeqInst* inst, uint32_t seed);
void seqSetBoneScale(SeqInst* inst, float value);
void seqResetBoneScales(SeqInst* inst);
// The costume's shape values (SeqCostumeScales, entity/entseq.h).
void seqApplyCostumeScales(SeqInst* inst, const SeqCostumeScales* costume);

// ---- Collision queries ----

GfxNode* seqFindBoneNode(const SeqInst* inst, int bone, bool exclude);
GfxNode* gfxTreeFindNodeEx(int bone, uint32_t owner, GfxNode* first, bool exclude);
bool seqGetBoneSegment(const SeqInst* inst, int bone, Vec3 pos, Vec3 dir, float* length);
float seqBoneCapsuleDistance(const Vec3 point, const Vec3 dir, float length, float radius,
                             const SeqInst* inst, Vec3 nearest);

// ---- Triggered moves ----

// Moves a queue of 1..20 entries into the free slots and empties it; other counts stay.
void seqQueueTriggeredMoves(SeqInst* inst, SeqTriggerRequest* queue, int* count);
// The move index of the first slot that fires, or -1. destroyed: whether an FX has gone.
int seqUpdateTriggeredMoves(SeqInst* inst, float timeStep, bool (*destroyed)(int fx));

// Frees the pools and the reload table. For tests.
void seqInstResetForTests();
