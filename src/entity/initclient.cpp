// Entering the game: the character server's choose and create, the hand-off to the map server,
// the acknowledgement of the first full update, the local player entity, per-map resets and the
// reconnect after a map move.
#include "entity/initclient.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/demo.h"
#include "app/mainloop.h"
#include "app/serverdebug.h"
#include "app/services.h"
#include "app/startup.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "net/packet.h"
#include "net/sock.h"
#include "protocol/clientcomm.h"
#include "protocol/dbclient.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/scriptui.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"

// Carries the player from the character list or the creator into play, keeping the progress in one
// shared state, g. A successful choice on the character server yields a map address, which is
// copied to the map link before commReconnectMapserver is called. Once the first full update is
// noted, the acknowledgement goes out, and only then can clientStartGame switch to in-game mode.
// After a map move, per-map state is reset and the link is connected again. Calls into the
// interface go through g_svc, and initClientInstall hands these functions to the map link and the
// shell.
const CreationChoice kCreationChoiceTable[kCreationChoices] = {
    {0, 6}, {0, 0}, {1, 0}, {1, 1}, {1, 2}, {0, 2},
};

namespace {

constexpr const char* kEmptyName = "empty";
constexpr const char* kOverloadKey = "MapFailedOverloadProtection";
constexpr const char* kDuplicateKey = "DuplicateName";
constexpr const char* kInvalidKey = "InvalidName";
constexpr const char* kNoMapserverKey = "NoMapserverConn";
constexpr int kDialogTextSize = 2048;

GameStartState g;
GameStartServices g_svc;
int g_creatingSlot = -1;  // the entry the creator fills: it was empty when the list came

// Null for a negative or past-the-end index, so callers must test the result; an empty list has no
// valid slot.
DbSlot* slotAt(int slot) {
    DbCharacterList& list = dbState()->list;
    return slot >= 0 && slot < eaSize(&list.slots) ? list.slots[slot] : nullptr;
}

DbSlot* selectedSlot() { return slotAt(dbState()->list.selectedSlot); }

bool isEmptyName(const char* name) { return name && nocase::equal(name, kEmptyName); }

void copyField(char* out, size_t size, const char* text) { utf8CopyWhole(out, size, text ? text : ""); }

void dialog(const char* text) {
    if (VTR_HOOK_INSTALLED(g_svc, dialog)) g_svc.dialog(text);
    else consolePrintf("%s\n", text);
}

void dialogKey(const char* key) { dialog(localizedPrintf(key)); }

// The server's own words: shown as text, never as markup.
void dialogPlain(const char* text) {
    char plain[kDialogTextSize];
    initClientPlainText(text, plain, sizeof plain);
    dialog(plain);
}

void loginScreen() {
    VTR_CALL_HOOK(g_svc, loginScreen);
}

void resetScene() {
    VTR_CALL_HOOK(g_svc, resetScene);
}

void markSelectedEmpty() {
    if (DbSlot* s = selectedSlot()) copyField(s->name, sizeof s->name, kDbEmptySlotName);
}

bool equalsLocalized(const std::string& text, const char* key) { return text == localizedPrintf(key); }

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// The character server sent the client to a map server: the map link connects there.
void takeMapAddress() {
    const DbMapAddress& from = dbState()->mapAddress;
    MapServerAddress* to = commMapServerAddress();
    to->ip = from.ip;
    to->port = from.port;
    to->cookie = from.cookie;
}

// With alt set, the list entry is neither checked nor used for the login style, and value goes out
// as the choice itself. Otherwise the selected slot is sent, with value beside it.
bool choose(int value, bool alt) {
    if (!alt) {
        const int slot = dbState()->list.selectedSlot;
        if (initClientEntryIncomplete(slot)) return false;
        const DbSlot* s = slotAt(slot);
        const int style = s ? initClientLoginStyle(s->side, s->startArea) : kLoginStyleHero;
        // The skin is applied only when the style changes, so choosing another character of the
        // same style leaves it alone.
        if (style != g.loginStyle) {
            g.loginStyle = style;
            VTR_CALL_HOOK(g_svc, applyLoginStyle, style);
        }
    }
    if (VTR_HOOK_INSTALLED(g_svc, windowClose)) {
        g_svc.windowClose("pophelptext");
        g_svc.windowClose("pophelp");
    }
    VTR_CALL_HOOK(g_svc, popHelpResetCurrent);
    bool ok;
    if (alt) {
        ok = dbChoosePlayerAlt(uint32_t(value), initClientWaitSeconds());
    } else {
        // The address is nonzero only when the local map server flag is set and a server name is
        // present.
        const uint32_t local = g_localMapServer && g_gameVars.server[0] ? ipFromString(g_gameVars.server) : 0;
        ok = dbChoosePlayer(dbState()->list.selectedSlot, local, value, initClientWaitSeconds());
    }
    // A failed choice leaves the map link's previous address untouched.
    if (ok) takeMapAddress();
    return ok;
}

}  // namespace

