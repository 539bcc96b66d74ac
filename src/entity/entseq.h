// The sequencer as the entity code sees it: the record of values the entity walk, the
// sequencer drive and the appearance setters read and write on an entity's SeqInst, the view
// of its entity type and moves, and the sequencer's operations. The animation subsystem owns
// SeqInst and keeps one EntSeqData inside each; it installs the table at start-up. Until then
// entSeqData answers null and the entity code leaves the sequencer alone.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct BasicTexture;
struct Entity;
struct SeqInst;
struct TexBind;
struct TriggeredMove;

inline constexpr int kSeqStateWords = 28;  // 896 state bits

// What an entity keeps of its animation lists (the sequencer's code sets them).
struct EntAnimLists {
    char* animList;                     // owned copy
    uint32_t state[kSeqStateWords];     // from animList, ORed into the sequencer every frame
    bool changed;                       // the latest setting changed the list
    char* aiAnimList;                   // owned; serves substitutions only
};
inline constexpr int kSeqBoneSlots = 99;
inline constexpr int kSeqPendingFx = 6;

// State bits the entity code sets by number.
inline constexpr int kSeqStatePlayer = 19;
inline constexpr int kSeqStateConcrete = 28;
inline constexpr int kSeqStateHit = 49;
inline constexpr int kSeqStateBlock = 53;
inline constexpr int kSeqStateGround = 104;

// Move flags, by bit.
inline constexpr uint32_t kSeqMoveCycle = 1u << 0;
inline constexpr uint32_t kSeqMoveReqInputs = 1u << 3;
inline constexpr uint32_t kSeqMoveMoveScale = 1u << 8;
inline constexpr uint32_t kSeqMovePredictable = 1u << 21;  // set by the loader
inline constexpr uint32_t kSeqMoveDoNotDelay = 1u << 23;
inline constexpr uint32_t kSeqMoveCostumeChange = 1u << 26;  // set by the loader
inline constexpr uint32_t kSeqMoveNotSelectable = 0x200;
inline constexpr uint32_t kSeqMoveNoProxy = 0x20000;
inline constexpr uint32_t kSeqMoveNoCollision = 0x40000;
inline constexpr uint32_t kSeqMoveCantMove = 0x80000;  // the player's controls are ignored

// Entity-type values.
inline constexpr int kEntTypePlacementSetBack = 0;
inline constexpr int kEntCollisionDoor = 8;
inline constexpr int kEntCollisionLibraryPiece = 9;
inline constexpr int kEntCollisionNone = 10;
inline constexpr uint32_t kEntTypeUseDynamicLibraryPiece = 8;
// The middle of the straight part of the type's collision capsule for an entity of the
// sequencer at entMat, in world space (pictures of objects are framed on it).
void entCapsuleMiddle(SeqInst* seq, const Mat4 entMat, Vec3 out);

// The fields of an entity type ("ent_types") that the entity code reads.
struct EntSeqType {
    const char* name;
    uint32_t flags;
    int32_t placement;
    int32_t collisionType;
    uint32_t constantState[kSeqStateWords];
    float ticksToFadeAwayAfterDeath;
    Vec3 geomScale;
    float legScaleRatio;
    const char* boneScaleFat;  // animation names, null when not named
    const char* boneScaleSkinny;
    bool randomBoneScale;
    int32_t rejectContinuingFx;  // 1 all, 2 from other entities
    Vec3 capsuleSize;
    Vec3 capsuleOffset;
    float bounciness;
    bool bigMonster;
    bool pushable;
    bool noStrafe;  // the body turns towards where it moves
    int32_t selection;
    bool notSelectable;
    const char* graphics;   // a door's collision geometry
    const char* sequencer;  // the sequencer's name ("door_train" keeps its collision)
    // Drawing.
    float fadeOutStart, fadeOutFinish;
    float maxAlpha;  // 0..255
    float reverseFadeOutDist;
    float visSphereRadius;
    int32_t shadowType;  // 0 none, 1 splat
    const char* shadowTexture;
    int32_t shadowQuality;  // 1 low, 2 medium, 3 high
    Vec3 shadowSize;
    Vec3 shadowOffset;
    float minimumAmbient;
    float cameraHeight;  // 0: the default
};

