// Installs the game-command handlers of the server connections' own modules.
#include "protocol/gamecmds.h"

#include "protocol/chatclient.h"
#include "protocol/combatmsg.h"
#include "protocol/contactcmds.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/missionserver.h"
#include "protocol/offers.h"
#include "protocol/playercmds.h"
#include "protocol/playersettings.h"
#include "protocol/scenecmds.h"
#include "protocol/scriptui.h"
#include "protocol/servertext.h"
#include "protocol/socialcmds.h"
#include "protocol/uicmds.h"

// Each module registers its own handlers, so a new module takes effect only once its install
// function is called here. The chat client comes in through chatClientInit, not an install
// function of the usual name.
void gameCmdsInstall() {
    serverTextInstallHandlers();
    offersInstallHandlers();
    combatInstallHandlers();
    groupsInstallHandlers();
    scriptUiInstallHandlers();
    contactCmdsInstallHandlers();
    sceneCmdsInstallHandlers();
    playerSettingsInstallHandlers();
    economyCmdsInstallHandlers();
    socialCmdsInstallHandlers();
    missionServerInstallHandlers();
    chatClientInit();
    playerCmdsInstallHandlers();
    uiCmdsInstallHandlers();
}

void gameCmdsResetForTests() {
    serverTextResetForTests();
    offersResetForTests();
    groupsResetForTests();
    scriptUiClearAll();
    // The flag is lowered after the widgets are cleared, so it ends false whatever the clearing
    // does to it.
    scriptUiSetChanged(false);
    contactCmdsResetForTests();
    sceneCmdsResetForTests();
    economyCmdsResetForTests();
    socialCmdsResetForTests();
    chatClientResetForTests();
    // Both service tables are emptied last, so the resets above still run with the installed
    // services in place.
    commResetPlayerCmdServices();
    commResetGameCmdServices();
}
