// The world editor's menus: the right-click menu of the whole editor (quick rows for the one
// selected piece, five submenus and the user's "Custom" rows read from "editmenu.txt"), the
// right-click menu of one selected object, the "Command" menu tree that stays on screen, and
// the two recent lists: maps (5) and library pieces (10). Menus only offer edit commands.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ContextMenu;
struct Menu;
struct MenuClick;
struct MenuEntry;
struct RecentList;

inline constexpr const char* kEditMenuFileName = "editmenu.txt";
inline constexpr const char* kEditOnSuffix = "    < ON >";
inline constexpr uint32_t kEditMenuItemColour = 0xAFAFAFFFu;
inline constexpr int kEditRecentMaps = 5;
inline constexpr int kEditRecentMapSize = 1024;
inline constexpr uint32_t kEditRecentDefaultColour = 0xFF00FFu;
inline constexpr uint32_t kEditRecentLineColour = 0xFFFF00FFu;
inline constexpr int kEditSelectNameMax = 999;

struct EditMenuRow {
    std::string text;              // "-" a separator; empty: only the label shows
    std::string command;
    std::vector<EditMenuRow> submenu;
    bool (*enabled)(int param) = nullptr;
    std::string (*label)(int param) = nullptr;
    int32_t* flag = nullptr;       // an edit command variable
    int param = 0;
    std::string shown;             // the text last asked for
};

int editMenuItemState(const EditMenuRow* row);   // 0 hidden, 1 shown, 3 active
void editMenuItemRun(EditMenuRow* row);
std::string editMenuItemText(const EditMenuRow* row);

// The menus, built on first use and kept.
std::vector<EditMenuRow>& editMainMenuRows();
std::vector<EditMenuRow>& editObjectMenuRows();
// The first row of that text, depth-first (tests and menus).
EditMenuRow* editMenuFindRow(std::vector<EditMenuRow>& rows, const std::string& text);
// Opens the main menu, or the object menu when asked for with exactly one piece selected.
// Answers whether a menu opened.
bool editMenuOpen(int x, int y, bool objectMenu);

// The custom rows' file: the per-user settings folder's "editmenu.txt".
std::string editMenuFilePath();
void editMenuSetFilePath(const char* path);   // tests; null: the settings folder
// The "Entry <text> <command>" lines of a custom menu file, in order.
std::vector<std::pair<std::string, std::string>> editMenuParseCustom(const char* text);

// The "Command" menu.
Menu* editCommandMenuCreate();
Menu* editCommandMenu();
void editCommandMenuPicked(MenuEntry* entry, const MenuClick* click);

// Recent lists.
RecentList* editRecentMaps();
const char* editRecentMap(int n);   // none at or past the end
void editRecentMapsRefresh(const char* mapPath);
void libraryRecentAdd(const char* pieceName, uint32_t colour, bool colourGiven);
// The favourites' "Recent" submenu from the list, newest first.
void editLibraryRecentFill(Menu* favourites);
uint32_t editRecentColour(MenuEntry* entry, void* rowContext);
void editSelectByName(const char* defName);

void editMenusResetForTests();
