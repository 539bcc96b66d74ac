// The supergroup windows at start-up: their window draw functions, the list's game command,
// the map link's registration and roster calls and the kick command. (What they read of the
// character and the costume data, and what the economy windows read of the supergroup, is the
// program's wiring: program/sgwiring.cpp.)
#include "entity/entclient.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/supergroup.h"
#include "protocol/gamecmdservices.h"
#include "protocol/playercmds.h"
#include "social/sglist.h"
#include "social/sgraid.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "social/socialinstall.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"

void socialInstallSupergroups() {
    windowSetDrawFunction(kWdwSupergroup, &supergroupWindow);
    windowSetDrawFunction(kWdwSupergroupList, &sgListWindow);
    windowSetDrawFunction(kWdwRaidList, &sgRaidListWindow);
    windowSetDrawFunction(kWdwRaidWindow, &sgRaidScheduleWindow);
    windowSetDrawFunction(kWdwRaidTime, &sgRaidTimeWindow);
    sgListInstallHandlers();
    menuSetHandler(MENU_SUPER_REG, &sgRegistrationScreen);

    GameCmdServices game = commGameCmdServices();
    game.supergroupModeSwitch = &sgRegistrationOpen;  // the server's and "register"'s opening
    game.sgRegistrationReset = &sgRegistrationReset;
    game.sgRosterReset = &sgWindowResetList;
    commSetGameCmdServices(game);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.sgKickConfirm = &sgKickConfirm;
    commSetPlayerCmdServices(commands);

    EntScreenServices screens = entSvcScreens();
    screens.sgWindowResetList = &sgWindowResetList;
    entSvcSetScreens(screens);

}
