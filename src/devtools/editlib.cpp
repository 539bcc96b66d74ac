// The object library browser: library and favourites menus, palettes, the flat list, placing
// pieces with the "defload" retry, and the open-group rows.
#include "devtools/editlib.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "core/nocase.h"
#include "devtools/editgizmo.h"
#include "devtools/editmenus.h"
#include "devtools/editmsg.h"
#include "devtools/editpick.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "devtools/edittransform.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "file/foldercache.h"
#include "file/regreader.h"
#include "graphics/camera.h"
#include "platform/fs.h"
#include "world/group.h"
#include "world/objlib.h"
#include "world/tracker.h"

namespace {

constexpr int kLibraryPrefixLength = 15;   // "object_library/"

// The browser's whole state sits in one instance, g_lib. The menus, the recent list, the palette
// cache and the tracker list are raw pointers released by hand, so replacing the instance without
// freeing them first would leak them.
struct Library {
    Menu* library = nullptr;
    Menu* favorites = nullptr;
    RecentList* recent = nullptr;
    // Filled together with the library menu and compared without regard to case. Palette words are
    // checked against it, so it has to be filled before the palettes are read.
    std::unordered_set<std::string, nocase::Hash, nocase::Equal> names;
    // The name count seen by the previous editLibraryUpdate; the library menu is built once this
    // is above zero.
    int previousCount = 0;
    // -1 matches no real count, so the first update builds the flat list.
    int flatCount = -1;
    int flatShowAll = -1;
    std::vector<std::string> flat;
    FolderCache* palettes = nullptr;
    bool watching = false;
    // Raised by the folder callback and taken down by editLibraryUpdate, which does the
    // rebuilding.
    bool reload = false;
    std::string paletteFolder;   // tests' override
    // Open-group rows.
    int firstVisible = 0;
    // Counts the rows walked this frame, including those above the first visible row or past the
    // storage limit.
    int counter = 0;
    std::vector<EditOpenRow> rows;
    // An index into rows, not a row number of the whole tree; -1 before the first click.
    int lastClickedRow = -1;
    DefTracker* lastClickedTracker = nullptr;
    EditTextList* trackerList = nullptr;
    std::vector<DefTracker*> trackerListSelected;
} g_lib;

// Shared by the library and favourites menus. An entry with children is a folder and is ignored
// here.
void libraryClick(MenuEntry* entry, const MenuClick*) {
    if (!entry || entry->firstChild) return;
    // The table colours hold alpha in the lowest byte, which the shift drops: 0xff5f00ff is passed
    // on as 0xff5f00. Without a colour callback the value is 0 and the last argument says there is
    // no colour.
    const uint32_t colour = entry->menu && entry->menu->colorCallback ? entry->menu->colorCallback(entry, nullptr) : 0;
    libraryRecentAdd(entry->name.c_str(), colour >> 8, colour != 0);
    editPlaceLibraryPiece(entry->name.c_str());
}

// The callback is registered for "*.txt" with no folder named, so the file's base name is tried in
// the palette folder and a file that can't be opened there is ignored. It just raises a flag: the
// menu is freed and rebuilt later, outside the folder cache's callback.
void paletteChanged(const char* path, int) {
    if (!path || !nocase::endsWith(path, ".txt")) return;
    const char* base = std::strrchr(path, '/');
    const std::string file = editPaletteFolder() + (base ? base + 1 : path);
    std::ifstream in(file);
    if (in) g_lib.reload = true;
}

bool isPieceName(const char* name) { return editLibraryIsPiece(name); }

void readPalettes() {
    // Listed from the disk: in the file-system mode the cache keeps no tree, it only watches.
    const std::string folder = editPaletteFolder();
    std::vector<std::string> files;
    if (FsDir* dir = folder.empty() ? nullptr : fsDirOpen(folder.c_str())) {
        FsDirEntry entry;
        while (fsDirNext(dir, &entry))
            if (entry.name[0] != '.' && nocase::endsWith(entry.name, ".txt")) files.emplace_back(entry.name);
        fsDirClose(dir);
    }
    // Directory order is not fixed, so sorting keeps the palettes in the same order from one
    // rebuild to the next.
    std::sort(files.begin(), files.end());
    for (const std::string& f : files) {
        std::ifstream in(folder + f, std::ios::binary);
        if (!in) continue;   // unreadable: skipped
        std::stringstream text;
        text << in.rdbuf();
        // The listing kept names ending in ".txt", so cutting four characters can't underflow.
        const std::string palette = f.substr(0, f.size() - 4);
        for (const std::string& e : editPaletteEntries(palette.c_str(), text.str().c_str(), &isPieceName))
            menuAddItem(g_lib.favorites, e.c_str(), &libraryClick, 0);
    }
}

// Overwrites the favourites pointer, so a caller that rebuilds must free the old menu first.
void buildFavorites() {
    g_lib.favorites = menuCreate(325, 25, 300, 100, "Favorites");
    menuAddItem(g_lib.favorites, "Palettes", nullptr, 0);
    editLibraryRecentFill(g_lib.favorites);
    // Links the two lists as neighbours. This is repeated on a rebuild because the library's list
    // would otherwise still point at the old favourites list.
    if (g_lib.favorites->list && g_lib.library && g_lib.library->list) {
        g_lib.library->list->below = g_lib.favorites->list;
        g_lib.favorites->list->above = g_lib.library->list;
    }
    readPalettes();
}

void watchPalettes() {
    const std::string folder = editPaletteFolder();
    if (folder.empty()) return;
    FsInfo info;
    if (!fsStat(folder.c_str(), &info)) return;   // no palette folder: nothing to watch
    if (!g_lib.palettes) {
        g_lib.palettes = FolderCacheCreate();
        FolderCacheAddFolder(0, g_lib.palettes, folder.c_str());
        FolderCacheQuery(g_lib.palettes, "");
        if (FolderCacheUpdatesOn()) FolderCacheProcessChanges();
    }
    // The flag keeps the callback from being registered twice. With folder updates off nothing is
    // registered and palettes are read just when the favourites are built.
    if (!g_lib.watching && FolderCacheUpdatesOn()) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "*.txt", &paletteChanged);
        g_lib.watching = true;
    }
}

