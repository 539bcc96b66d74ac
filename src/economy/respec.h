// Respecification: the player rebuilds the character from its first level on a private working
// character (powers level by level, then slots, then every enhancement placed again), and one
// message at the end describes the whole build; the server's answer closes it. The record holds
// the whole state; nothing of the player's changes until the server agrees.
#pragma once

#include <cstdint>
#include <vector>

#include "economy/levelpower.h"
#include "entity/entity.h"

struct Boost;
struct Character;
struct Packet;
struct Power;

// A power bought during the respec: the working character's set it went into (none when the
// choice added the whole set), the set added, and the power. The current pick of the power step
// is the same record (the level-up screen's choice).
using RespecPowerChoice = LevelUpChoice;

using RespecStepFn = void (*)();

inline constexpr int kRespecPatronCount = 4;
inline constexpr int kRespecTooLowLevel = 2;

struct RespecState {
    RespecStepFn step = nullptr;  // none: the power step
    int originIndex = 0;
    int classIndex = 0;
    int targetLevel = 0;
    bool initialised = false;
    bool setStepEntered = false, slotStepEntered = false, placeStepEntered = false;
    // A detached entity (never in the entity table) that owns the working character and reads
    // the player's own player record, so the rules see the player's values; nothing of the
    // player's is copied or written through it.
    Entity workingEntity{};
    Character* workingCharacter = nullptr;
    int patronRaw = 0;
    int patron = 0;
    bool firstPowerChosen = false;
    int setKind = 0;
    int chosenSet[4] = {0, 0, 0, 0};
    int chosenPower[4] = {0, 0, 0, 0};
    std::vector<RespecPowerChoice*> chosenPowers;
    int slotsAfterLevel = 0;
    std::vector<Power*> slotPowers;
    int lastSlotLevel = 0;
    std::vector<Boost*> pile;
    // The screens' own: the power step's pick, the slots to place at this level, the toggle
    // state and the scroll offsets.
    RespecPowerChoice* pick = nullptr;
    int slotsThisLevel = 0;
    int numbersColumn = 0;
    int scroll[3] = {0, 0, 0};
    int setScroll = 0, placeScroll[3] = {0, 0, 0}, pileScroll = 0;
    int inventoryTab = 1;
};
RespecState& respec();

// The flags beside the record.
struct RespecFlags {
    bool levelUp = false;      // opened by the level-up respec
    bool pending = false;      // the build was sent; the answer is awaited
    bool menuEntered = false;  // the menu was shown once in this run
};
RespecFlags& respecFlags();

struct RespecPatron {
    const char* displayKey;
    const char* badge;
    const char* choiceKey;
};
const RespecPatron& respecPatron(int index);
// The patron's display text as last refreshed.
const char* respecPatronText(int index);

// ---- State and messages

// Releases everything the record owns and zeroes it; with sendCancel, 96 goes out. Clears
// the pending flag last.
void respecClear(bool sendCancel);
// Below level index 2: 96 and the "TooLowForRespec" dialog, true.
bool respecTooLowCheck();
// The server opened a respec (level-up or not): nothing pending any more.
void respecOpened(bool levelUp);
// The first patron row whose badge the player owns, else -1.
int respecFindPatron();
void respecInit();
// Every enhancement of the player's current build and inventory copied into the pile with its
// origin; the working character's enhancements destroyed.
void respecBuildPile();
int64_t respecPileValue();
// Every enhancement of the working character destroyed, slots kept.
void respecFreeWorkingBoosts();
void respecFreePile();
// The final confirmation's action: the build sent, the answer awaited.
void respecFinish();
// The build's fields after the patron, as 78 carries them.
void respecWriteBuild(Packet* packet, const Character* c);
// SERVER_VALIDATE_RESPEC.
void respecReceiveResult(Packet* packet, int);

// ---- The powers screens

void respecMenu();
// A step's screen scales and its title bar (animated when restarting); the smaller scale.
float respecStepTitle(const char* title, bool restart, float* sx, float* sy);
void respecChoosePowerStep();
void respecChooseSetStep();
void respecUndoLastPower();
// Accepts the current pick (the power step's Next); false without one.
bool respecAcceptPick();

// ---- The slot and placement screens

void respecChooseSlotsStep();
void respecPlaceStep();
// cnt(S, x): leading schedule entries at most max(x, 0).
int respecScheduleCount(int* const* schedule, int level);
void respecNextSlotLevel();
int respecPrevSlotLevel(int level);
int respecStepBackSlotLevel(bool stay);
void respecApplySlotChoices();
void respecClearAddedSlots();
// Drag kinds of the placement cells.
inline constexpr int kRespecCellSlot = 4, kRespecCellInventory = 5, kRespecCellPile = 7;
// Whether the enhancement may be dropped on the power's slot.
bool respecSlotAccepts(const Character* c, Power* power, int slot, const Boost* b);
// The move a release makes from (kind, set, power, index) onto (kind, set, power, index); false
// when the target refuses it and nothing changed.
bool respecMove(int fromKind, int fromSet, int fromPower, int fromIndex, int toKind, int toSet, int toPower,
                int toIndex);
void respecBoostCell(Boost* b, Power* power, float x, float y, float z, Character* c, int kind, int set, int pow,
                     int index, float sx, float sy);
void respecDrawPile(float sx, float sy);
void respecDrawInventory(float x, float sx, float sy);
// The strip's rows in use: the usable positions', raised to the player's held ones (1 to 7).
int respecInventoryRows();
// The pile in its drawing order: name, then level + combines up, more combines first at a tie.
void respecSortPile();
bool respecPileCompare(const Boost* a, const Boost* b);
// "RespecFinish": the warning for a left pile, else the final question.
void respecFinishPressed();
void respecConfirmFinal();

void respecResetForTests();
void respecSlotsResetForTests();
