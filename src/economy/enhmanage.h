// The enhancement management screen (menu 12): every power of the current build with its slots
// in three columns, the enhancement inventory on a strip of pages below, and a trash can. The
// player places inventory enhancements into slots, unslots them (with an unslotter salvage),
// moves them between inventory slots and deletes them; a chosen power opens the combine panel.
// Each change is applied locally at once and sent; the server's updates decide.
#pragma once

#include <cstdint>

struct BasePower;
struct Boost;
struct Character;
struct Power;
struct PowerSet;
struct ToolTip;
struct TrayObj;
struct UITabControl;

inline constexpr int kManageMenu = 12;
inline constexpr float kStripRest = 714, kStripCombine = 490;
inline constexpr float kStripSpeed = 30;  // reference units per tick
inline constexpr int kOptionHidePlacePrompt = 37;
inline constexpr int kOptionHideDeletePrompt = 38;
inline constexpr int kOptionHideUnslotPrompt = 104;
inline constexpr const char* kUnslotterSalvage = "S_EnhancementUnslotter";
inline constexpr const char* kBoosterSalvage = "S_EnhancementBooster";
inline constexpr const char* kCatalystSalvage = "S_EnhancementCatalyst";

struct ManageState {
    bool entered = false;
    int numbersColumn = 0;  // 1..3 shows the power information instead of that column's powers
    float stripY = kStripRest;
    float scroll[3] = {0, 0, 0};
    int page = 1;
    float trashPhase = 0;
    const BasePower* infoPower = nullptr;  // the power last shown in the info window
    const void* lastClass = nullptr;
};
ManageState& manageState();

// The strip's next y: towards its target by 30 a tick, never past it, kept whole.
float manageStripStep(float y, bool combine, float dt);
// Page tabs: "AllString" alone below 2 pages.
int managePageCount(const Character* c);
// The page tabs for that many pages (1 to 7): allLabel alone below 2; the page kept by its value.
void manageRebuildPageTabs(UITabControl* tabs, int pages, const char* allLabel);

// The character's level as these screens read it (the experience level).
int manageLevel(const Character* c);
bool manageUsable(const Character* c, int slot);
// The column a set of the current build shows in (0 primary, 1 secondary, 2 any other
// category), or -1 for a set the screens leave out (no ShowInManage).
int manageSetColumn(const Character* c, const PowerSet* set);
Power* managePower(const Character* c, int set, int power);

// Ring states of an inventory slot and of a power slot for the drag in progress (none).
int manageInventoryRing(const Character* c, int slot, const TrayObj* drag);
// A kind 5 enhancement may be dropped on this power slot.
bool manageSlotAccepts(const Character* c, Power* power, int slot, Boost* dragged);
int managePowerSlotRing(const Character* c, Power* power, int slot, const TrayObj* drag, int rowCombine);

// Drops, as the release over a slot does them. What happened:
enum ManageDrop : int {
    kDropRefused = 0,
    kDropSwapped,      // inventory to inventory, sent as 45
    kDropUnslotAsked,  // "ReallyUnslotEnhancement" queued
    kDropUnslotted,    // option 104: at once
    kDropCombine,      // the two can combine: combine mode with both chosen
    kDropBadReplaceAsked,
    kDropReplaceAsked,
    kDropPlaceAsked,
    kDropPlaced,       // option 37: at once
    kDropDeleteAsked,
    kDropDeleted,
};
int manageDropOnInventory(Character* c, const TrayObj* drag, int slot);
int manageDropOnPowerSlot(Character* c, int set, int power, int slot, const TrayObj* drag, float x, float y, float z);
int manageDropOnTrash(Character* c, const TrayObj* drag);

// The actions the questions run (at yes, or at once with the option set); each checks again
// that what it names is still there.
void combineSpecPlaceEnhancement();
void combineSpecUnslotEnhancement();
void combineSpecDeleteEnhancement();
// A placement question is open: drags do not start.
bool managePlacementAsked();

// Drawing.
void combineSpecMenu();
int combineSpecPowerRow(Character* c, Power* power, float x, float y, float z, float rowScale, bool panel,
                        int rowCombine, float xs, float ys);
void manageLeave();
// The screen's one tooltip, registered on entry: shows the text at once over the area.
ToolTip* manageToolTip();
void manageShowToolTip(const float area[4], const char* text, int menu);
// The screen, its questions, its tab list and the combine state back to the start.
void manageResetForTests();
void manageDrawResetForTests();
