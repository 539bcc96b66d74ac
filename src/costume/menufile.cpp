// Menu text files: the item tables (one per keyword, each giving its kind as the default
// type), loading, look-up, context-menu building and option states.
#include "costume/menufile.h"
#include "core/standin.h"

#include <cstddef>
#include <string>

#include "app/cmdparse.h"
#include "app/input.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "costume/costumehooks.h"
#include "costume/costumekeys.h"
#include "entity/entclient.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Loads menu text files into one tree of items and answers for their options when a menu is shown.
// The parse tables fill g_MenuFiles, a name look-up picks a top-level menu from it, and the first
// popup turns that menu and its submenus into a context menu through the widget hooks. Each built
// menu is kept in its item, so later popups reuse it. The options carry their item as callback
// data, from which their state and command are read on demand, so the items have to stay loaded
// while a built menu is in use.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringList = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kItems = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

// Declared ahead because a menu's table lists all five tables, its own included, for its children.
extern const ParseTableRow ParseMenuItem[];
extern const ParseTableRow ParseOptionItem[];
extern const ParseTableRow ParseLockedOptionItem[];
extern const ParseTableRow ParseTitleItem[];
extern const ParseTableRow ParseDividerItem[];

// Every kind lands in one list, in file order; the other four rows share the first one's
// storage (every table has the record's layout).
#define MENU_ITEM_ROWS(T, field)                                                                 \
    {"Menu", kItems, offsetof(T, field), sizeof(MenuFileItem), ParseMenuItem, 0},                \
    {"Option", kItems | REDUNDANTNAME, offsetof(T, field), sizeof(MenuFileItem), ParseOptionItem, \
     0},                                                                                         \
    {"LockedOption", kItems | REDUNDANTNAME, offsetof(T, field), sizeof(MenuFileItem),           \
     ParseLockedOptionItem, 0},                                                                  \
    {"Title", kItems | REDUNDANTNAME, offsetof(T, field), sizeof(MenuFileItem), ParseTitleItem, \
     0},                                                                                         \
    {"Divider", kItems | REDUNDANTNAME, offsetof(T, field), sizeof(MenuFileItem),               \
     ParseDividerItem, 0}

// A "Type" given in a file replaces the default kind, so the stored type need not match the
// keyword.
#define MENU_ITEM_FIELDS(kind)                                                                   \
    {"Type", TOK_INT, offsetof(MenuFileItem, type), (kind), nullptr, 0},                         \
    {"Badge", kStringList, offsetof(MenuFileItem, badges), 0, nullptr, 0},                       \
    {"CostumeKey", kStringList, offsetof(MenuFileItem, costumeKeys), 0, nullptr, 0},             \
    {"RewardToken", kStringList, offsetof(MenuFileItem, rewardTokens), 0, nullptr, 0}