void rebuildFlat() {
    const int showall = editState().showall;
    g_lib.flat.clear();
    for (int i = 0; i < objectLibraryNameCount(); ++i) {
        const char* name = objectLibraryNameAt(i);
        const char* path = objectLibraryNamePathAt(i);
        if (!name || !path || !name[0]) continue;
        // Names starting with '_' need showall to be non-zero; names ending in '&' need it to be
        // exactly 2.
        if (name[0] == '_' && !showall) continue;
        if (name[std::strlen(name) - 1] == '&' && showall != 2) continue;
        if (nocase::startsWith(path, "maps")) continue;
        // Reduces the path to its folder: "object_library/City/Walls.txt" becomes
        // "City/Walls.txt", then "City", and piece "Wall_01" is listed as "City/Wall_01". A file
        // directly under the prefix has no folder, giving "/Wall_01".
        std::string folder = std::strlen(path) > size_t(kLibraryPrefixLength) ? path + kLibraryPrefixLength : "";
        const size_t slash = folder.rfind('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        std::string entry = folder + "/" + name;
        if (entry.size() > size_t(kEditFlatEntryMax)) entry.resize(kEditFlatEntryMax);
        g_lib.flat.push_back(entry);
    }
    // Both values the list depends on are remembered, so editLibraryUpdate rebuilds it when either
    // changes.
    g_lib.flatShowAll = showall;
    g_lib.flatCount = objectLibraryNameCount();
}

// Has to agree with what the library list shows, or the row count used for scrolling would be off.
bool shownEntry(const MenuEntry* e) {
    return e->name.empty() || e->name[0] != '_' || editState().showall;
}

// Visible rows above target, from the root, in the library list's order.
bool rowsAbove(MenuEntry* e, const MenuEntry* target, int* rows) {
    // Depth first, with one counter shared by the recursion. A hidden entry is skipped with its
    // whole subtree, and closed folders count as one row. A false result means the target was not
    // reached, and rows then holds the number of rows passed.
    for (; e; e = e->nextSibling) {
        if (!shownEntry(e)) continue;
        if (e == target) return true;
        ++*rows;
        if (e->isOpen && e->firstChild && rowsAbove(e->firstChild, target, rows)) return true;
    }
    return false;
}

// True when nothing but spaces stands before the first '-', the mark of an open group. "  -Block"
// passes; "  +Block-AMB" does not, because '+' and the name come before its dash.
bool openGroupSign(const std::string& text) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    for (size_t i = 0; i < dash; ++i)
        if (text[i] != ' ') return false;
    return true;
}

}  // namespace

