// The quit window, the tear-down back to the login screen and the way back to the character
// select.
#include "frontend/quit.h"

#include "core/standin.h"

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entrecv.h"
#include "entity/initclient.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "graphics/gfxframe.h"
#include "movement/player.h"
#include "protocol/authcipher.h"
#include "protocol/authclient.h"
#include "protocol/authlogin.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/dbclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/loginfields.h"
#include "protocol/mapservices.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uifx.h"
#include "widgets/uistdbutton.h"
#include "world/scene.h"

#include <string>

namespace {

QuitResetHooks g_hooks;

template <auto Member>
void run() {
    standin::call<Member>(g_hooks);
}

constexpr int kQueuedDialogClassGame = 1;

void toLogin(void*) { quitToLogin(); }
void toDesktop(void*) { winExit(0); }

// Whether the account server refused only because it still holds the login that just ended.
bool stillLoggedIn() {
    const AuthLink* link = authLink();
    return link->failType != kAuthFailNone && link->failReason == kAuthReasonAlreadyLoggedIn;
}

// The only server of the list, or the one the account last played on; -1 when neither.
int serverToJoin() {
    AuthLink* link = authLink();
    const int count = eaSize(&link->servers);
    if (count == 1) return 0;
    for (int i = 0; i < count; ++i)
        if (link->servers[i]->id == link->lastServerId) return i;
    return -1;
}

}  // namespace

void quitSetResetHooks(const QuitResetHooks& hooks) { g_hooks = hooks; }
const QuitResetHooks& quitResetHooks() { return g_hooks; }

// ---- The window

void quitChoose(int kind) {
    windowSetMode(kQuitWindow, kWdwShrinking);  // also sends the new state while in the game
    svcEntities().setQuitTarget(kind);
    commSendQuitGame(0);
}

int quitWindow() {
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kQuitWindow, &x, &y, &z, &width, &height, &scale, &colour, &back)) return 0;
    drawFrame(10, 3, x, y, z, width, height, scale, colour, (back & 0xFFFFFF00u) | kQuitFrameBackground,
              kFrameModeNormal);
    for (const QuitButton& b : kQuitButtons) {
        const int clicked = drawStdButton(x + width / 2, y + b.top * scale, z, kQuitButtonWidth * scale,
                                          kQuitButtonHeight * scale, b.colour, b.key, b.textScale * scale, 0);
        if (clicked != kStdButtonClicked) continue;
        quitChoose(b.kind);
        return b.kind == kQuitKindDesktop ? 0 : 1;
    }
    return 0;
}

// ---- The tear-down

void quitToLogin() {
    // 1-2: the player's logout, the windows, the map connection's waits.
    svcEntities().setQuitTarget(0);
    svcEntities().setLogoutTimer(0);
    windowCloseAll();
    commSetMapXferPending(false);
    // 3-5: the map's entities and the map-server link.
    entReceiveStateReset();
    VTR_CALL_HOOK(commMapServices(), arenaClearState);
    run<&QuitResetHooks::editorLeave>();
    commDisconnectMapserver();
    initClientResetMapState();
    // 6-9: the small text window, the account server, chat, the login screen.
    windowSetMode(kSmallTextWindow, kWdwClosed);
    run<&QuitResetHooks::smallTextWindowClear>();
    if (g_gameVars.auth[0]) {
        authSendLogout();
        authDisconnect();
    }
    run<&QuitResetHooks::chatReset>();
    loginScreenReset();
    // 10-11: queued game dialogs, the context menu, mail, the server's name tables.
    dialogClearQueue(kQueuedDialogClassGame);
    contextMenu_close();
    run<&QuitResetHooks::emailClear>();
    gameCall<&GameCmdServices::sgRegistrationReset>();
    cmdServerNamesClear();
    // 12-13: interface and world effects, the login scene.
    uiFx_ClearAll();
    uiFx_UpdateAll();
    if (VTR_HOOK_INSTALLED(gfxFrameSteps(), fxDeleteAll)) gfxFrameSteps().fxDeleteAll();  // the effects, through the frame
    sceneLoad(kLoginSceneFile);
    run<&QuitResetHooks::sceneChangedForSound>();
    run<&QuitResetHooks::soundStopAll>();
    // 14-15: a fresh input packet, no entities.
    commNewInputPacket();
    run<&QuitResetHooks::groupEditReset>();
    entClientFreeAll();
    playerSetEnt(nullptr);
    // 16: the game's speed and the per-game lists.
    g_serverTimeValues.timestepscale = 1.0f;
    run<&QuitResetHooks::auctionFieldsClear>();
    VTR_CALL_HOOK(commMapServices(), loadScreenReset);
    run<&QuitResetHooks::missionSearchClear>();
    dbState()->list.selectedSlot = 0;
    run<&QuitResetHooks::raidTablesClear>();
}

bool loginAgainAndJoin() {
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    const LoginFields* fields = loginFields();
    bool ok = false;
    if (!fields->accountName[0] || !password[0]) {
        loginOkDialog("AccountInfoRequired");
    } else {
        ok = authLogin(fields->accountName, password);
        for (int retry = 0; !ok && retry < kQuitReloginRetries && stillLoggedIn(); ++retry)
            ok = authLogin(fields->accountName, password);
        if (!ok) {
            const char* key = authFailMessageKey();
            loginOkDialog(key ? key : "AuthFail:Type0__Reason0");
        }
    }
    authWipe(password, sizeof password);
    loginSetState(ok ? kLoginAgreement : kLoginAccount);
    if (!ok) return false;
    const int index = serverToJoin();
    if (index < 0) return false;
    // The join closes the account link, which frees the list and the row with it.
    const std::string nameKey = authLink()->servers[index]->name;
    char error[kServerErrorSize];
    const int result = loginConnectShard(index, error, sizeof error);
    loginSetState(result);
    loginAfterConnect(result, index, error, sizeof error, nameKey.c_str());
    return result != kLoginAccount;
}

void quitToCharacterSelect() {
    loginSetKeepPasswordOnReset(true);
    quitToLogin();
    loginSetKeepPasswordOnReset(false);
    loginAgainAndJoin();
}

void dialogBadLocalCharacter() {
    dialogStd(DIALOG_TWO_BUTTONS, 0, 0, localizedPrintf("BadLocalCharacter"), "QuitToLogin", &toLogin,
              "QuitToDesktop", &toDesktop, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void quitLoginMessage(const char* text) {
    // The server's words read as plain text, never as markup.
    char plain[kServerErrorSize];
    initClientPlainText(text ? text : "", plain, sizeof plain);
    loginOkDialog(plain);
}

void quitResetForTests() { g_hooks = QuitResetHooks{}; }

// ---- Start-up

void quitInstall() {
    windowSetDrawFunction(kQuitWindow, &quitWindow);

    FrontendServices frontend = svcFrontend();
    frontend.quitToLogin = &quitToLogin;
    frontend.loginToCharacterList = &quitToCharacterSelect;
    frontend.quickLoginConnect = &loginAgainAndJoin;
    svcSetFrontend(frontend);

    MapLinkServices map{};
    map.quitToLogin = &quitToLogin;
    map.loginMessage = &quitLoginMessage;
    commSetMapServices(map);

    GameCmdServices game = commGameCmdServices();
    game.badLocalCharacter = &dialogBadLocalCharacter;
    commSetGameCmdServices(game);
}
