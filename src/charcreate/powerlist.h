// The classic power lists: the set list and the power list of one power category of the
// character's class, the description row under them, the two-column frame, and the pool and
// epic set screen (menu 10) built from them. The choices live in two arrays of four (one entry
// per category) that the caller owns; the level-up and respecification screens pass their own.
// Every list judges availability at the level it is given: nothing here writes the character.
#pragma once

#include <cstdint>

struct BasePower;
struct BasePowerSet;
struct Character;

inline constexpr float kPowerListStep = 61;
inline constexpr int kPoolEpicTooltipMenu = 10;

// Power categories as the class lists them.
inline constexpr int kListPrimary = 0, kListSecondary = 1, kListPool = 2, kListEpic = 3;

struct PowerListState {
    int powerSetChoice[4] = {-1, -1, -1, -1};
    int powerChoice[4] = {-1, -1, -1, -1};
    int poolEpicCategory = kListPool;
    int infoSetIndex = -1;    // the set described last (its index in the category)
    int infoPowerIndex = -1;  // the power described last (its index in the chosen set)
    bool released = false;    // the mouse left both list areas since the last description
    const BasePower* infoPower = nullptr;
    // The pool and epic screen.
    bool powerNumbersShown = false;
    bool poolEpicStarted = false;
    int setScroll = 0, powerScroll = 0;
};
PowerListState& powerList();

// The category's sets as the list shows them, in order: (category index, refusal text key or
// null) for every set that gets a row. The refusal key is set for a disabled row only.
struct PowerSetRowInfo {
    int index;
    const BasePowerSet* set;
    bool available;
    const char* refusal;
};
int powerSetRows(int category, const Character* c, int level, PowerSetRowInfo* out, int max);
// Whether the power at index of the set may be taken at the level: its Available entry, then
// its BuyRequires judged at that level.
bool powerListPowerAvailable(const BasePowerSet* set, int index, const Character* c, int level);

// The set list; returns 61 x rows + 61. scroll follows the flashes a click starts.
int powerSetSelectMenu(float y, int category, const Character* c, int level, int setChoice[4], int powerChoice[4],
                       float sx, float sy, int* scroll, int tooltipMenu);
// The power list of the category's chosen set; returns 61 x rows.
int powerSelectMenu(int category, float y, const Character* c, int level, int setChoice[4], int powerChoice[4],
                    float sx, float sy, int* scroll);
// Describes a row (-1: the row of its kind remembered last, which must still be inside the
// chosen set's powers); a row of 0 or more is remembered and the release flag cleared.
void powerChoiceShowInfo(int row, const Character* c, bool setRow, int category, const int setChoice[4]);
void powerChoiceDescribe(const char* icon, const char* name, const char* help);
void drawPowerIconRing(float sx, float sy);
void drawPowerChoiceFrame(float width, float lineZ, float fillZ, float sx, float sy);

// The pool and epic set screen, one frame.
void levelPoolEpicMenu();
// What the screen judges with: the player's level, one up for an in-game character.
int poolEpicLevel(const Character* c, bool inGame);

// The text the description row showed last (name key and help key), for tests.
const char* powerListDescribedName();
void powerListResetForTests();