// "object_library/City/Walls/Brick.txt" with piece "Wall_01" gives "City/Walls/Wall_01". With
// fewer than two slashes there is no folder left and the result is the piece name alone.
std::string editLibraryMenuPath(const char* libraryPath, const char* pieceName) {
    std::string path = libraryPath ? libraryPath : "";
    const size_t first = path.find('/');
    path = first == std::string::npos ? std::string() : path.substr(first + 1);
    const size_t last = path.rfind('/');
    path = last == std::string::npos ? std::string() : path.substr(0, last + 1);
    return path + (pieceName ? pieceName : "");
}

uint32_t editLibraryColour(MenuEntry* entry, void*) {
    if (!entry || entry->firstChild || !entry->parent) return 0;
    int sum = 0;
    const std::string& name = entry->parent->name;
    // Weights each byte by its position, so pieces in one folder share a colour. For a parent
    // named "abc" the sum is 0*97 + 1*98 + 2*99 = 296, and 296 % 12 = 8 picks 0x5f5fffff. The
    // first letter has weight 0 and doesn't affect the result.
    for (size_t i = 0; i < name.size(); ++i) sum += int(i) * static_cast<unsigned char>(name[i]);
    return kEditLibraryColourTable[name.empty() ? 0 : sum % kEditLibraryColours];
}

std::vector<std::string> editPaletteEntries(const char* paletteName, const char* text, bool (*isPiece)(const char*),
                                            int maxEntries) {
    std::vector<std::string> out;
    if (!text) return out;
    std::string folder;
    bool takeFolder = false;
    const char* p = text;
    auto delimiter = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (*p && int(out.size()) < maxEntries) {
        while (*p && delimiter(*p)) ++p;
        if (!*p) break;   // the empty word ends the file
        const char* start = p;
        while (*p && !delimiter(*p)) ++p;
        // An overlong word is cut to the limit, but p has already moved past all of it, so the
        // rest isn't read as a second word.
        std::string word(start, size_t(std::min<ptrdiff_t>(p - start, kEditPaletteWordMax)));
        // Tested before the keyword, so a folder may itself be called "folder".
        if (takeFolder) {
            std::replace(word.begin(), word.end(), '\\', '/');
            while (!word.empty() && word.back() == '/') word.pop_back();
            folder = word;
            takeFolder = false;
        } else if (nocase::equal(word.c_str(), "folder")) {
            takeFolder = true;
        } else if (isPiece && isPiece(word.c_str())) {
            out.push_back(std::string("Palettes/") + (paletteName ? paletteName : "") + "/" + folder + "/" + word);
        }
    }
    return out;
}

// A non-empty result ends in '/', and callers append file names directly. Empty means there is no
// data folder.
std::string editPaletteFolder() {
    if (!g_lib.paletteFolder.empty()) return g_lib.paletteFolder;
    char dir[1024];
    if (!fsDataDir(dir, sizeof dir)) return std::string();
    return std::string(dir) + "/" + kEditPaletteFolderName + "/";
}

// Adds the closing '/' that editPaletteFolder promises. Null or an empty string drops the
// override.
void editSetPaletteFolder(const char* folder) {
    g_lib.paletteFolder = folder ? folder : "";
    if (!g_lib.paletteFolder.empty() && g_lib.paletteFolder.back() != '/') g_lib.paletteFolder += '/';
}

Menu* editLibraryMenu() { return g_lib.library; }
Menu* editFavoritesMenu() { return g_lib.favorites; }
bool editLibraryIsPiece(const char* name) { return name && g_lib.names.count(name) > 0; }
const std::vector<std::string>& editFlatLibraryList() { return g_lib.flat; }
bool editPaletteReloadPending() { return g_lib.reload; }

RecentList* editRecentItems() {
    if (!g_lib.recent) g_lib.recent = recentListCreate("RecentItemsMRU", "RecentItems", kEditRecentItems, kEditRecentItemSize);
    return g_lib.recent;
}

void editLibraryUpdate() {
    const int count = objectLibraryNameCount();
    // Waits for an update after the one that first saw names. The menu is built once; later pieces
    // come in through editLibraryMenuAdd, while the flat list follows the count by itself.
    if (!g_lib.library && g_lib.previousCount > 0) {
        g_lib.library = menuCreate(15, 25, 300, 450, "Library");
        g_lib.library->colorCallback = &editLibraryColour;
        for (int i = 0; i < count; ++i) {
            const char* name = objectLibraryNameAt(i);
            const char* path = objectLibraryNamePathAt(i);
            if (!name || !name[0]) continue;
            menuAddItem(g_lib.library, editLibraryMenuPath(path, name).c_str(), &libraryClick, 0);
            g_lib.names.insert(name);
        }
        watchPalettes();
        // Must come after the loop above: the palettes are filtered by the names just inserted,
        // and the list links need the library menu.
        buildFavorites();
    }
    if (g_lib.reload) {
        g_lib.reload = false;
        menuFree(g_lib.favorites);
        g_lib.favorites = nullptr;
        buildFavorites();
    }
    if (editState().showall != g_lib.flatShowAll || count != g_lib.flatCount) rebuildFlat();
    g_lib.previousCount = count;
}

