// Sequencer definitions: the data-driven state machines that choose an entity's animation.
// The file grammar, the processing that turns names into indices and bit sets (done before
// the "sequencers.bin" cache is written, so the cache holds the results), the binding of moves
// to animation tracks, interrupt numbering and index, winds, and the lookups.
#pragma once

#include <cstdint>

struct ParseTableRow;
struct SkeletonAnimTrack;

inline constexpr int kSeqMaxNextMoves = 4;
inline constexpr int kSeqMaxCycleMoves = 5;
inline constexpr int kSeqMaxRequires = 12;
inline constexpr int kSeqIrqWords = 14;                    // 448 interrupt bits
inline constexpr int kSeqIrqBits = kSeqIrqWords * 32;
inline constexpr int kSeqIrqTableSize = 512;
inline constexpr int kSeqMaxMoves = 65536;                 // move indices are 16-bit
inline constexpr char kSeqFallbackAnim[] = "MALE/THUMBSUP";
inline constexpr char kSeqDefaultSequencer[] = "player.txt";

// Move flags set by keyword.
inline constexpr uint32_t kMoveCycle = 0x1;
inline constexpr uint32_t kMoveFinishCycle = 0x4;
inline constexpr uint32_t kMoveReqInputs = 0x8;
inline constexpr uint32_t kMoveNoInterp = 0x20;
inline constexpr uint32_t kMoveHitReact = 0x40;
inline constexpr uint32_t kMoveNoSizeScale = 0x80;
inline constexpr uint32_t kMoveMoveScale = 0x100;
inline constexpr uint32_t kMoveNotSelectable = 0x200;
inline constexpr uint32_t kMoveSmoothSprint = 0x400;
inline constexpr uint32_t kMovePitchToTarget = 0x800;
inline constexpr uint32_t kMovePickRandomly = 0x1000;
inline constexpr uint32_t kMoveFullSizeScale = 0x2000;
inline constexpr uint32_t kMoveAlwaysSizeScale = 0x4000;
inline constexpr uint32_t kMoveFixArmReg = 0x8000;
inline constexpr uint32_t kMoveHide = 0x10000;
inline constexpr uint32_t kMoveNoCollision = 0x20000;
inline constexpr uint32_t kMoveWalkThrough = 0x40000;
inline constexpr uint32_t kMoveCantMove = 0x80000;
inline constexpr uint32_t kMoveRunIn = 0x100000;
inline constexpr uint32_t kMoveFixHipsReg = 0x400000;
inline constexpr uint32_t kMoveDoNotDelay = 0x800000;
inline constexpr uint32_t kMoveFixWeaponReg = 0x1000000;
inline constexpr uint32_t kMoveNoDraw = 0x2000000;
inline constexpr uint32_t kMoveHideWeapon = 0x8000000;
inline constexpr uint32_t kMoveHideShield = 0x10000000;
// Set by processing only.
inline constexpr uint32_t kMoveHasCycleMoves = 0x10;
inline constexpr uint32_t kMoveAllReqsPredictable = 0x200000;
inline constexpr uint32_t kMoveSetsCostumeChange = 0x4000000;

inline constexpr int kPlayFxConstant = 1;

struct SeqTypeDef {
    const char* name;           // cached strings
    const char* baseSkeleton;
    const char* parentType;
};

struct SeqGroup {
    const char* name;
};

struct SeqAnim {
    const char* name;
    int firstFrame;
    int lastFrame;              // 0 in the file: the track's length once bound
    SkeletonAnimTrack* track;   // bound after loading, not cached
};

struct SeqPlayFx {
    const char* name;           // the part after "/FX/", cached
    int frame;
    int flags;
};

struct MoveType {
    const char* name;           // the entity type (SequencerType) it applies to
    SeqAnim** anims;            // exactly one is valid
    int ragdoll;                // -1: never
    SeqPlayFx** playFx;
    float scale;
    float moveRate;
    float smoothSprint;
    float pitchAngle, pitchRate, pitchStart, pitchEnd;
    char* scaleRootBone;
    char* fileName;
};

