// The editor's menu trees: named entries added by slash paths, shown one row per visible entry
// in an editor text list, indented by depth, with "+" and "-" on entries that have children.
#pragma once

#include <cstdint>
#include <string>

struct EditTextList;
struct EditListSlots;
struct Menu;
struct MenuEntry;

inline constexpr uint32_t kMenuRed = 0xff0000ffu;
inline constexpr uint32_t kMenuYellow = 0xffff00ffu;
inline constexpr uint32_t kMenuGreen = 0x00ff00ffu;

// The click information handed to an entry's callback.
struct MenuClick {
    int row = -1;    // slot numbering of the list
    int clickX = 0;  // within the list
};

using MenuCallback = void (*)(MenuEntry* entry, const MenuClick* click);
using MenuColourCallback = uint32_t (*)(MenuEntry* entry, void* rowContext);

struct MenuEntry {
    std::string name;
    Menu* menu = nullptr;
    int data = 0;
    MenuCallback callback = nullptr;
    bool isOpen = false;
    int depth = 0;
    uint32_t color = 0;
    MenuEntry* parent = nullptr;
    MenuEntry* firstChild = nullptr;
    MenuEntry* nextSibling = nullptr;
};

struct Menu {
    MenuEntry* root = nullptr;
    int indent = 1;
    EditTextList* list = nullptr;
    MenuColourCallback colorCallback = nullptr;
};

Menu* menuCreate(int x, int y, int width, int height, const char* title);
MenuEntry* menuAddItem(Menu* menu, const char* path, MenuCallback callback, int data);
void menuRemoveItem(const char* path, Menu* menu);
MenuEntry* menuFindByName(MenuEntry* entry, const char* name);
using MenuVisitFn = void (*)(MenuEntry* entry, void* context);
void menuVisit(MenuEntry* entry, bool onlyOpen, bool preOrder, void* context, MenuVisitFn fn);
void menuFree(Menu* menu);
// The list's row provider: fills the slots of rows first..last and answers the row total.
int menuGetRows(int first, int last, EditListSlots* slots, Menu* menu);
// Entries made and not yet freed (the pool's live count).
int menuEntriesLive();