// Does nothing until the library menu exists; building it reads the full name list anyway. The
// part after the last '/' is the piece name recorded for palette checks.
void editLibraryMenuAdd(const char* path) {
    if (!path || !g_lib.library) return;
    menuAddItem(g_lib.library, path, &libraryClick, 0);
    const char* base = std::strrchr(path, '/');
    g_lib.names.insert(base ? base + 1 : path);
}

void editLibraryMenuRemove(const char* path) {
    if (!path || !g_lib.library) return;
    menuRemoveItem(path, g_lib.library);
    const char* base = std::strrchr(path, '/');
    g_lib.names.erase(base ? base + 1 : path);
}

// A loaded piece becomes the pending placement at once. Otherwise its name is stored and the load
// requested, and editLibraryRetry calls back here when the definition turns up.
void editPlaceLibraryPiece(const char* name) {
    if (!name || !name[0]) return;
    if (GroupDef* def = groupDefFind(name)) {
        editPlacementSet(def, nullptr);
        // Ends any wait, even one for a different piece, so a late load doesn't replace the piece
        // chosen now.
        editLibrarySetLoading(nullptr);
        editTransform(nullptr);
        return;
    }
    // One load at a time: while a piece is awaited, choosing another that isn't loaded has no
    // effect.
    if (editLibraryLoading()) return;
    editLibrarySetLoading(name);
    editDefLoad(name);
}

void editLibraryRetry() {
    if (!editLibraryLoading()) return;
    // Copied because placing the piece clears the stored loading state.
    const std::string name = editLibraryLoadingName();
    if (groupDefFind(name.c_str())) editPlaceLibraryPiece(name.c_str());
}

// With null, the single selected tracker is used; no selection or several do nothing.
void editFindLibPiece(DefTracker* tracker) {
    if (!tracker) {
        const EditSel& sel = editSel();
        if (sel.count != 1) return;
        tracker = sel.entries[0].tracker;
    }
    if (!tracker || !groupDefIsObjectLibrary(tracker->def) || !g_lib.library) return;
    MenuEntry* entry = menuFindByName(g_lib.library->root, tracker->def->name);
    if (!entry) return;
    // The parents must be opened before the rows are counted, since rowsAbove goes down into open
    // entries alone.
    for (MenuEntry* e = entry; e; e = e->parent) e->isOpen = true;
    int rows = 0;
    rowsAbove(g_lib.library->root, entry, &rows);
    EditTextList* list = g_lib.library->list;
    if (!list) return;
    // Puts the middle of the entry's row at the middle of the list. With 40 rows above, a row
    // height of 15 and a list height of 450: 40.5 * 15 - 225 = 382.5, cut to 382.
    list->scroll = int((float(rows) + 0.5f) * float(list->rowHeight) - float(list->height / 2));
}

// ---- Open-group rows

void editOpenGroupRowsBegin(int firstVisible) {
    // Call once before a frame's editOpenGroupRows calls; the numbering then runs on across the
    // roots.
    g_lib.firstVisible = std::max(firstVisible, 0);
    g_lib.counter = 0;
    g_lib.rows.clear();
}

