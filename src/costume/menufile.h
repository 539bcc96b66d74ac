// Menu text files: nested pop-up menus of console commands (".mnu" files under
// "/texts/<language>/menus/"), turned into context menus of the widget layer on first use.
// Options may be locked until the player owns a badge, has a costume key or holds a token.
#pragma once

#include "file/parsetable.h"

inline constexpr int kMenuItemOption = 0;
inline constexpr int kMenuItemDivider = 1;
inline constexpr int kMenuItemTitle = 2;
inline constexpr int kMenuItemMenu = 3;

inline constexpr int kMenuOptionLocked = 1;
inline constexpr int kMenuOptionEnabled = 3;

struct ContextMenu;

struct MenuFileItem {
    int type;
    const char* displayName;
    const char* command;
    const char** badges;
    const char** costumeKeys;
    const char** rewardTokens;
    MenuFileItem** children;
    ContextMenu* contextMenu;  // built once, on first use
};

struct MenuFileList {
    MenuFileItem** items;
};

extern const ParseTableRow ParseMenuFileList[];
extern MenuFileList g_MenuFiles;

// The current language's folder name, "English" at first.
void menuFiles_SetLanguage(const char* language);
bool menuFiles_Load();
void menuFiles_Clear();
// The last top-level menu of that name (any case); null when none.
MenuFileItem* menuFiles_Find(const char* name);
ContextMenu* menuFiles_BuildContextMenu(MenuFileItem* menu);
// Shows the named menu at (x, y), at the last mouse position for a negative coordinate. False
// when no menu has that name.
bool menuFiles_Popup(const char* name, int x, int y);
int menuFiles_OptionState(const MenuFileItem* item);
void menuFiles_RunOption(const char* command);

// The widget layer's context menus (installed by the widgets subsystem). Every member left null
// does nothing; without create no context menu is built.
struct MenuFileWidgetHooks {
    ContextMenu* (*create)() = nullptr;
    void (*addOption)(ContextMenu* menu, const char* text, int (*state)(void* data),
                      void (*action)(void* data), void* data) = nullptr;
    void (*addDivider)(ContextMenu* menu) = nullptr;
    void (*addTitle)(ContextMenu* menu, const char* text) = nullptr;
    void (*addSubmenu)(ContextMenu* menu, const char* text, ContextMenu* submenu) = nullptr;
    void (*popup)(ContextMenu* menu, int x, int y) = nullptr;
};
void menuFilesSetWidgetHooks(const MenuFileWidgetHooks& hooks);
const MenuFileWidgetHooks& menuFilesWidgetHooks();