// One move of a sequencer's definition.
struct EntSeqMove {
    const char* name;
    uint32_t flags;
    float moveRate;      // the move's own
    float typeMoveRate;  // its move type's; 0 when the type names none
    int32_t related[4];  // move indices; -1 for none
    const uint32_t* requiredStates;  // kSeqStateWords words, or null
    bool hide;           // the entity is not drawn while it plays
    bool pitchToTarget;  // the aim pitches the body while it plays
    float pitchAngle, pitchRate, pitchStart, pitchEnd;  // its move type's; pitchEnd -1: the last frame
    float smoothSprint;  // its move type's; 0 none
    float lastFrame;     // the animation's last frame
};

struct EntSeqBone {
    const char* geoPath;    // string cache
    const char* modelName;  // string cache
    TexBind* tex1;
    BasicTexture* tex2;
    uint8_t colors[2][4];  // RGBA
    void* vbo;
};

// A move interrupted by a triggered move, to be resumed once the reaction returns to ready.
struct EntSeqResume {
    bool active;
    int32_t move;
    uint32_t time;  // server time, 1/3,000 s
};

struct EntSeqData {
    const EntSeqType* type;
    uint32_t state[kSeqStateWords];      // current
    uint32_t requested[kSeqStateWords];  // rebuilt before every frame's updates
    uint32_t predictMask[kSeqStateWords];
    uint32_t stance[kSeqStateWords];  // the stance bits the player's stance choice sets
    int32_t curMove;
    float animScale;
    float moveScale;    // the speed factor of this frame
    bool noMoveScale;   // move scaling switched off
    EntSeqResume resume;
    uint32_t randomSeed;
    bool moveInstantly;
    Mat4 rootMat;
    Mat4 prevRootMat;
    Vec3 smoothedPos;
    bool smoothedValid;  // false until the first frame placed the root
    float legScale;
    Vec3 geomScale;
    float invGeomScaleY;
    Vec3 shieldOffsets[2];
    bool reattach;
    bool loadingLastFrame;
    int32_t surfaceState;  // 0: none remembered
    float animCountdown;
    float animFrame, prevAnimFrame;
    bool hasAnimStateFx;
    uint8_t fxAlpha;
    Vec3 fxColorScale;
    Vec3 lastLightPos;
    void* lightRecord;
    int32_t staticLightState;
    int32_t pendingFx[kSeqPendingFx];
    void* curMoveRecord;
    // What network effects aim the head at: a server id, else a position.
    int32_t aimEnt;
    Vec3 aimPos;
    bool aimAtPos;
    // The graphics pass.
    int32_t visibility, prevVisibility;  // 0 visible, 1 occluded, 2 not in front, 3 hidden
    uint8_t alphaByte;
    int32_t lod;
    int32_t lastFrameAnimated;
    float occludedTime;
    bool seenBefore;
    void* shadowNode;
    float shadowStrength;
    Vec3 shadowCentre, shadowExtent;  // of the splat's last rebuild
    float pitch[2];
    bool isRagdoll;
    // Selection: hidden by its vision phase unless settled, and hidden by stealth.
    bool phaseHidden;
    bool stealthed;
    EntSeqBone bones[kSeqBoneSlots];
};

// One bone of a skeleton with its rotation relative to its parent bone (x, y, z, w).
struct EntSeqBoneRotation {
    int32_t boneId;
    int32_t parentBoneId;  // -1 under the root
    float rotation[4];
};

// What a costume hands the sequencer: one part's FX (colors: count RGBA colours) and the
// costume's shape values.
struct SeqCostumePartFx {
    const char* fxName;
    int colorCount;
    const uint8_t (*colors)[4];
    const char* texture1;
    const char* texture2;
    bool texture2Flag1;            // the second texture's flag 1
    const char* geometry;          // the part's geometry
    bool hasCape;                  // the FX definition makes a cape
};
struct SeqCostumeScales {
    int bodyType;
    float boneScale, shoulderScale, hipScale, legScale, armScale, waistScale, chestScale;
    Vec3 headScales, browScales, cheekScales, chinScales, craniumScales, jawScales, noseScales;
};

