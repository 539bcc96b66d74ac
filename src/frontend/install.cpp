// The front end's start-up install: the login screen as shell menu 0 with its later steps, the
// ways back to it that the entity code and the interface take, and what the character-server
// link and the skins need of the front end.
#include "app/cmddebug.h"
#include "app/subsystems.h"
#include "character/charlinks.h"
#include "core/language/msgformat.h"
#include "entity/entlooksvc.h"
#include "entity/initclient.h"
#include "graphics/gfxsettings.h"
#include "frontend/agreement.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "frontend/optionrows.h"
#include "frontend/optionswindow.h"
#include "frontend/quit.h"
#include "frontend/serverlist.h"
#include "frontend/slotcache.h"
#include "frontend/useroptions.h"
#include "frontend/webbrowser.h"
#include "protocol/dbclient.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "frontend/servertransfer.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"

// Connects the login screen, character select and server list to the rest of the program by
// filling tables of function pointers. At start-up frontendInstall makes loginUpdate the handler
// of MENU_LOGIN, stores this function's table for loginUpdate to call through, and then fills the
// tables of the game start, interface, links, developer commands and graphics settings. Most
// tables are read, changed in a few fields and written back, so entries set by others survive.
// Here too the copy begins with loginStepHooks(), which leaves drawArrowTab and drawSelectionTab
// as they were.
LoginStepHooks frontendStepHooks() {
    LoginStepHooks steps = loginStepHooks();
    steps.agreementScreen = &agreementScreen;
    steps.serverList = &serverListScreen;
    steps.ndaStep = &ndaStep;
    steps.queueText = &loginQueueText;
    steps.charSelectFrame = &charSelectFrame;
    steps.charSelect = &charSelect;
    steps.visitorTransfer = &loginVisitorTransfer;
    steps.visitorTransferPending = &loginVisitorTransferPending;
    steps.webBrowserClose = &webBrowserShutdown;
    steps.webOpenUrl = &webOpenUrl;
    return steps;
}

namespace {

// Shared by the game start, the entity look and the player commands, so a skin change from any of
// them makes the same two calls in the same order.
void applySkin(int skin) {
    uiSetSkin(skin);
    setUISkin(0);
}

void frontendInstall() {
    menuSetHandler(MENU_LOGIN, &loginUpdate);

    loginSetStepHooks(frontendStepHooks());

    GameStartServices start = gameStartServices();
    start.loginScreen = &loginScreenReset;
    // The chosen character's side is the interface's skin from the game's start on.
    start.applyLoginStyle = &applySkin;
    gameStartSetServices(start);

    UiFrontendHooks ui = uiFrontendHooks();
    ui.loginState = &loginState;
    ui.charSelectLaunched = &charSelectLaunched;
    ui.clearLoginResetDone = &charSelectClearKeepPlayer;
    ui.clearLaunchFlag = &charSelectClearLaunched;
    ui.charSelectPagePos = &charSelectPagePos;
    // Only the state changes here; the character select itself is drawn by a later loginUpdate.
    ui.showCharacterList = [] { loginSetState(kLoginCharacterSelect); };
    uiSetFrontendHooks(ui);

    DbClientHooks db = dbHooks();
    db.listArrived = &charSelectListArrived;
    db.slotCacheLoad = &playerSlotFileLoad;
    // The lambda drops loginDbError's int result, which says whether it acted, because the hook is
    // used as a plain notification.
    db.errorDialog = [](const char* text) { loginDbError(text); };
    db.transferDestination = &serverTransferAddDestination;
    db.transferDestinationsEnd = &serverTransferListEnd;
    dbSetHooks(&db);

    // Unlike the tables around it, this one starts zeroed instead of from the current services, so
    // its other fields are handed over empty.
    MapLinkServices map{};
    map.gameEntered = &charSelectGameEntered;
    commSetMapServices(map);

    DevCmdServices dev = devCmdServices();
    dev.loginReset = &loginReset;
    dev.clearAgreementSignatures = &agreementClear;
    devCmdSetServices(dev);

    EntLookUiServices look = entLookUi();
    look.setUISkin = &applySkin;
    entLookSetUi(look);

    GfxSettingsHooks presets = gfxSettingsHooks();
    presets.ambientPreset = &optionsAmbientPreset;
    presets.shadowPreset = &optionsShadowPreset;
    gfxSettingsSetHooks(presets);

    quitInstall();
    optionsInstall();
    optionsWindowInstall();
    webBrowserInstall();

    PlayerCmdServices player = commPlayerCmdServices();
    player.uiSkin = &uiSkin;
    player.setUISkin = &applySkin;
    player.serverNameShown = [] { return localizedPrintf(loginCurrentServerName()); };
    commSetPlayerCmdServices(player);
}

}  // namespace

// The initialiser runs during static initialisation and registers the installer before main code
// needs it. The comma operator makes the value true whatever the registration returns.
extern "C" const bool vtrSubsystemFrontend = (appRegisterSubsystem("frontend", 21, &frontendInstall), true);
