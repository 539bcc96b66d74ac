// Menu trees over the editor's text lists.
#include "devtools/tkmenu.h"
#include "core/standin.h"

#include "devtools/tklist.h"

#include <strings.h>

#include <vector>

namespace {

// Turns slash paths into a tree of named entries and lays out the open part of that tree as rows
// of a text list. Adding, removing and finding follow the first-child and next-sibling links.
// Drawing starts when the list calls its provider, which leads through menuGetRows and walkRows to
// rowOf. Clicks are handled in that same walk, so opening an entry changes the rows after it at
// once.
int g_live = 0;

// Sets the parent pointer but links nothing: the caller must hang the entry on a firstChild or
// nextSibling link, or freeEntry will not reach it.
MenuEntry* newEntry(Menu* menu, const std::string& name, int depth, MenuEntry* parent) {
    auto* e = new MenuEntry;
    e->name = name;
    e->menu = menu;
    e->depth = depth;
    e->parent = parent;
    ++g_live;
    return e;
}

void freeEntry(MenuEntry* e) {
    // Children first, iteratively along the sibling chain.
    MenuEntry* c = e->firstChild;
    while (c) {
        // The sibling link is read first because freeEntry(c) deletes c.
        MenuEntry* next = c->nextSibling;
        freeEntry(c);
        c = next;
    }
    delete e;
    --g_live;
}

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// Keeps empty parts, so "a//b" gives "a", "", "b". An empty or null path gives one empty part, so
// parts[0] exists for menuAddItem.
std::vector<std::string> splitPath(const char* path) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = path; p && *p; ++p) {
        if (*p == '/') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    parts.push_back(cur);
    return parts;
}

void provider(EditTextList*, int first, int last, EditListSlots* slots, int* rowCount, void* user) {
    *rowCount = menuGetRows(first, last, slots, static_cast<Menu*>(user));
}

bool showAll() { return VTR_CALL_HOOK(editToolkitHooks(), showAll); }

struct RowWalk {
    Menu* menu;
    int first, last;
    EditListSlots* slots;
    int counter = 0, total = 0;
    bool library = false;
};

void rowOf(MenuEntry* e, RowWalk& w) {
    ++w.total;
    // Rows outside first..last are still counted, which keeps the total right for the whole tree.
    if (w.counter < w.first || w.counter > w.last) {
        ++w.counter;
        return;
    }
    const int row = w.counter - w.first;
    EditTextList* list = w.menu->list;
    if (list && list->clickedRow == row) {
        // Toggled before the text is built and before walkRows tests isOpen, so the sign and the
        // children follow the click in this same pass.
        e->isOpen = !e->isOpen;
        MenuClick click{list->clickedRow, list->clickX};
        list->clickedRow = -1;
        if (e->callback) e->callback(e, &click);
    }
    // With indent 1 and depth 2 this is three spaces, and the last one becomes the sign: "
    // +name".
    std::string text(size_t(w.menu->indent * e->depth + 1), ' ');
    if (e->firstChild) text.back() = e->isOpen ? '-' : '+';
    text += e->name;
    uint32_t colour = w.menu->colorCallback ? w.menu->colorCallback(e, list) : 0;
    if (list && list->highlight && list->hoverRow == row) colour = kMenuRed;
    else if (colour == 0) colour = e->color ? e->color : (e->firstChild ? kMenuYellow : kMenuGreen);
    if (w.slots) w.slots->set(row, text, colour);
    ++w.counter;
}

// Pre-order over open entries, the entry's following siblings included, without recursion into
// the call stack for siblings.
void walkRows(MenuEntry* e, RowWalk& w) {
    for (; e; e = e->nextSibling) {
        // Skipping here passes over the entry's whole subtree too, and none of it is counted in
        // the total.
        if (w.library && !e->name.empty() && e->name[0] == '_' && !showAll()) continue;
        rowOf(e, w);
        if (e->isOpen && e->firstChild) walkRows(e->firstChild, w);
    }
}

}  // namespace

int menuEntriesLive() { return g_live; }