const GameStartState* gameStartState() { return &g; }
void gameStartSetServices(const GameStartServices& table) { g_svc = table; }
const GameStartServices& gameStartServices() { return g_svc; }

// ---- Character server

int initClientLoginStyle(int playerType, int roreduzaroProgress) {
    // Progress 1 or 2 outranks the player type: type 1 with progress 2 gives the Roreduzaro style,
    // type 1 with progress 0 the villain style.
    if (roreduzaroProgress == 1 || roreduzaroProgress == 2) return kLoginStyleRoreduzaro;
    return playerType ? kLoginStyleVillain : kLoginStyleHero;
}

bool initClientEntryIncomplete(int slot) {
    const DbSlot* s = slotAt(slot);
    if (!s) return true;
    // The slot being created must pass here, because initClientConnectMap fills in its name but
    // not its class or origin name, and the test below could refuse it.
    if (isEmptyName(s->name) || slot == g_creatingSlot) return false;
    return !s->name[0] || !s->className[0] || !s->originName[0];
}

void initClientPlainText(const char* text, char* out, int size) {
    if (size <= 0) return;
    int n = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char* entity = *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '&' ? "&amp;" : nullptr;
        const int len = entity ? int(std::strlen(entity)) : 1;
        // An encoded character is written whole or not at all, with room kept for the terminator.
        // With size 6, "ab<" gives "ab", since 2 + 4 reaches 6; size 7 holds it all.
        if (n + len >= size) break;
        if (entity) std::memcpy(out + n, entity, size_t(len));
        else out[n] = *p;
        n += len;
    }
    out[n] = 0;
}

double initClientWaitSeconds() { return g_controlState.settings.notimeout ? 0.0 : kInitClientWaitSeconds; }

int initClientCreationFailure(const char* raw) {
    const std::string text = raw ? raw : "";
    if (equalsLocalized(text, kOverloadKey)) return kCreationFailOverload;
    // The server may send the bare key, perhaps with more text after it, or the localized
    // sentence, so both forms are tested. An invalid name counts as a duplicate one.
    if (startsWith(text, kDuplicateKey) || startsWith(text, kInvalidKey) || equalsLocalized(text, kDuplicateKey) ||
        equalsLocalized(text, kInvalidKey))
        return kCreationFailDuplicateName;
    return kCreationFailOther;
}

bool initClientChoosePlayer(int value) { return choose(value, false); }
bool initClientChoosePlayerAlt() { return choose(g.creationChoice, true); }

static void creationFailed(bool nameRefused) {
    VTR_CALL_HOOK(g_svc, creationFailed, nameRefused);
}

