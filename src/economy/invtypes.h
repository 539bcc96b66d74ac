// What the inventory windows share about the generic inventory kinds: their names, the room
// checks before crafting, the table of the 32 attribute variables concepts and inventions work
// on, the tabbed sortable item list, and the small inventory window (52) that opens the others.
#pragma once

#include <cstdint>
#include <vector>

#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uitabcontrol.h"

struct Character;
struct ContextMenu;
struct GenericInvItem;
struct MemoryPool;

inline constexpr int kWindowInventory = 52;
inline constexpr int kWindowSalvage = 53;
inline constexpr int kWindowConceptInv = 54;
inline constexpr int kWindowRecipeInv = 55;
inline constexpr int kWindowInventEmpty = 99;
inline constexpr int kAttribVarCount = 32;
inline constexpr int kNoGroup = -1;
inline constexpr int kTabStatePoolChunk = 64;
inline constexpr float kSortSelectorWidth = 164;
inline constexpr float kSortSelectorInset = 160;  // its left edge from the list's right edge
inline constexpr float kSortSelectorDepth = 10;

// The kind's printable name ("kInventoryType_Salvage" ...); null outside 0..4.
const char* inventoryKindName(int kind);

struct AttribVar {
    const char* name;  // also the message key of its label
    const char* icon;  // interface art
};
extern const AttribVar attribVarTable[kAttribVarCount];
// The row whose variable equals the name ignoring case (first match), or kNoGroup.
int attribVarFind(const char* name);

// ---- Room checks before crafting: null when n more fit (or n is 0), else the message key ----

enum class RoomCheck { Salvage, Enhancement, Recipe, Inspiration };
const char* inventoryRoomRefusal(const Character* c, RoomCheck check, int n);

// ---- The tabbed item list ----

enum class InventoryListKind { Concept, Recipe };

// The sort names of a list (message keys, combo texts and tool tips).
int inventorySortCount(InventoryListKind kind);
// "<invalid sorttype>" outside the list's table.
const char* inventorySortName(InventoryListKind kind, int sort);

struct TabState {
    int sortType;
    ComboBox selector;  // the list's sort names; a group tab's leave out the type sorts
    int group;          // attribVarTable row, kNoGroup for the all tab
    MemoryPool* pool;   // the owning list's, which takes the record back
};

// Whether a concept fits the invention in progress (the invention window answers).
using ConceptFitFn = bool (*)(const Character* c, const GenericInvItem* item);

inline constexpr int kInventoryHoverItems = 4;
inline constexpr float kInventoryHoverStep = 0.11f;
inline constexpr float kInventoryHoverMax = 1.1f;

struct InventoryTabList {
    // Set by the list's owner before the first update.
    InventoryListKind kind = InventoryListKind::Concept;
    int windowId = 0;
    UITabSelectFn onTabSelected = nullptr;  // the tab control's selection callback
    ConceptFitFn conceptFits = nullptr;

    bool created = false;
    MemoryPool* tabPool = nullptr;  // "TabState", this list's own
    ComboElementList fullSorts;     // every sort name, built with the first TabState
    ComboElementList reducedSorts;  // without the two type sorts
    std::vector<TabState*> tabs;    // the all tab first
    // Slot indexes into the character's inventory, in display order. Slots, not records: the
    // order of two unnamed items is their order in the inventory.
    std::vector<int> visible;
    int inventoryCount = 0;
    bool inventionActive = false;
    int selectedGroup = kNoGroup;
    UITabControl* tabControl = nullptr;  // one tab per TabState; data: the group's table row
    int selectedTab = -1;                // index into the tab control; -1 none
    ContextMenu* contextMenu = nullptr;  // opened over an entry; nothing is ever added to it
    ScrollBar scrollBar{};
    // The concept list's last hovered items, each with a scale between 1.0 and 1.1.
    const GenericInvItem* hovered[kInventoryHoverItems] = {};
    float hoverScale[kInventoryHoverItems] = {1, 1, 1, 1};
};

// The tab control's data for a group (null for the all tab), and back.
void* inventoryGroupData(int group);
int inventoryGroupOfData(const void* data);

// Takes a record with sort 0 and the group from the list's pool; none when the pool is exhausted.
TabState* tabStateCreate(InventoryTabList* list, int group);
void tabStateDestroy(TabState* tab);
// Creates the tab control, context menu and all tab, then rebuilds with no group.
void inventoryListCreate(InventoryTabList* list, const Character* c);
// Frees everything the list holds (the windows' lists live until exit; tests free theirs).
void inventoryListDestroy(InventoryTabList* list);
// Rebuilds tabs and visible items for the character's inventory of the list's kind.
void inventoryListRebuild(InventoryTabList* list, const Character* c, int selectedGroup);
// Applies a sort on a tab; a sort outside the list's table is ignored.
void inventoryListSelectSort(InventoryTabList* list, const Character* c, TabState* tab, int sort);
// The tab control's selection: the tab of that group (searching from the last) with its sort.
void inventoryListSelectTab(InventoryTabList* list, const Character* c, int group);
// Per frame before drawing: creates the list on first use, rebuilds when the inventory changed.
void inventoryListUpdate(InventoryTabList* list, const Character* c);
// The item of a visible row, or null.
const GenericInvItem* inventoryListItem(const InventoryTabList* list, const Character* c, int row);
// The selected tab, or null when none is.
TabState* inventoryListSelectedTabState(const InventoryTabList* list);
// The selected tab's selector chose index; the sort runs when it lies in the table.
void inventoryListSelectorChosen(InventoryTabList* list, const Character* c, int choice);
// Draws the selected tab's selector with its left edge at x (window units, depth 10) and runs
// the sort it was changed to this frame.
void inventoryListDrawSelector(InventoryTabList* list, const Character* c, float x, float y);
// The record of the four items hovered last, each with a scale: one frame of it (the hovered
// item, null for none, grows; the others shrink), and an item's scale (1 when not held).
void inventoryHoverStep(const GenericInvItem** hovered, float* scales, const GenericInvItem* item);
float inventoryHoverScaleOf(const GenericInvItem* const* hovered, const float* scales, const GenericInvItem* item);
// One frame of the hover record: the hovered item (null: none) grows, the others shrink.
void inventoryListHover(InventoryTabList* list, const GenericInvItem* item);
float inventoryListHoverScale(const InventoryTabList* list, const GenericInvItem* item);

// ---- Window 52 ----

// The buttons shown: three, and a fourth while an invention is active.
int inventoryWindowButtonCount(const Character* c);
// The button's label key and the window it toggles; false outside 0..3.
bool inventoryWindowButton(int index, const char** label, int* window);
// The window's size for that many buttons at a scale (its column of buttons and margins).
void inventoryWindowSize(int buttons, float scale, float* width, float* height);
// Closed or shrinking windows grow; others shrink.
void inventoryWindowToggle(int window);
// The window's draw function (window 52); the recipe list window's (55); window 99's.
int inventoryWindow();
int recipeInventoryWindow();
int inventEmptyWindow();
// The recipe list window's list (tests).
InventoryTabList& recipeInventoryList();
