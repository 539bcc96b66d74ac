// Installs the game-command handlers of the server connections' own modules.
#include "protocol/gamecmds.h"

#include "protocol/combatmsg.h"
#include "protocol/contactcmds.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/offers.h"
#include "protocol/playersettings.h"
#include "protocol/scenecmds.h"
#include "protocol/scriptui.h"
#include "protocol/servertext.h"
#include "protocol/socialcmds.h"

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
}

void gameCmdsResetForTests() {
    serverTextResetForTests();
    offersResetForTests();
    groupsResetForTests();
    scriptUiClearAll();
    scriptUiSetChanged(false);
    contactCmdsResetForTests();
    sceneCmdsResetForTests();
    economyCmdsResetForTests();
    socialCmdsResetForTests();
    commResetGameCmdServices();
}
