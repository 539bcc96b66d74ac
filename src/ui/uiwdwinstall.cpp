// Start-up installs of the window manager: what the lower subsystems ask of the windows.
#include <strings.h>

#include <cstring>
#include <string>

#include "app/cmdparse.h"
#include "app/pophelp.h"
#include "app/services.h"
#include "entity/entplayerfull.h"
#include "entity/initclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"

namespace {

// The command layer hands a path inside the player's folder; only its bare file name is used,
// and only inside the per-user settings folder.
bool layoutFileCall(bool (*fn)(const char*), const char* path) {
    // A null path goes to fn as null, because building or comparing the prefix needs a real
    // string.
    if (!path) return fn(nullptr);
    const std::string folder = std::string(cmdPlayerFolder()) + "/";
    // The slash is part of the prefix, so with folder "p" the path "p/a.txt" becomes "a.txt",
    // while "p2/a.txt" does not match. The name points into path, so path must outlive the call to
    // fn.
    const char* name = std::strncmp(path, folder.c_str(), folder.size()) == 0 ? path + folder.size() : path;
    return fn(name);
}

// These two wrappers give plain void functions that several service tables below share.
void windowShowName(const char* name) { windowShowByName(name); }
void windowCloseName(const char* name) { windowHideByName(name); }

}  // namespace

// Each block copies the current table, replaces only its own entries and stores the table back.
// Entries filled in elsewhere survive this way, and a change made to the copy has no effect until
// the setter at the end of its block runs.
void windowsInstall() {
    menuSetHandler(MENU_GAME, &windowsProcessAll);
    // The pop-up help's icon column and text are the contents of their two windows.
    windowSetDrawFunction(kWdwPopHelp, [] { return popHelpDrawIcons(), 0; });
    // The comma expression makes the function answer 0. windowsProcessAll abandons the rest of its
    // pass when a draw function answers anything else.
    windowSetDrawFunction(kWdwPopHelpText, [] { return popHelpDrawText(), 0; });

    UiStepSlots slots = uiStepSlots();
    slots.windowOpenOrOpening = &windowIsOpen;
    slots.windowCloseForSwitch = [](int window, bool sendState) {
        // Closing only starts the shrink; the frame pass animates it and sets the closed mode at
        // the end. The send follows the mode change so that it sees the new mode.
        windowSetMode(window, kWdwShrinking);
        if (sendState) windowSendState(window);
    };
    slots.windowsCloseOnReturn = &windowsCloseOnReturn;
    uiSetStepSlots(slots);

    UiServices ui = svcUi();
    ui.windowsResized = &windowsOnResize;
    ui.windowDragging = [] { return windowDragMode() != 0; };
    ui.windowInitAll = [] { windowInitAll(false); };
    // The game view is current but a front-end screen owns it.
    ui.gameMenuSuppressed = [] { return menuIsCurrent(MENU_GAME) && shellMenuActive(); };
    svcSetUi(ui);

    PopHelpServices help = popHelpServices();
    help.windowShow = &windowShowName;
    help.windowClose = &windowCloseName;
    // True only for a fully open window; one still growing or shrinking answers false.
    help.windowOpen = [](int id) { return windowGetMode(id) == kWdwOpen; };
    help.windowDims = [](int id, PopHelpWindowDims* out) {
        // The values go through a zeroed local, so out may be null when the caller only wants the
        // answer.
        PopHelpWindowDims d{};
        const bool shown = windowGetDims(id, &d.x, &d.y, &d.z, &d.width, &d.height, &d.scale, nullptr, nullptr) != 0;
        if (out) *out = d;
        return shown;
    };
    popHelpSetServices(help);

    EntPlayerFullServices full = entPlayerFullServices();
    full.windowReceive = &windowReceive;
    full.windowInitAll = [] { windowInitAll(false); };
    full.windowColours = [](Entity*) { windowReceiveColours(); };
    entPlayerFullSetServices(full);

    GameStartServices start = gameStartServices();
    start.windowClose = &windowCloseName;
    start.popHelpResetCurrent = &popHelpResetCurrent;
    start.windowDrawOrderPrepare = [] { windowsPrepareDrawOrder(); };
    gameStartSetServices(start);

    MapLinkServices map = commMapServices();
    map.windowCloseAll = &windowCloseAll;
    commSetMapServices(map);

    GameCmdServices game = commGameCmdServices();
    game.windowOpen = [](int window) { windowSetMode(window, kWdwGrowing); };
    // Custom windows take the ids after the built-in ones, so this is also the bound for looping
    // over all ids in use.
    game.windowStateCount = [] { return kWdwBuiltinCount + windowCustomCount(); };
    // An id without a state reads as colour 0.
    game.windowColour = [](int window) { return windowState(window) ? windowState(window)->base.colour : 0u; };
    game.windowSetColour = &windowSetColor;
    game.windowSendFields = [](Packet* packet, int window) {
        // Nothing is written to the packet when the id has no state.
        if (const WindowState* w = windowState(window)) wdwbase_SendFields(packet, w, window);
    };
    game.windowMode = &windowGetMode;
    game.windowStartShrinking = [](int window) { windowSetMode(window, kWdwShrinking); };
    game.windowSend = &windowSendState;
    game.windowSetMode = &windowSetMode;
    game.contactCostumeWindowShrink = [](bool sendState) {
        constexpr int kCostumeWindow = 34;
        windowSetMode(kCostumeWindow, kWdwShrinking);
        if (sendState) windowSendState(kCostumeWindow);
    };
    commSetGameCmdServices(game);

    PlayerCmdServices player = commPlayerCmdServices();
    player.windowShowByName = &windowShowName;
    player.windowCloseByName = &windowCloseName;
    player.windowToggleByName = [](const char* name) { windowToggleByName(name); };
    player.windowSetScale = [](const char* name, float scale) { windowScaleByName(name, scale); };
    player.screenWidth = [] {
        int width = 0;
        windowScreenSize(&width, nullptr);
        return width;
    };
    player.windowShowDebug = [](const char* name) { windowOpenByName(name); };
    player.windowListNames = &windowListNames;
    player.windowResetDefaults = &windowResetDefaults;
    player.windowSetAllColors = &windowSetAllColors;
    // "uiinventory_show": a button on the tray window toggling the named window.
    player.windowAddChildButton = [](const char* window, const char* button) {
        int id = windowIdByName(window);
        int count = 0;
        const WindowNameEntry* second = windowNameTable2(&count);
        // Tried only when the first lookup gave a negative id. A null window name skips the loop,
        // which keeps strcasecmp off a null pointer, and the first match ends it because id is
        // then no longer negative.
        for (int i = 0; id < 0 && window && i < count; ++i)
            if (strcasecmp(second[i].name, window) == 0) id = second[i].id;
        // Neither id 0 nor a name that was not found gets a button.
        if (id > 0) windowAddChildButton(windowState(kWdwTray), id, button, "");
    };
    // The window name is ignored; the button's own name picks what to remove from the tray.
    player.windowRemoveChildButton = [](const char*, const char* button) {
        windowRemoveChildButton(windowState(kWdwTray), button);
    };
    player.windowsLoad = [](const char* path) { return layoutFileCall(&windowsLoad, path); };
    player.windowsSave = [](const char* path) { return layoutFileCall(&windowsSave, path); };
    commSetPlayerCmdServices(player);
}
