// The level-up slot placement screen (menu 11): the player places the enhancement slots a new
// level grants onto powers of the current build, one click a slot, and may take a new slot back
// before finishing. Placements stay on the screen's records until Finish writes them into the
// slot message; the respecification screens use the same records, rows and message.
#pragma once

#include <vector>

struct BasePower;
struct Character;
struct CBox;
struct Packet;
struct Power;

inline constexpr int kLevelSlotMax = 5;  // new slots one power takes in one visit
inline constexpr float kLevelSlotWidth = 36;
inline constexpr float kLevelSlotWidthSpeed = 10;  // reference units per tick
inline constexpr float kLevelSlotFade = 0.1f;      // per tick
inline constexpr int kContactCancel = 3, kContactFinish = 99;

struct LevelSlotRecord {
    Power* power = nullptr;
    int active = 0;
    int added = 0;
    int effects[kLevelSlotMax] = {};
    int removal[kLevelSlotMax] = {};
    float addedWidth = 0;
    float alpha[kLevelSlotMax] = {};
};

struct LevelSpecState {
    bool entered = false;
    int slotsLeft = 0;
    int numbersColumn = 0;
    int scroll[3] = {0, 0, 0};
    const BasePower* infoPower = nullptr;
    std::vector<LevelSlotRecord*> records;
};
LevelSpecState& levelSpec();

// The level the screen judges at: one above the character's while its experience gives more.
int levelSpecLevel(const Character* c);
// Places one slot on the power: 0 with none left, else 1.
int levelSpecAddSlot(Power* power);
// Whether the power takes no more new slots (its record's placements counted).
bool levelSpecPowerFull(const Power* power);
LevelSlotRecord* levelSpecRecord(const Power* power);
// The records' animation over dt ticks.
void levelSpecUpdate(float dt);
void levelSpecClearSlotChoices();
// One power row; the name bar takes clicks only while rowFlag is set. hit is the row's box.
void levelSpecPowerRow(Character* c, Power* power, float x, float y, int* scroll, bool rowFlag, float sx, float sy,
                       const CBox* hit);
// The fields of the slot message after its id, for the level's count of slots. Placements are
// appended to the powers locally as they are written.
void levelSpecSendSlots(Packet* packet, const Character* c, int level);
// The screen, one frame.
void levelSpecMenu();
// The server's level-up opens the screen anew.
void levelSpecPrepare();
void levelSpecResetForTests();