// Walks a tracker and its open children in display order. A tracker whose def is missing or not in
// use gives no row, and its children are not visited.
void editOpenGroupRows(int rootId, DefTracker* tracker, int depth) {
    if (!tracker || !tracker->def || !groupDefInUse(tracker->def)) return;
    const GroupDef* def = tracker->def;
    // Numbered before the visibility test, so the count covers rows that are not stored and can
    // serve as the full length of the list.
    const int number = g_lib.counter++;
    const bool open = (tracker->flags & kTrackerEditorOpened) && tracker->count > 0;
    if (number >= g_lib.firstVisible && int(g_lib.rows.size()) < kEditOpenRowsMax) {
        std::string text(size_t(std::max(depth, 0)), ' ');
        // '-' for an open group, '+' for one that has members but isn't open, a space for a leaf.
        // At depth 2 a closed, selected "City/Block" with no other marks reads "  +Block*".
        text += open ? '-' : def->count > 0 ? '+' : ' ';
        const char* name = def->name ? def->name : "";
        const char* base = std::strrchr(name, '/');
        text += base ? base + 1 : name;
        if (def->contentFlags & kGroupContentAmbient) text += "-AMB";
        if (def->stateFlags & kGroupStateTint) text += "-TINT";
        if (def->stateFlags & (kGroupStateReplaceTex0 | kGroupStateReplaceTex1)) text += "-TEX";
        const uint32_t fade = (def->editFlags & kGroupEditFadeNodeMask) >> kGroupEditFadeNodeShift;
        if (fade == 1) text += "-FADE";
        if (fade == 2) text += "-FADE2";
        if (def->contentFlags & kGroupContentNoFogClip) text += "-NOFOGCLIP";
        if (def->contentFlags & kGroupContentNoColl) text += "-NOCOLL";
        if (def->properties) {
            if (editIsLayerDef(def)) {
                if (editGroupTargets().activeLayer == tracker) text += " Active";
                text += " Layer";
            } else {
                text += "#";
            }
        }
        if (tracker->flags & kTrackerEditorSelected) text += "*";
        if (editIsHidden(tracker)) text += "~";
        // Leaves room for a terminator within the row size: at most 255 characters.
        if (text.size() >= size_t(kEditOpenRowTextSize)) text.resize(kEditOpenRowTextSize - 1);
        g_lib.rows.push_back({text, tracker, rootId});
    }
    if (open)
        for (int i = 0; i < tracker->count; ++i) editOpenGroupRows(rootId, &tracker->entries[i], depth + 1);
}

const std::vector<EditOpenRow>& editOpenRowsStored() { return g_lib.rows; }
int editOpenRowsCounted() { return g_lib.counter; }
DefTracker* editOpenRowLastClickedTracker() { return g_lib.lastClickedTracker; }

// Adds the clicked row to the selection. With quickplacement on and an earlier click at another
// stored row, it adds the range between them instead.
void editOpenGroupRowClicked(int row) {
    if (row < 0 || row >= int(g_lib.rows.size())) return;
    g_lib.lastClickedTracker = g_lib.rows[size_t(row)].tracker;
    const int previous = g_lib.lastClickedRow;
    if (editState().quickplacement && previous >= 0 && previous < int(g_lib.rows.size()) && previous != row) {
        const int step = row >= previous ? 1 : -1;
        // Starts next to the earlier row and ends on the clicked one: from 3 to 6 it visits 4, 5
        // and 6; from 6 to 3 it visits 5, 4 and 3.
        for (int r = previous + step;; r += step) {
            const EditOpenRow& e = g_lib.rows[size_t(r)];
            // Open groups are passed over, as are rows whose text ends in the selected mark '*'.
            // The test reads the stored text, so changing the row format changes what a range
            // picks.
            if (!openGroupSign(e.text) && (e.text.empty() || e.text.back() != '*'))
                editSelectTracker(e.tracker, e.rootId, kEditSelAdd, 0);
            if (r == row) break;
        }
    } else {
        editSelectTracker(g_lib.rows[size_t(row)].tracker, g_lib.rows[size_t(row)].rootId, kEditSelAdd, 0);
    }
    // The next range starts from this row.
    g_lib.lastClickedRow = row;
}

void editOpenGroupRowLook(int row) {
    if (row < 0 || row >= int(g_lib.rows.size()) || !g_lib.rows[size_t(row)].tracker) return;
    const DefTracker* t = g_lib.rows[size_t(row)].tracker;
    // Row 3 of the matrix is the tracker's position. Both the view target and the camera's focus
    // get it, so the two agree.
    copyVec3(editViewTarget().target, t->mat[3]);
    copyVec3(camEditorState().focus, t->mat[3]);
}

// Created on the first call; later calls return the same list.
EditTextList* editTrackerListCreate() {
    if (!g_lib.trackerList) {
        g_lib.trackerList = editListCreate(-295, 25, 275, 500);
        g_lib.trackerListSelected.reserve(kEditTrackerListSelected);
    }
    return g_lib.trackerList;
}

void editLibResetForTests() {
    // The owned objects are released before g_lib is replaced, because the fresh state holds null
    // pointers and the old ones would be lost.
    menuFree(g_lib.library);
    menuFree(g_lib.favorites);
    if (g_lib.recent) recentListDestroy(g_lib.recent);
    if (g_lib.palettes) FolderCacheDestroy(g_lib.palettes);
    if (g_lib.trackerList) editListUnregister(g_lib.trackerList);
    g_lib = Library{};
}