struct EntSeqServices {
    EntSeqData* (*data)(SeqInst* seq) = nullptr;  // neutral: null
    int (*moveCount)(const SeqInst* seq) = nullptr;  // neutral: 0
    const EntSeqMove* (*move)(const SeqInst* seq, int index) = nullptr;  // null out of range
    // Whether "ent_types" holds a type of that name (case ignored). Neutral: false.
    bool (*typeLoaded)(const char* typeName) = nullptr;
    // A new sequencer of a loaded type for the entity; null when none could be made.
    SeqInst* (*load)(const char* typeName, uint32_t seed, Entity* e) = nullptr;
    void (*reload)(SeqInst* seq) = nullptr;
    void (*attachAnimations)(SeqInst* seq) = nullptr;
    bool (*modelsLoading)(const SeqInst* seq) = nullptr;
    // The sequencer picks its own move from its states; true when it set a new one.
    bool (*selectMove)(SeqInst* seq, float time) = nullptr;
    // Sets the move; true when a move was set.
    bool (*setMoveImmediate)(SeqInst* seq, int move, float time, bool newMove) = nullptr;
    void (*queueTriggeredMoves)(SeqInst* seq, const TriggeredMove* moves, int count) = nullptr;
    int (*nextTriggeredMove)(SeqInst* seq) = nullptr;  // -1: none queued
    bool (*mayInterrupt)(const SeqInst* seq, int move, int current) = nullptr;
    // Advances the animation by frames and sets the move it arrives at.
    void (*advanceMove)(SeqInst* seq, float frames) = nullptr;
    void (*fireAnimFx)(SeqInst* seq, bool newMove, Entity* e) = nullptr;
    void (*updateHealthFx)(SeqInst* seq, float fraction) = nullptr;
    void (*manageVolumeFx)(const Vec3 pos, SeqInst* seq, const Vec3 prevPos) = nullptr;
    // Whether the file (a data-folder path) holds the model, loading it on demand.
    bool (*modelFind)(const char* geoPath, const char* modelName) = nullptr;
    void (*applyBoneScale)(SeqInst* seq, const char* fat, const char* skinny, float amount) = nullptr;
    // Drops the cached lighting of the sequencer's own graphics nodes whose model is flagged.
    void (*clearNodeLighting)(SeqInst* seq) = nullptr;
    void (*forEachSeq)(void (*fn)(SeqInst* seq, void* context), void* context) = nullptr;
    bool (*isDebugSelected)(const SeqInst* seq) = nullptr;  // neutral: false
    int (*nodeId)(const SeqInst* seq) = nullptr;  // its graphics root's id; neutral: 0
    // The sequencer's library piece, made first when create is set and it has none.
    const void* (*libraryPiece)(SeqInst* seq, Entity* e, bool create) = nullptr;
    void (*forgetLibraryPiece)(SeqInst* seq) = nullptr;
    // The world position of a bone; false when the skeleton has none.
    bool (*bonePos)(const SeqInst* seq, int bone, Vec3 out) = nullptr;
    void (*setBoneY)(SeqInst* seq, int bone, float y) = nullptr;
    // The skeleton's bones, a parent before its children; answers how many (at most max).
    int (*skeletonBones)(const SeqInst* seq, EntSeqBoneRotation* out, int max) = nullptr;
    // The bone's rotation relative to its parent; clearOffset also puts it on its parent's origin.
    void (*setBoneRotation)(SeqInst* seq, int bone, const float rotation[4], bool clearOffset) = nullptr;
    void (*animate)(SeqInst* seq) = nullptr;
    void (*finishFrame)(SeqInst* seq) = nullptr;
    void (*setHidden)(SeqInst* seq, Entity* e, bool hidden) = nullptr;  // root node and library piece
    // The library piece's bounding sphere (entity space centre); false without one.
    bool (*librarySphere)(const SeqInst* seq, Vec3 centre, float* radius) = nullptr;
    void (*lookupStaticLights)(SeqInst* seq) = nullptr;  // 1 found, 2 none, into staticLightState
};

void entSvcSetSeq(const EntSeqServices& table);
const EntSeqServices& entSvcSeq();

// The entity-side record of a sequencer; null without a sequencer or with none installed.
EntSeqData* entSeqData(SeqInst* seq);
int entSeqMoveCount(const SeqInst* seq);
const EntSeqMove* entSeqMove(const SeqInst* seq, int index);

inline bool entSeqStateTest(const uint32_t* set, int bit) {
    return bit >= 0 && bit < kSeqStateWords * 32 && (set[bit / 32] >> (bit % 32)) & 1u;
}
inline void entSeqStateSet(uint32_t* set, int bit) {
    if (bit >= 0 && bit < kSeqStateWords * 32) set[bit / 32] |= 1u << (bit % 32);
}
inline void entSeqStateClear(uint32_t* set, int bit) {
    if (bit >= 0 && bit < kSeqStateWords * 32) set[bit / 32] &= ~(1u << (bit % 32));
}
