// The powers window (5): the character's powers by set in three columns (primary, secondary,
// everything else), clicked into and out of the tray of the highest shown row, dragged to any
// slot, made the default power with a control-click; its context menu (add, remove, info, the
// deletion of a temporary power, giving); the Mastermind's pet-command block and the accolade's
// tablet, which act as hidden-name macros. Main thread only.
#pragma once

#include "entity/tray.h"

struct BasePower;
struct BasePowerSet;
struct ContextMenu;
struct Power;
struct PowerSet;

inline constexpr int kPowersWindowColumns = 3;
inline constexpr int kPowersWindowSetsScrollTogether = 10;  // more sets than this: one scroll
inline constexpr int kPetCommandPowers = 3;

// A row that acts as a hidden-name macro: its display key, short help key, icon and command.
struct PseudoPower {
    const char* displayKey;
    const char* shortHelpKey;
    const char* iconName;
    char command[kTrayCommandSize];
};
// The three pet commands (built from the locale's words on first use, then kept) and the
// accolade's tablet.
const PseudoPower* powersWindowPetCommands();
const PseudoPower* powersWindowTabletPower();
// The hidden-name macro a pseudo power's row places.
void pseudoPowerTrayObj(const PseudoPower* p, TrayObj* out);

// The translated short help of the pseudo power with that command (case ignored), else the
// command itself: the tray's help line of a hidden-name macro.
const char* petCommandMacroHelp(const char* command);

// The slot of the tray shown by the highest shown row holding the same power (set and power
// index) or the same hidden-name macro (name and command, case ignored).
bool powersWindowFindInTopTray(const TrayObj* obj, int* trayNum, int* slot);
// That tray's first empty slot, created when missing; false when it is full or no row is shown.
bool powersWindowFirstEmptyInTopTray(int* trayNum, int* slot);
// Where the icon of a slot of that tray flies to or from: on the tray window when it is open,
// else at the status window's tray tab. p is the row icon's scale.
void powersWindowSlotScreenPos(int slot, float p, float* x, float* y);

// One block: a set's rows (set null: the pet commands) and its frame; its height (0 when empty).
// owned is the character's instance of the set, or null; index its place in the build.
float powersWindowSetBlock(const BasePowerSet* set, const PowerSet* owned, float x, float y, float z, float width,
                           float scale, int index, float visibleTop, float visibleBottom);
// The draw function of window 5.
int powersWindow();

// The context menu (built on first use) and the object it acts on.
ContextMenu* powersWindowContextMenu();
TrayObj* powersWindowContextObj();
// The menu's entries, by what they act on.
void powersWindowCMAdd(void* obj);
void powersWindowCMRemove(void* obj);
void powersWindowCMDelete(void* obj);
int powersWindowCMDeleteVisible(void* obj);
// The confirming answer of the deletion question: CLIENTINP_DELETE_TEMPPOWER.
void powersWindowDeleteConfirmed(void* data);

// The column heights of the last frame, and the window's scroll bar.
float powersWindowColumnHeight(int column);
struct ScrollBar;
ScrollBar& powersWindowScroll();

void powersWindowInstall();
void powersWindowResetForTests();
