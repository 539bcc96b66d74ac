// Sequencer state bits: the table of state names and numbers (111 built in, the rest from
// ".statebits" files), the lookup by name, and the operations on 896-bit state sets.
#pragma once

#include <cstdint>

#include "entity/entseq.h"  // kSeqStateWords: the entity code shares the set size

struct ParseTableRow;

inline constexpr int kSeqStateBits = kSeqStateWords * 32;
inline constexpr int kSeqMaxStates = 875;
inline constexpr int kSeqBuiltinStateCount = 111;

// Flags of a state.
inline constexpr int kStateBitContinuing = 1;
inline constexpr int kStateBitFlash = 2;
inline constexpr int kStateBitPredictable = 4;
inline constexpr int kStateBitBuiltin = 8;   // no keyword sets it

// The built-in states by their fixed numbers, which the rest of the game uses directly.
enum SeqStateId : int {
    kStateEmpty, kStateForward, kStateBackward, kStateStepLeft, kStateStepRight, kStateJump,
    kStateAir, kStateApex, kStateFly, kStateBigFall, kStateSwim, kStateProfile, kStateIdle,
    kStateTurnRight, kStateTurnLeft, kStateJetpack, kStateLanding, kStateSliding, kStateBouncing,
    kStatePlayer, kStateCombat, kStateStun, kStateIceSlide, kStateGravel, kStateRock, kStateTile,
    kStateLava, kStateGrass, kStateConcrete, kStateMud, kStateDirt, kStatePuddle, kStateMetal,
    kStateWood, kStateIce, kStateCarpet, kStateInDeep, kStateInWater, kStateInLava,
    kStateInSewerWater, kStateInRedWater, kStatePredictable, kStateNoCollision, kStateWalkThrough,
    kStateCantMove, kStateHide, kStateJustDoIt, kStateHigh, kStateLow, kStateHit, kStateDeath,
    kStateArenaEmerge, kStateKnockback, kStateBlock, kStateStartOffenseStance,
    kStateStartDefenseStance, kStateThank, kStateReclaim, kStateWalk, kStateRunIn, kStateRunOut,
    kStateEmerge, kStateHeadPain, kStateFear, kStateShut, kStateOpen, kStateSweep, kStateTest0,
    kStateTest1, kStateTest2, kStateTest3, kStateTest4, kStateTest5, kStateTest6, kStateTest7,
    kStateTest8, kStateTest9, kStateStumble, kStateSpawnedAsPet, kStateDismiss, kStateOff,
    kStateRagdollBelly, kStateUnlocking, kStateLocking, kStateRightHand, kStateLeftHand,
    kStateTwoHand, kStateDualHand, kStateEpicRightHand, kStateShield, kStateHover,
    kStateCostumeChange, kStateNinjaRun, kStatePlayerWalk, kStateAmmo, kStateIncendiaryRounds,
    kStateCryoRounds, kStateChemicalRounds, kStateSnow, kStateAsphalt, kStateSand,
    kStateCatwalk, kStateMetalPlate, kStateWoodHollow, kStateGround, kStateBeastRun,
    kStateSteamJump, kStateHoverboard, kStateMagicCarpet, kStateNonHuman, kStateParkourRun,
};
static_assert(kStateParkourRun + 1 == kSeqBuiltinStateCount);

struct StateBit {
    const char* name;   // upper case; none on the end record
    int number;
    int flags;
};

// What the state files hold: one "StateBit NAME FLAGS..." line each. Our bin writer (tests,
// the data tool) fills it from text and writes "seqstatebits.bin" with the same table.
struct StateBitFile {
    char* name;
    int flags;
};
struct StateBitFiles {
    StateBitFile** bits;
};
extern const ParseTableRow ParseStateBitFiles[];

// Start-up: loads the state files ("sequencers/*.statebits", cache "seqstatebits.bin"),
// checks and extends the table (both checks fatal), builds the name index and installs the
// state-bit services of the entity and power code. A second call starts from the built-ins.
void seqLoadStateBits();
// Whether the state files were read from text in the latest load.
extern bool seqStateBitsChanged;

int seqStateCount();
// The number of a name (compared in upper case), -1 for none or an unknown name.
int seqGetStateNumberFromName(const char* name);
// The name of a number; none outside 0..count-1.
const char* seqGetStateName(int number);
int seqGetStateFlags(int number);   // 0 outside the table
// Sets the bit of every known name of the text (split at spaces, commas, tabs and line ends);
// true when every name was known.
bool seqSetStateFromString(uint32_t* state, const char* text);

// ---- State sets (kSeqStateWords words) ----
inline void seqSetState(uint32_t* state, int number) {
    if (number >= 0 && number < kSeqStateBits) state[number >> 5] |= 1u << (number & 31);
}
inline void seqClearState(uint32_t* state, int number) {
    if (number >= 0 && number < kSeqStateBits) state[number >> 5] &= ~(1u << (number & 31));
}
inline bool seqGetState(const uint32_t* state, int number) {
    return number >= 0 && number < kSeqStateBits && (state[number >> 5] >> (number & 31)) & 1;
}
void seqClearAllStates(uint32_t* state);
// Sets the numbers of a required list.
void seqSetStatesFromList(uint32_t* state, const uint16_t* numbers, int count);
void seqOrState(uint32_t* dest, const uint32_t* src);
// The set bits in increasing order, below the state count; answers how many (at most max
// written).
int seqListStates(const uint32_t* state, int* out, int max);

// Back to the built-ins alone. For tests.
void seqStateBitsResetForTests();
