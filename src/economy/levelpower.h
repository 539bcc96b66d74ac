// The level-up power choice screen (menu 9): the powers of the primary and secondary sets in two
// columns, the chosen pool and epic powers and the pool and epic sets in the third, the buttons
// that open the pool and epic set screen, and Cancel and Finish, which answer the trainer's
// dialog. Finish buys the power locally, sends it and puts it into a tray unless it is automatic.
#pragma once

struct BasePower;
struct BasePowerSet;
struct Character;
struct PowerSet;

// The power being chosen: the owned set that receives it (none while its set is not owned yet),
// the set to buy (only then), and the power.
struct LevelUpChoice {
    PowerSet* owned = nullptr;
    const BasePowerSet* buySet = nullptr;
    const BasePower* power = nullptr;
};

struct LevelPowerState {
    bool entered = false;
    int numbersColumn = 0;
    int scroll[3] = {0, 0, 0};
    bool poolHelpShown = false;
    const char* helpText = nullptr;  // the help panel's remembered key and icon
    const char* helpIcon = nullptr;
    const BasePower* infoPower = nullptr;
    LevelUpChoice choice;
};
LevelPowerState& levelPower();

// The level the screen judges at: one above the character's when it has bought more than one
// power and its experience gives more.
int levelPowerLevel(const Character* c);
// Whether the power at index of the set may be chosen now at the level.
bool levelPowerSelectable(const Character* c, const BasePowerSet* set, int index, int level, bool noChoice);
// The sets of one class category the character owns, then those it may specialise in; the
// height used.
float levelPowerSetList(Character* c, LevelUpChoice* choice, int level, float x, float y, int category,
                        int setChoice[4], int powerChoice[4], bool noChoice, float sx, float sy);
// One set's heading and powers; the y after its last row.
float levelPowerSetPowers(Character* c, PowerSet* owned, const BasePowerSet* set, LevelUpChoice* choice, int level,
                          float x, float y, int setChoice[4], int powerChoice[4], bool noChoice, float sx, float sy);
// The chosen pool (2) or epic (3) set and power, made the choice; 85 when drawn, else 0.
float levelPowerPoolChoice(Character* c, int category, int setChoice[4], int powerChoice[4], LevelUpChoice* choice,
                           float y, float sx, float sy);
void levelPowerHelpPanel(float sx, float sy);
// Whether the buy-set buttons show at the level.
bool levelPowerPoolButtonShown(const Character* c, int level);
bool levelPowerEpicButtonShown(const Character* c, int level);
// Finish with the current choice: bought, sent, put in a tray; false without a choice.
bool levelPowerFinish(Character* c);
void levelPowerCancel();
// The screen, one frame.
void levelPowerMenu();
// The server's level-up opens the screen anew.
void levelPowerPrepare();
void levelPowerResetForTests();