struct SeqMove {
    const char* name;
    float scale;
    float moveRate;
    int interpolate;
    int priority;
    uint32_t flags;
    const char** nextMoveNames;    // freed by processing
    const char** cycleMoveNames;   // freed by processing
    MoveType** types;
    const char** sticksOnChild;
    const char** setsOnChild;
    const char** setsOnReactor;
    const char** sets;             // freed by processing
    const char** requiresNames;    // freed by processing
    const char** member;           // upper case
    const char** interrupts;       // upper case
    const char* wind;

    // Filled by processing and kept in the cache.
    uint16_t index;
    uint8_t nextCount;
    uint16_t next[kSeqMaxNextMoves];
    uint8_t cycleCount;
    uint16_t cycle[kSeqMaxCycleMoves];
    uint16_t requiresList[kSeqMaxRequires];
    int requiresCount;
    uint32_t idBits[kSeqIrqWords];
    uint32_t irqBits[kSeqIrqWords];

    const void* windInfo;          // bound at load, not cached
};

// The moves filed under one state number.
struct SeqIrqEntry {
    int* moves;                    // growable int array
    int count;
};

struct Sequencer {
    char* name;                    // after processing: the path below "/sequencers/"
    SeqTypeDef** typeDefs;
    SeqGroup** groups;
    SeqMove** moves;               // move 0 is the default move
    int processed;                 // 1 once the interrupt index is built
    SeqIrqEntry* irqIndex;         // one entry per state bit, built after loading
};

struct SequencerList {
    Sequencer** sequencers;
};
extern const ParseTableRow ParseSequencerList[];

// The processing of one sequencer, before its cache is written (fatal with more than 446
// distinct interrupt names).
void seqPreprocessSequencer(Sequencer* seq);
// The cache is a file like any other: counts and indices that lie outside the sequencer are
// reported and mended (to move 0, the limits, or dropped) before anything follows them.
// False when something was mended.
bool seqCheckCachedSequencer(Sequencer* seq);
// Start-up ("loading sequencers..."): loads "sequencers.bin", binds animations, builds the
// name table and interrupt indices and binds winds.
void seqLoadSequencers();
// The steps after the read, on a list loaded elsewhere, which the sequencers take over (the
// list is left empty).
void seqFinishLoad(SequencerList* loaded);
// Moves bound only when an instance first attaches to them (off by default).
void seqSetBindAnimsOnDemand(bool onDemand);
bool seqBindAnimsOnDemand();
// Binds one move type's animation (the on-demand path uses it too).
void seqBindMoveTypeAnim(const Sequencer* seq, const SeqMove* move, MoveType* type);
// Binds every move type's animation of the named sequencer that is not bound yet (with
// on-demand binding, the start-up's preload of the player's sequencer); the animations bound.
// An unknown name binds nothing.
int seqPreloadAnimations(const char* fileName);

// The sequencer of a file name (cut to the part below "/sequencers/"); an unknown one prints
// "(SeqNotFound)" and answers "player.txt", which must exist.
const Sequencer* seqFindSeqInfo(const char* fileName);
const SeqTypeDef* seqFindTypeDef(const Sequencer* seq, const char* name);
// The move's Type block for an entity type, through the ParentType chain (a chain that comes
// back to a type already visited gives none).
MoveType* seqGetMoveType(const Sequencer* seq, const SeqMove* move, const char* typeName);
bool seqFindMoveIndex(const char* name, const Sequencer* seq, int* index);
int seqSequencerCount();
const Sequencer* seqSequencer(int index);

// ---- Services of other subsystems (each does nothing until installed) ----

struct SeqServices {
    // The effects: the wind setting of a name, or none.
    const void* (*findWind)(const char* name);
    // The effects: whether an FX exists, and whether its definition has a lifespan.
    bool (*findFx)(const char* name, bool* hasLifespan);
};
void seqSetServices(const SeqServices* services);
const SeqServices* seqServices();
// The developers' check of PlayFx names against the FX definitions (off by default).
void seqSetCheckFx(bool on);
// Re-resolves every move's wind; the effects call it again when wind settings reload.
void seqBindWinds();

// Frees every sequencer, the name table and the indices. For tests.
void seqDefResetForTests();
