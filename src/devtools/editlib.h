// The world editor's object library browser: the "Library" menu of every library piece by
// folder, the "Favorites" menu of palettes and recent pieces, the flat library list, finding a
// piece in the menu, placing a piece (asking the server to load it first), the palette files
// watched through a folder cache, and the open-group rows with their clicks.
#pragma once

#include <string>
#include <vector>

struct DefTracker;
struct EditTextList;
struct Menu;
struct MenuEntry;
struct RecentList;

inline constexpr int kEditLibraryColours = 12;
inline constexpr uint32_t kEditLibraryColourTable[kEditLibraryColours] = {
    0x00ff00ffu, 0xff5f00ffu, 0x5fff00ffu, 0xff5f5fffu, 0x8f8f8fffu, 0x40af40ffu,
    0xff0fffffu, 0xffffffffu, 0x5f5fffffu, 0x5fffffffu, 0x0f7fffffu, 0x7f0fffffu,
};
inline constexpr int kEditFlatEntryMax = 132;
inline constexpr int kEditOpenRowsMax = 1000;
inline constexpr int kEditOpenRowTextSize = 256;
inline constexpr int kEditRecentItems = 10;
inline constexpr int kEditRecentItemSize = 1024;
inline constexpr int kEditTrackerListSelected = 1000;
inline constexpr int kEditPaletteWordMax = 256;
inline constexpr const char* kEditPaletteFolderName = "palettes";

// The menu path of a library piece from its library file's path: after the first '/', the
// file name replaced by the piece name.
std::string editLibraryMenuPath(const char* libraryPath, const char* pieceName);
// Colour of a menu entry: 0 (the default) for an entry with children or without a parent, else
// the table colour of its parent's name.
uint32_t editLibraryColour(MenuEntry* entry, void* rowContext);
// The entries a palette file gives: "Palettes/<palette>/<folder>/<piece>" for each word that
// is a library piece; at most maxEntries.
std::vector<std::string> editPaletteEntries(const char* paletteName, const char* text, bool (*isPiece)(const char*),
                                            int maxEntries = 4096);

// The palette folder: the per-user data folder's "palettes/" (made when missing).
std::string editPaletteFolder();
void editSetPaletteFolder(const char* folder);   // tests; null: the per-user folder

Menu* editLibraryMenu();
Menu* editFavoritesMenu();
// The recent library pieces ("RecentItems" values under "RecentItemsMRU"), read on first use.
RecentList* editRecentItems();
bool editLibraryIsPiece(const char* name);
const std::vector<std::string>& editFlatLibraryList();
void editLibraryUpdate();
bool editPaletteReloadPending();
void editLibraryMenuAdd(const char* path);
void editLibraryMenuRemove(const char* path);

void editPlaceLibraryPiece(const char* name);
// The retry each frame while a piece is loading.
void editLibraryRetry();
void editFindLibPiece(DefTracker* tracker);

// ---- Open-group rows

struct EditOpenRow {
    std::string text;
    DefTracker* tracker = nullptr;
    int rootId = 0;
};
// Starts a frame's rows counted from the list's first visible row.
void editOpenGroupRowsBegin(int firstVisible);
void editOpenGroupRows(int rootId, DefTracker* tracker, int depth);
const std::vector<EditOpenRow>& editOpenRowsStored();
int editOpenRowsCounted();
void editOpenGroupRowClicked(int row);
void editOpenGroupRowLook(int row);
DefTracker* editOpenRowLastClickedTracker();

EditTextList* editTrackerListCreate();

void editLibResetForTests();
