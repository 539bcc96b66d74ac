// Start-up wiring of menu files (costumes, below the interface) to the widgets' context menus:
// the built menus and the "popmenu" and "quickchat" commands that open them.
#include "app/subsystems.h"
#include "app/window.h"
#include "costume/menufile.h"
#include "protocol/playercmds.h"
#include "widgets/uicontextmenu.h"

namespace {

// A named menu at the mouse, or centred on the screen for the quick-chat menu.
void openNamedMenu(const char* name, bool centred) {
    if (!centred) {
        menuFiles_Popup(name, -1, -1);
        return;
    }
    ContextMenu* menu = menuFiles_BuildContextMenu(menuFiles_Find(name));
    if (!menu) return;
    int w = 0, h = 0;
    windowGetSize(&w, &h);
    contextMenu_setAlign(nullptr, menu, float(w) / 2, float(h) / 2, 4, 4);
}

void menuWiringInstall() {
    MenuFileWidgetHooks files;
    files.create = [] { return contextMenu_Create(nullptr); };
    files.addOption = [](ContextMenu* menu, const char* text, int (*state)(void*), void (*action)(void*), void* data) {
        contextMenu_addCode(menu, state, data, action, data, text, nullptr);
    };
    files.addDivider = &contextMenu_addDivider;
    files.addTitle = &contextMenu_addTitle;
    files.addSubmenu = [](ContextMenu* menu, const char* text, ContextMenu* submenu) {
        contextMenu_addCode(menu, nullptr, nullptr, nullptr, nullptr, text, submenu);
    };
    files.popup = [](ContextMenu* menu, int x, int y) { contextMenu_display(nullptr, menu, float(x), float(y)); };
    menuFilesSetWidgetHooks(files);

    PlayerCmdServices player = commPlayerCmdServices();
    player.contextMenuOpen = &openNamedMenu;
    commSetPlayerCmdServices(player);
}

}  // namespace

extern "C" const bool vtrSubsystemMenuWiring = (appRegisterSubsystem("menu files wiring", 19, &menuWiringInstall), true);
