// The new creator's power step: the primary and secondary set lists of the chosen class, the
// first power of the primary set, and the hand-over of the three choices to the player's
// character when the step is left.
#pragma once

#include <vector>

#include "charcreate/creatorwidgets.h"

struct BasePower;
struct BasePowerSet;
struct CharacterClass;
struct PowerSet;

inline constexpr int kPowerListRows = 9;
inline constexpr float kPowerRowStep = 42;

// The HUD's power information panel as the step shows it. Members left null do nothing.
struct CreatorPowerInfoHooks {
    void (*drawPanel)(float x, float y, const BasePower* power) = nullptr;
    void (*setLevel)(int level) = nullptr;
    void (*setClass)(const CharacterClass* cls) = nullptr;
};
void creatorSetPowerInfoHooks(const CreatorPowerInfoHooks& hooks);
const CreatorPowerInfoHooks& creatorPowerInfoHooks();

struct PowerSetRow {
    SelectionEntry entry;         // definition: the set when it may be taken, none otherwise
    const BasePowerSet* set;      // the set either way
};
struct PowerRow {
    SelectionEntry entry;  // definition: the power
    bool disabled;
};

struct PowerStepState {
    int side = 0;  // 0 primary, 1 secondary
    // The secondary set came from a row that may be taken (a row that may not leaves the
    // creation state's secondary set none, which the next step's check reads).
    bool secondaryAvailable = false;
    bool listsChanged = false;
    bool primaryChangedSinceApplied = false;
    const BasePowerSet* appliedPrimary = nullptr;
    const BasePowerSet* appliedSecondary = nullptr;
    const BasePower* appliedFirstPower = nullptr;
    std::vector<PowerSetRow> setRows;
    int selectedRow = -1;
    const CharacterClass* builtForClass = nullptr;
    int builtForSide = -1;  // the side the set rows show
    float setScroll = 0;
    std::vector<PowerRow> powerRows;
    const BasePowerSet* powersBuiltFor = nullptr;
    bool powersBuilt = false;
    int hoveredPower = -1;
    float powerScroll = 0;
    bool infoOpen = false;
    float infoFade = 0;
};
PowerStepState& powerStep();

void powerStepReset();
// Gives one chosen set to the character (the old applied one and its costume keys removed first
// when it differs or force is set); the owned set, or none.
PowerSet* applyPowerSet(const BasePowerSet* set, const BasePowerSet** applied, bool force);
// The set rows of the shown side, after the other side's set is given to the character.
void powerSetRowsBuild();
// A click on a set row, and what the list does each frame with the selected row.
void powerSetRowChoose(int row);
void powerSetRowsFollowSelection();
// The power rows of the selected set and their enabled state.
bool powerRowEnabled(int row);
void powerRowChoose(int row);
void powerSideShow(int side);
// The step's leave action.
void applyPowerChoices();
void powerStepEnter();
// The screen, one frame.
void powerMenu();
void powerStepInstall();
void powerStepResetForTests();
