// The supergroup windows at start-up: their window draw functions, the list's game command,
// the map link's registration and roster calls, the kick command and the supergroup values the
// economy windows read.
#include <cstring>

#include "core/earray.h"
#include "core/nocase.h"
#include "character/rewardtoken.h"
#include "economy/econhooks.h"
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
#include "ui/uiwindows.h"

namespace {

const Supergroup* ownSupergroup() {
    const Entity* me = entPlayerPtr();
    return me ? me->supergroup : nullptr;
}

int tokenCount(const char* name) {
    const Supergroup* sg = ownSupergroup();
    if (!sg || !name) return 0;
    for (int i = 0; i < eaSize(&sg->tokens); ++i)
        if (sg->tokens[i] && sg->tokens[i]->reward && nocase::equal(sg->tokens[i]->reward, name))
            return sg->tokens[i]->val;
    return 0;
}

}  // namespace

void socialInstallSupergroups() {
    windowSetDrawFunction(kWdwSupergroup, &supergroupWindow);
    windowSetDrawFunction(kWdwSupergroupList, &sgListWindow);
    windowSetDrawFunction(kWdwRaidList, &sgRaidListWindow);
    windowSetDrawFunction(kWdwRaidWindow, &sgRaidScheduleWindow);
    sgListInstallHandlers();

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

    EconomyHooks economy = economyHooks();
    economy.supergroupTokenCount = &tokenCount;
    economy.supergroupPrestige = [] {
        const Supergroup* sg = ownSupergroup();
        return sg ? sg->prestige : 0;
    };
    economy.supergroupPermission = [](const char* name) {
        return sgroup_HasPermissionByName(entPlayerPtr(), name);
    };
    economySetHooks(economy);
}