Menu* menuCreate(int x, int y, int width, int height, const char* title) {
    auto* m = new Menu;
    m->list = editListCreate(x, y, width, height);
    if (m->list) {
        m->list->provider = &provider;
        m->list->user = m;
    }
    m->root = newEntry(m, title ? title : "", 0, nullptr);
    return m;
}

MenuEntry* menuAddItem(Menu* menu, const char* path, MenuCallback callback, int data) {
    if (!menu || !menu->root || !path) return nullptr;
    const std::vector<std::string> parts = splitPath(path);
    MenuEntry* parent = menu->root;
    // The level is given an entry before the search, so tail is set whenever no name matches. On
    // an empty menu "File/Open" makes File at depth 1, then Open at depth 2.
    if (!parent->firstChild) parent->firstChild = newEntry(menu, parts[0], 1, parent);
    MenuEntry* level = parent->firstChild;
    for (size_t i = 0; i < parts.size(); ++i) {
        MenuEntry* found = nullptr;
        MenuEntry* tail = nullptr;
        for (MenuEntry* s = level; s; s = s->nextSibling) {
            tail = s;
            if (sameName(s->name, parts[i])) {
                found = s;
                break;
            }
        }
        if (!found) {
            found = newEntry(menu, parts[i], level->depth, level->parent);
            tail->nextSibling = found;
        }
        if (i + 1 == parts.size()) {
            // Adding an existing path again replaces its data and callback but keeps its children
            // and open state.
            found->data = data;
            found->callback = callback;
            return found;
        }
        if (!found->firstChild) found->firstChild = newEntry(menu, parts[i + 1], found->depth + 1, found);
        level = found->firstChild;
    }
    return nullptr;
}

void menuRemoveItem(const char* path, Menu* menu) {
    if (!menu || !menu->root || !path) return;
    MenuEntry* parent = menu->root;
    MenuEntry* found = nullptr;
    for (const std::string& part : splitPath(path)) {
        found = nullptr;
        for (MenuEntry* s = parent->firstChild; s; s = s->nextSibling)
            if (sameName(s->name, part)) {
                found = s;
                break;
            }
        if (!found) return;
        parent = found;
    }
    if (!found) return;
    MenuEntry* owner = found->parent;
    // Walking the address of the link lets a first child and a later sibling be unlinked alike.
    // This comes before freeEntry, which does not repair the chain.
    MenuEntry** link = &owner->firstChild;
    while (*link && *link != found) link = &(*link)->nextSibling;
    if (*link) *link = found->nextSibling;
    freeEntry(found);
}

// Searches the entry, its subtree, then its following siblings, whether open or closed; the first
// match wins.
MenuEntry* menuFindByName(MenuEntry* entry, const char* name) {
    for (MenuEntry* e = entry; e && name; e = e->nextSibling) {
        if (sameName(e->name, name)) return e;
        if (MenuEntry* below = menuFindByName(e->firstChild, name)) return below;
    }
    return nullptr;
}

void menuVisit(MenuEntry* entry, bool onlyOpen, bool preOrder, void* context, MenuVisitFn fn) {
    if (!entry || !fn) return;
    if (preOrder) fn(entry, context);
    if (entry->isOpen || !onlyOpen) menuVisit(entry->firstChild, onlyOpen, preOrder, context, fn);
    menuVisit(entry->nextSibling, onlyOpen, preOrder, context, fn);
    // Here fn runs after the children and the later siblings, so siblings A and B are visited B
    // first. The links have been read by then.
    if (!preOrder) fn(entry, context);
}

void menuFree(Menu* menu) {
    if (!menu) return;
    if (menu->root) freeEntry(menu->root);
    editListUnregister(menu->list);
    delete menu;
}

int menuGetRows(int first, int last, EditListSlots* slots, Menu* menu) {
    if (!menu || !menu->root) return 0;
    RowWalk w{menu, first, last, slots};
    w.library = menu->root->name == "Library";
    // The root is the first row; its children follow while it is open, as for any entry.
    walkRows(menu->root, w);
    return w.total;
}