// Without a pending new character this only applies the costume and succeeds. Otherwise it sends
// the creation choice, chooses the new slot, connects to the map server and requests the scene.
// The pending flag survives each failure, so another attempt takes the creation path again.
bool initClientConnectMap() {
    Entity* e = entPlayerPtr();
    if (!g.newCharacterPending) {
        if (e && VTR_HOOK_INSTALLED(entSvcCostume(), apply)) entSvcCostume().apply(e);
        return true;
    }
    if (!dbSendStartChoice(g.creationChoice, initClientWaitSeconds())) {
        setGameState(kGameStateCreator);
        dialogKey(kOverloadKey);
        creationFailed(false);
        return false;
    }
    VTR_CALL_HOOK(g_svc, loadScreenReset);
    DbSlot* entry = selectedSlot();
    // The entry is filled before the choice because choose() reads side and startArea from it to
    // pick the login style.
    if (entry && e) {
        copyField(entry->name, sizeof entry->name, e->name);
        if (e->pl) {
            entry->side = e->pl->playerType;
            entry->alignment = e->pl->playerSubtype;
            entry->startArea = e->pl->roreduzaroProgress;
        }
    }
    // Set only around the choice, so that the exemption from the completeness test does not
    // outlast it.
    g_creatingSlot = dbState()->list.selectedSlot;
    const bool chosen = initClientChoosePlayer(g.creationChoice);
    g_creatingSlot = -1;
    if (!chosen) {
        const std::string text = dbLostConnMessage();
        // Undoes the name copied in above, so the list shows the slot as empty again.
        markSelectedEmpty();
        const int failure = initClientCreationFailure(text.c_str());
        switch (failure) {
        case kCreationFailOverload:
            setGameState(kGameStateCreator);
            dialogPlain(text.c_str());
            break;
        case kCreationFailDuplicateName:
            setGameState(kGameStateCreator);
            dialogKey(kDuplicateKey);
            break;
        default:
            dialogPlain(text.c_str());
            loginScreen();
            break;
        }
        creationFailed(failure == kCreationFailDuplicateName);
        return false;
    }
    // The map link reads this through its newCharacterPending hook to decide whether the
    // connection carries the character. It is raised just for this connect and lowered afterwards
    // even if the sending hook never ran.
    g.sendNewCharacter = true;
    const bool up = commReconnectMapserver();
    g.sendNewCharacter = false;
    if (up && commIsConnected()) {
        dbDisconnect();
        resetScene();
        VTR_CALL_HOOK(g_svc, clearToBlack);
        // If the scene request fails, the character stays pending although the function still
        // reports success.
        if (commRequestScene(0)) g.newCharacterPending = false;
        // Connected: the shell may enter the game menu.
        return true;
    }
    markSelectedEmpty();
    dialogKey(kNoMapserverKey);
    loginScreen();
    creationFailed(false);
    return false;
}

// ---- The local player entity and the creator's choices

void initPlayerEntity() {
    // An existing player entity is reused; a new one is given its kind and player data before it
    // becomes the own player.
    Entity* e = entPlayerPtr();
    if (!e) {
        e = entCreate();
        if (!e) return;
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        entSetOwnPlayer(e);
    }
    if (!e->pl) entInitPlayerVars(kEntKindPlayer, e);
    if (e->pl) {
        // The style chosen at login decides both fields: Roreduzaro gives type 0 with progress 1,
        // villain type 1 with progress 0.
        e->pl->playerType = g.loginStyle == kLoginStyleVillain ? 1 : 0;
        e->pl->roreduzaroProgress = g.loginStyle == kLoginStyleRoreduzaro ? 1 : 0;
    }
    VTR_CALL_HOOK(g_svc, costumePartCacheClear);
    VTR_CALL_HOOK(g_svc, setDefaultCostume, e);
    g.newCharacterPending = true;
    VTR_CALL_HOOK(g_svc, windowDrawOrderPrepare);
}

void initClientSetNewCharacterPending() { g.newCharacterPending = true; }

void initClientSetCreationType(int choice) {
    if (choice < 0 || choice >= kCreationChoices) return;
    // The choice is stored even without a player entity, since the character server is sent it
    // later. Choice 4, for example, gives type 1 and progress 2.
    g.creationChoice = choice;
    Entity* e = entPlayerPtr();
    if (!e || !e->pl) return;
    e->pl->playerType = kCreationChoiceTable[choice].playerType;
    e->pl->roreduzaroProgress = kCreationChoiceTable[choice].roreduzaroProgress;
}

// ---- Map server

void initClientNoteCharacterReceived() { g.characterReceived = true; }

