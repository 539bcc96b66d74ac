// The salvage window (53): the character's salvage as a grid of cells under one tab per
// category, each tab with its own sort; the cells, the grid and the salvage context menu it
// shares with personal storage (83); deleting, opening and using salvage at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"

struct AtlasTex;
struct Character;
struct ContextMenu;
struct GenericInvItem;
struct Salvage;
struct UITabControl;

inline constexpr int kSalvageWindow = 53;
inline constexpr int kStoredSalvageWindow = 83;
inline constexpr int kBaseStorageWindow = 71;
inline constexpr char kSalvageAllTab[] = "AllTab";
// The invention category whose items count toward the salvage capacity and may be stored.
inline constexpr char kLimitedSalvageTab[] = "P1273912828";
// Tray-object kinds of a dragged cell: a salvage inventory index, a personal storage index.
inline constexpr int kSalvageDragInventory = 11;
inline constexpr int kSalvageDragStored = 18;
inline constexpr float kSalvageCellSize = 96;
inline constexpr int kSalvageHoverItems = 4;

enum SalvageSort : int {
    kSalvageSortNameAsc,
    kSalvageSortNameDesc,
    kSalvageSortAmountAsc,
    kSalvageSortAmountDesc,
    kSalvageSortTypeAsc,
    kSalvageSortTypeDesc,
    kSalvageSortRarityAsc,
    kSalvageSortRarityDesc,
    kSalvageSortNone,
};
// The combo entry names ("kSortType_Name_Ascending" ...); none outside 0..7.
const char* salvageSortName(int sort);
int salvageSortFromName(const char* name);  // kSalvageSortNone for any other

// Translated texts of every definition, built for all at once on first use.
const char* salvageDisplayName(const Salvage* s);
const char* salvageDisplayTab(const Salvage* s);
const char* salvageDisplayShortHelp(const Salvage* s);
void salvageDisplayCacheReset();
const char* salvageRarityColour(int rarity);

// The items of a list in a tab (every one for "AllTab"), walked from the last entry; then
// sorted by name ascending and again, stably, by the sort.
std::vector<const GenericInvItem*> salvageFilterByTab(GenericInvItem* const* list, const char* tab);
void salvageSortItems(std::vector<const GenericInvItem*>* items, int sort);

// ---- What the salvage windows need of the bases: the storage bin whose window (71) is open
// (its detail id, 0 for none), whether it takes an amount of a salvage (a negative amount out of
// it), and moving salvage between it and the inventory (a positive amount into the bin). Each
// member does nothing and answers 0 or false until the bases install it.

struct SalvageBaseHooks {
    int (*openBin)() = nullptr;
    bool (*canAddSalvage)(int bin, const Salvage* s, int amount) = nullptr;
    void (*transferSalvage)(int bin, const Salvage* s, int amount) = nullptr;
};
void salvageSetBaseHooks(const SalvageBaseHooks& hooks);
const SalvageBaseHooks& salvageBaseHooks();
inline constexpr int kBaseStorageWholeStack = 10000;

// ---- The cells and the grid (shared with personal storage)

using SalvageDragFn = void (*)(const GenericInvItem* item, AtlasTex* icon, float scale);
using SalvageClickFn = void (*)(const GenericInvItem* item);

// The icons' hover zoom: the most recently hovered items with their magnification.
struct SalvageHoverZoom {
    const GenericInvItem* hovered[kSalvageHoverItems] = {};
    float zoom[kSalvageHoverItems] = {1, 1, 1, 1};
};
// One frame of it: the hovered item newest and growing, the others shrinking.
void salvageHoverStep(SalvageHoverZoom* hover, const GenericInvItem* item);
float salvageHoverZoom(const SalvageHoverZoom* hover, const GenericInvItem* item);

struct SalvageGridState {
    ScrollBar scroll{};
    std::vector<const GenericInvItem*> items;  // the visible list
    SalvageHoverZoom hover;
};

// The tooltip text of a definition.
std::string salvageTooltip(const Salvage* s);
void salvageDrawName(const Salvage* s, float x, float y, float z, float width, float scale);
// One cell; its tooltip text while hovered, else empty.
std::string salvageDrawCell(const GenericInvItem* item, int host, float x, float y, float z, float scale,
                            float zoom, SalvageDragFn drag, SalvageClickFn click);
// A cell's left click (before its own callback): one unit into the open base storage bin.
void salvageCellClicked(const GenericInvItem* item);
void salvageGrid(int host, float x, float y, float z, float width, float height, float scale,
                 SalvageGridState* grid, SalvageDragFn drag);

// ---- The context menu

// The second menu serves the storage windows and items that cannot be traded.
bool salvageUsesSecondMenu(const Salvage* s, int host);
void salvageContextMenuOpen(const GenericInvItem* item, float x, float y, int host);
ContextMenu* salvageContextMenu(bool second);

// ---- Actions

// The delete question (or the deletion itself when the player hid it) for the item the menu
// was opened on: one unit or the stack.
void salvageDeleteAsk(bool stack);
// The open question; also the answer to the server's open request. Null: nothing.
void salvageOpenConfirm(const Salvage* s);
// Asks the server whether the salvage may be used now and remembers it.
void salvageUseNowAsk(const Salvage* s);
// The server's answer about using salvage at once.
void salvageImmediateUseStatus(const char* name, int flags, const char* key);
const Salvage* salvageFindByName(const char* name);

// ---- Window 53

struct SalvageTabState {
    std::string key;  // message key of the category, or "AllTab"
    ComboBox sortCombo;
    int sortType = kSalvageSortNameAsc;
    bool offersType = false, offersRarity = false;
};
struct SalvageWindowState {
    bool built = false;
    UITabControl* tabs = nullptr;
    std::vector<SalvageTabState*> tabStates;  // in tab order, "AllTab" first
    int limitedTab = -1;
    int currentTab = 0;
    SalvageGridState grid;
    bool dirty = true;
    float flash = 0;
    bool drawnLastFrame = false;
    const Character* character = nullptr;  // whose inventory the visible list points into
};
SalvageWindowState& salvageWindowState();
// The tab keys: "AllTab", then every category sorted by its translated text (case ignored).
std::vector<std::string> salvageTabKeys();
void salvageWindowBuild(const Character* c);
void salvageWindowRefill(const Character* c);
// The salvage inventory changed, or the window should flash (something moved into it).
void salvageWindowSetDirty();
void salvageWindowFlash();
// The tab colours (selected, unselected) of a tab.
void salvageTabColours(int tab, const Character* c, uint32_t* selected, uint32_t* unselected);
int salvageWindow();
void salvageWindowResetForTests();
