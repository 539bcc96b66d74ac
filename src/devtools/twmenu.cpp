// The text-on-texture editor's pop-up menu shown as the debug menu. The editor rebuilds its tree
// after every change; the groups the developer had open stay open, and the selection and scroll
// stay where they were, so an edit does not throw them back to the top.
#include "devtools/twmenu.h"

#include "devtools/debugmenu.h"
#include "graphics/colorbox.h"
#include "renderer/twedit.h"

#include <string>
#include <unordered_set>

namespace {

// The debug menu on screen is the editor's (not the map server's).
bool g_ours = false;

void collectOpen(const DebugMenuItem* item, std::unordered_set<std::string>* open) {
    for (; item; item = item->nextSibling) {
        if (debugMenuIsGroup(item) && (item->flags & kDebugMenuItemOpen)) open->insert(debugMenuStateKey(item));
        collectOpen(item->firstChild, open);
    }
}

void restoreOpen(DebugMenuItem* item, const std::unordered_set<std::string>& open) {
    for (; item; item = item->nextSibling) {
        if (debugMenuIsGroup(item) && open.count(debugMenuStateKey(item))) item->flags |= kDebugMenuItemOpen;
        restoreOpen(item->firstChild, open);
    }
}

bool isOpen() {
    const DebugMenuState& s = debugMenuState();
    return g_ours && s.root != nullptr && s.closingTime == 0;
}

void openMenu(const TwMenuEntry& root) {
    DebugMenuState& s = debugMenuState();
    const bool reopening = isOpen();
    std::unordered_set<std::string> open;
    if (s.root) collectOpen(s.root, &open);
    const int selected = s.selected, firstVisible = s.firstVisible;
    debugMenuClose();
    s.root = texWordMenuItems(nullptr, root);
    restoreOpen(s.root, open);
    s.selected = selected;
    s.firstVisible = firstVisible;
    g_ours = true;
    debugMenuSetTexWordEditor(true);
    debugMenuOpen();
    // A rebuilt tree replaces the one on screen: no second opening slide.
    if (reopening) s.openingTime = 0;
}

void closeMenu() {
    if (!g_ours) return;
    debugMenuClose();
    debugMenuSetTexWordEditor(false);
    g_ours = false;
}

void drawMenu() {
    if (!g_ours) return;
    debugMenuDraw();
    // The editor's loop runs no graphics frame: the panel and bars go out now, under the texts
    // the loop sends after its own lines.
    frameBoxesFlush();
    // Its closing slide has ended: the tree is gone.
    if (!debugMenuState().root) closeMenu();
}

bool freeArea(int* left, int* bottom, int* width, int* height) {
    if (!isOpen()) return false;
    const DebugMenuRect& r = debugMenuRect();
    *left = r.freeX;
    *bottom = r.freeBottom;
    *width = r.freeWidth;
    *height = r.freeTop - r.freeBottom;
    return true;
}

}  // namespace

DebugMenuItem* texWordMenuItems(DebugMenuItem* parent, const TwMenuEntry& entry) {
    const char* command = entry.children.empty() && !entry.command.empty() ? entry.command.c_str() : nullptr;
    DebugMenuItem* item = debugmenu_ItemCreate(parent, entry.label.c_str(), command, 0);
    for (const TwMenuEntry& child : entry.children) texWordMenuItems(item, child);
    return item;
}

void texWordMenuInstall() {
    TwEditHooks h = twEditHooks();
    h.openMenu = &openMenu;
    h.menuIsOpen = &isOpen;
    h.menuDraw = &drawMenu;
    h.closeMenu = &closeMenu;
    h.menuFreeArea = &freeArea;
    twEditSetHooks(h);
}