void initClientSendReceivedCharacter() {
    // Works once per noted update: the flag is consumed here, so repeated calls send nothing more.
    if (!g.characterReceived) return;
    pktSendBitsPack(commInputPacket(), 1, CLIENTINP_RECEIVED_CHARACTER);
    g.receivedAcknowledged = true;
    g.characterReceived = false;
}

void clientStartGame() {
    if (!g.receivedAcknowledged) return;
    // Takes off at most kLoadingDepthStartGame and never drives the depth below zero: depth 5
    // drops to 3, depth 1 to 0, and a negative depth is left as it is.
    commAddLoadingDepth(-std::min(kLoadingDepthStartGame, std::max(commLoadingDepth(), 0)));
    // Both flags are cleared so that the next start needs a new full update and its
    // acknowledgement.
    g.receivedAcknowledged = false;
    g.characterReceived = false;
    commSetGameMode(kConnectionInGame);
    g.gameStarted = true;
    VTR_CALL_HOOK(g_svc, optionsKnown);
    loadEndPrintf("done");
    consolePrintf("starting game\n");
}

void initClientResetMapState() {
    VTR_CALL_HOOK(g_svc, hudResetMap);
    // The zone scripts' panels and the karma statistics belong to the map left behind.
    scriptUiClearAll();
    beaconDebugLinesClear();
    VTR_CALL_HOOK(g_svc, nameCacheClear);
    VTR_CALL_HOOK(g_svc, dialogsClear);
    VTR_CALL_HOOK(g_svc, zoClearCache);
    VTR_CALL_HOOK(g_svc, debugPointsClear);
}

// The old map's state is dropped and a new input packet begun before reconnecting. True means the
// link is up and the scene request succeeded.
bool commCheckMapserverLink() {
    demoStop();
    VTR_CALL_HOOK(g_svc, clearZoneLoadedIfNoZone);
    initClientResetMapState();
    commNewInputPacket();
    if (!commReconnectMapserver()) {
        dialogKey(kNoMapserverKey);
        loginScreen();
        return false;
    }
    resetScene();
    // A refused scene request returns here without a dialog or the login screen; a lost link goes
    // on to both below.
    if (commIsConnected() && !commRequestScene(0)) return false;
    VTR_CALL_HOOK(g_svc, clearMapMoveValues);
    if (commIsConnected()) return true;
    dialogKey(kNoMapserverKey);
    loginScreen();
    return false;
}

// ---- Start-up and tests

void initClientInstall() {
    MapLinkServices map{};
    map.newCharacterPending = [] { return g.sendNewCharacter; };
    map.sendNewCharacter = [](Packet* packet) {
        VTR_CALL_HOOK(g_svc, sendNewCharacter, packet, entPlayerPtr());
        g.sendNewCharacter = false;
    };
    map.gameStarted = [] { return g.gameStarted; };
    map.setSceneReceived = [](bool received) { g.sceneReceived = received; };
    // The own player's quit target; -1 without a player entity.
    map.playerQuitTarget = [] {
        // Gives -1 without an entity, 0 for an entity without player data, and otherwise its
        // logoutMode.
        const Entity* e = entOwnPlayer();
        return e && e->pl ? int(e->pl->logoutMode) : e ? 0 : -1;
    };
    map.playerName = []() -> const char* {
        const Entity* e = entPlayerPtr();
        return e ? e->name : nullptr;
    };
    commSetMapServices(map);

    // Starts from a copy of the current table, so members installed elsewhere are kept; the map
    // table above is built from empty.
    EntityServices shell = svcEntities();
    shell.checkMapserverLink = &commCheckMapserverLink;
    shell.startGame = [] {
        // The acknowledgement must come first, because clientStartGame returns at once unless it
        // has been sent.
        initClientSendReceivedCharacter();
        clientStartGame();
    };
    shell.choosePlayer = [](int slot) {
        // The slot is stored first because choose() reads it from the list, and it stays selected
        // even if the choice fails.
        dbState()->list.selectedSlot = slot;
        return initClientChoosePlayer(0);
    };
    shell.initPlayerEntity = &initPlayerEntity;
    svcSetEntities(shell);
}

void initClientResetForTests() {
    g = GameStartState{};
    g_svc = GameStartServices{};
    g_creatingSlot = -1;
}