// The only kind with children: the item rows sit between its braces, so menus nest to any depth.
const ParseTableRow ParseMenuItem[] = {
    {"DisplayName", kString | STRUCTPARAM, offsetof(MenuFileItem, displayName), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    MENU_ITEM_FIELDS(kMenuItemMenu),
    {"Command", kString, offsetof(MenuFileItem, command), 0, nullptr, 0},
    MENU_ITEM_ROWS(MenuFileItem, children),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// An option ends with its line: name and command are positional, and a requirement has to stand on
// that same line.
const ParseTableRow ParseOptionItem[] = {
    {"DisplayName", kString | STRUCTPARAM, offsetof(MenuFileItem, displayName), 0, nullptr, 0},
    {"Command", kString | STRUCTPARAM, offsetof(MenuFileItem, command), 0, nullptr, 0},
    MENU_ITEM_FIELDS(kMenuItemOption),
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Braces instead of the line end leave room for requirement lists. The kind is still
// kMenuItemOption, so the lists and not the keyword decide whether the option is locked.
const ParseTableRow ParseLockedOptionItem[] = {
    {"DisplayName", kString | STRUCTPARAM, offsetof(MenuFileItem, displayName), 0, nullptr, 0},
    {"Command", kString | STRUCTPARAM, offsetof(MenuFileItem, command), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    MENU_ITEM_FIELDS(kMenuItemOption),
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseTitleItem[] = {
    {"DisplayName", kString | STRUCTPARAM, offsetof(MenuFileItem, displayName), 0, nullptr, 0},
    MENU_ITEM_FIELDS(kMenuItemTitle),
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow ParseDividerItem[] = {
    MENU_ITEM_FIELDS(kMenuItemDivider),
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// Read only by menuFiles_Load, so a change of language shows after the next load.
std::string g_language = "English";
MenuFileWidgetHooks g_widgets;

// Built menus hand their options the command text as the action's data.
int optionState(void* data) { return menuFiles_OptionState(static_cast<MenuFileItem*>(data)); }
// The data is the child item that menuFiles_BuildContextMenu passed to addOption; its command is
// read when the option is chosen.
void runOption(void* data) { menuFiles_RunOption(static_cast<MenuFileItem*>(data)->command); }

// Stops at the first entry that passes; an empty list gives false.
template <class Fn>
bool anyOf(const char* const* list, Fn&& test) {
    for (int i = 0; i < eaSize(&list); ++i)
        if (test(list[i])) return true;
    return false;
}

// Goes through submenus too, since each of them keeps a built menu of its own. The pointers are
// only dropped, nothing is destroyed.
void forgetContextMenus(MenuFileItem* const* items) {
    for (int i = 0; i < eaSize(&items); ++i) {
        items[i]->contextMenu = nullptr;
        forgetContextMenus(items[i]->children);
    }
}

}  // namespace

const ParseTableRow ParseMenuFileList[] = {
    MENU_ITEM_ROWS(MenuFileList, items),
    {},
};

MenuFileList g_MenuFiles;

void menuFiles_SetLanguage(const char* language) { g_language = language ? language : "English"; }

// Replaces the whole list instead of adding to it. With the language "English" the folder is
// "/texts/English/menus/".
bool menuFiles_Load() {
    menuFiles_Clear();
    const std::string folder = "/texts/" + g_language + "/menus/";
    return ParserLoadFiles(folder.c_str(), ".mnu", nullptr, 0, ParseMenuFileList, &g_MenuFiles,
                           nullptr, nullptr, nullptr);
}

void menuFiles_Clear() {
    // The built context menus belong to the widget layer.
    forgetContextMenus(g_MenuFiles.items);
    // Runs after the walk above, which still needs the items. Pointers from menuFiles_Find must
    // not be used past this point.
    StructClearAndZero(ParseMenuFileList, &g_MenuFiles, sizeof g_MenuFiles);
}

MenuFileItem* menuFiles_Find(const char* name) {
    if (!name) return nullptr;
    // Searches from the end so that a later menu replaces an earlier one of the same name: with
    // two of them at 0 and 3, the one at 3 is returned. Submenus are not searched.
    for (int i = eaSize(&g_MenuFiles.items) - 1; i >= 0; --i) {
        MenuFileItem* item = g_MenuFiles.items[i];
        if (item->type == kMenuItemMenu && item->displayName && nocase::equal(item->displayName, name))
            return item;
    }
    return nullptr;
}

ContextMenu* menuFiles_BuildContextMenu(MenuFileItem* menu) {
    if (!menu) return nullptr;
    // Covers two cases: a menu built before is returned as it is, and without a create hook the
    // stored pointer, null if nothing was built, is the answer.
    if (menu->contextMenu || !VTR_HOOK_INSTALLED(g_widgets, create)) return menu->contextMenu;
    ContextMenu* built = g_widgets.create();
    for (int i = 0; i < eaSize(&menu->children); ++i) {
        MenuFileItem* child = menu->children[i];
        switch (child->type) {
            case kMenuItemOption:
                if (VTR_HOOK_INSTALLED(g_widgets, addOption))
                    g_widgets.addOption(built, child->displayName, &optionState, &runOption, child);
                break;
            case kMenuItemDivider:
                VTR_CALL_HOOK(g_widgets, addDivider, built);
                break;
            case kMenuItemTitle:
                VTR_CALL_HOOK(g_widgets, addTitle, built, child->displayName);
                break;
            case kMenuItemMenu:
                // The submenu is built inside the call, so without an addSubmenu hook the
                // recursion does not happen. The child keeps its own built menu as well.
                if (VTR_HOOK_INSTALLED(g_widgets, addSubmenu))
                    g_widgets.addSubmenu(built, child->displayName, menuFiles_BuildContextMenu(child));
                break;
            // A type number from a file that matches no kind adds nothing to the menu.
            default:
                break;
        }
    }
    menu->contextMenu = built;
    return built;
}

bool menuFiles_Popup(const char* name, int x, int y) {
    MenuFileItem* menu = menuFiles_Find(name);
    if (!menu) return false;
    // The coordinates are replaced separately: (-1, 200) opens at the mouse's x and at y 200.
    if (x < 0 || y < 0) {
        int mx = 0, my = 0;
        inpMousePos(&mx, &my);
        if (x < 0) x = mx;
        if (y < 0) y = my;
    }
    ContextMenu* built = menuFiles_BuildContextMenu(menu);
    if (built && VTR_HOOK_INSTALLED(g_widgets, popup)) g_widgets.popup(built, x, y);
    // The result tells whether the name was found, even when no widget hook was there to show the
    // menu.
    return true;
}

// The three lists are alternatives, not conditions that must all hold: one owned badge, one
// unlocked key or one held token is enough. An option that names badge A and key B is enabled for
// a player with B alone. An option without requirements is enabled before the player is looked at.
int menuFiles_OptionState(const MenuFileItem* item) {
    if (!item) return kMenuOptionLocked;
    if (!eaSize(&item->badges) && !eaSize(&item->costumeKeys) && !eaSize(&item->rewardTokens))
        return kMenuOptionEnabled;
    const Entity* player = entPlayerPtr();
    const CostumeCharacterHooks& hooks = costumeCharacterHooks();
    // Without a player entity no badge or token counts; the costume key test does not use the
    // player and still runs.
    if (anyOf(item->badges, [&](const char* badge) {
            return player && VTR_CALL_HOOK(hooks, ownsBadge, player, badge);
        }))
        return kMenuOptionEnabled;
    if (anyOf(item->costumeKeys, [](const char* key) { return costume_HasUnlockedKey(key, 0); }))
        return kMenuOptionEnabled;
    if (anyOf(item->rewardTokens, [&](const char* token) {
            return player && VTR_CALL_HOOK(hooks, hasRewardToken, player, token);
        }))
        return kMenuOptionEnabled;
    return kMenuOptionLocked;
}

// The mouse position goes along with the command, as cmdParse takes one. An item without a command
// does nothing.
void menuFiles_RunOption(const char* command) {
    if (!command) return;
    int x = 0, y = 0;
    inpMousePos(&x, &y);
    cmdParse(command, x, y);
}

// Copies the hooks. Menus already built are kept as they are until menuFiles_Clear makes the items
// forget them.
void menuFilesSetWidgetHooks(const MenuFileWidgetHooks& hooks) { g_widgets = hooks; }
const MenuFileWidgetHooks& menuFilesWidgetHooks() { return g_widgets; }
