// Combining on the enhancement management screen: one power is chosen, and its panel combines
// two of its enhancements (or one with an inventory enhancement), or applies a booster or a
// catalyst salvage to the first chosen one. The panel shows the chance from the shared rules
// tables, sends the request and plays the answer: both fly into the result ring and the new
// enhancement flies home, or the lost one falls off the screen. The server decides; nothing of
// the character is changed here.
#pragma once

#include <cstdint>

#include "economy/salvagewin.h"

struct BasePower;
struct Boost;
struct Character;
struct Power;
struct Salvage;

// Combine states.
enum CombineStateId : int {
    kCombineNothing = 0,    // the chosen power holds no enhancement
    kCombineChooseFirst = 2,
    kCombineChooseSecond = 3,  // or a booster or catalyst
    kCombineWaiting = 4,       // request sent
    kCombineSuccess = 5,       // first and second fly into the result ring
    kCombineShowResult = 6,
    kCombineFailure = 7,       // the lost one falls, the kept one returns
    kCombineFailureCleanup = 8,
    kCombineDone = 9,
};

// Rings, and the movement records (one per ring, then the booster's).
enum CombineRing : int { kRingFirst = 0, kRingSecond = 1, kRingResult = 2, kMoveBooster = 3 };
inline constexpr float kRingY = 312;
inline constexpr float kRingX[3] = {372, 512, 680};
inline constexpr float kChanceCountdown = 30;
inline constexpr float kFailFlash = 90;

// An enhancement's flight between its start point (at the start scale) and its ring.
struct CombineMove {
    float x = 0, y = 0, scale = 1, progress = 0;
    bool returning = false;
};

struct CombineState {
    int mode = 0;  // 1 while a power is chosen
    int state = kCombineNothing;
    float rowX = 0, rowY = 0;           // the chosen power's row when it was chosen
    const BasePower* power = nullptr;   // the chosen power's definition
    Boost* first = nullptr;             // copies of the chosen enhancements
    Boost* second = nullptr;
    int resultSlot = -1;                // the result, by its slot in the chosen power
    const Salvage* booster = nullptr;   // the chosen booster or catalyst
    CombineMove moves[4];
    float countdown = 0, fade = 0, pulse = 0, failFlash = 0, phase = 0;
    int shownRandom = 10;               // the number shown while the countdown runs
    SalvageHoverZoom cellZoom;          // the booster and catalyst cells' icons
};
CombineState& combineState();

// The chosen power among the character's current build (the first whose definition it is).
Power* combineChosenPower(const Character* c);
// The result enhancement, found in the chosen power; none.
Boost* combineResult(const Character* c);
// Both are the same enhancement: same definition, slot index and power.
bool combineSameBoost(const Boost* a, const Boost* b);

// The combine rules as this screen reads them.
bool combineBoostable(const Boost* b);
bool combineCatalysable(Boost* b);
// A usable combinable enhancement: its minimum slot level (of level + combines) lies below the
// character's level.
bool combineBelowLevel(const Character* c, const Boost* b);
// An enhancement that can be chosen first: it can combine with itself, or take a held booster
// or catalyst.
bool combineFirstCandidate(const Character* c, Boost* b);
// An enhancement that can be chosen second: neither the first nor the second, and it can be
// combined with the first.
bool combineSecondCandidate(const Character* c, const Boost* b);
bool combineSpecFirstHasPartner(const Character* c);
// The player's count of a salvage by name.
int combineSalvageHeld(const Character* c, const char* name);

// Choosing. A first from a slot of the chosen power (state 2); a second from a slot of that
// power or from the inventory (state 3). False when refused.
bool combineChooseFirst(const Character* c, Boost* b, float x, float y, float scale);
bool combineChooseSecond(const Character* c, const Boost* b, float x, float y, float scale, bool fromInventory);
void combineChooseBooster(const Salvage* s, float x, float y);
// Sends a ring's enhancement back to where it came from.
void combineSendBack(int ring);

// The chance shown once the countdown ends: of the two, or of the first's booster level.
float combineChance();
// The Combine button's state and its action: false when it is disabled.
bool combineCanSubmit();
bool combineSubmit(const Character* c);

// The server's answer (which ring was lost on a failure): acted on only while waiting.
void combineSpecReceiveResult(int which, int success);

// One frame's flights by dt ticks; a ring whose return ends runs its step.
void combineStepMoves(float dt);
// States 0, 2 and 3 re-evaluated (while not in 4..9).
void combineEvaluate(const Character* c);
// After the power columns: the result's way home (state 6) and the end of a failure (9).
void combineSpecFinishResult(const Character* c, float dt);
// The slot of the chosen power's row in the panel, where results and kept enhancements land.
void combinePanelSlotPoint(int slot, float s, float* x, float* y);

void combineSpecEnterCombineMode(const Power* power, float x, float y);
void combineSpecLeaveCombineMode();
// A drop of an inventory enhancement on a slotted one it combines with: combine mode on that
// power (row position 0, 0) with both chosen.
void combineSpecStartWithPair(const Power* power, const Boost* first, const Boost* second, float x, float y);
// The panel fades; once out after leaving, everything is cleared.
void combineStepFade(float dt);
void combineResetForTests();

// Drawing, once a frame (reference units times the screen scale).
void combineSpecCombinePanel(float xs, float ys);
void combineSpecCombineControls(float xs, float ys);
int combineSpecCombineRing(int ring, float x, float xs, float ys);
void combineSpecInstruction(uint32_t colour, int icon, const char* key, float xs, float ys);
void combineSpecGuideArrow(bool fromPowerRow, float tx, float ty, bool animate, float xs, float ys);

// Instruction icons.
inline constexpr int kInstructionWait = 0, kInstructionExclamation = 2, kInstructionOne = 3, kInstructionTwo = 4,
                     kInstructionCross = 130;
