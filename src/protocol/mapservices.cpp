// The stand-ins of the map link's services and the installed table.
#include "protocol/mapservices.h"

#include "core/standin.h"
#include "file/conprint.h"

namespace {

// Every member, for the merge of a new table into the installed one.
#define MAP_SERVICE_MEMBERS(X)                                                                   \
    X(receiveEntities) X(newCharacterPending) X(sendNewCharacter) X(gameStarted)                 \
    X(setSceneReceived) X(playerQuitTarget) X(playerName) X(doorExit) X(noteSent)                \
    X(serverPositionId) X(serverPositionPending) X(clearServerPositionId) X(currentTarget)       \
    X(setControlSuspended) X(controlEntity) X(controlOwnEntity) X(receiveGroups)                 \
    X(receiveDynamicDefs) X(loadUpdate) X(loadScreenReset) X(mapLoadBegin) X(mapLoadFinish)     \
    X(flushBackgroundLoads) X(cutsceneClear) X(quitToLogin) X(loginMessage) X(dialogQueue)      \
    X(menuClear) X(gameEntered) X(windowCloseAll) X(respecClear) X(arenaClearState) X(editServerReplied)       \
    X(debugMenuLoad) X(serverPerfReceive) X(serverPerfClear) X(serverDebugCmd) X(chatConnected) \
    X(chatReceive)

#define COUNT_MEMBER(member) +1
// Each listed member expands to +1, so three would give 0 +1 +1 +1 and demand a struct of three
// pointers. This works because the table holds nothing but function pointers.
static_assert(sizeof(MapLinkServices) == (0 MAP_SERVICE_MEMBERS(COUNT_MEMBER)) * sizeof(void*),
              "every member of the table is in the merge list");
#undef COUNT_MEMBER

void none() {}
bool no() { return false; }
void noPacket(Packet*) {}

MapLinkServices standIns() {
    MapLinkServices t;
    // Nothing is read from the packet here, so the answer must be false: the commands behind the
    // entity data could not be found.
    t.receiveEntities = [](Packet*, bool) { return false; };
    t.newCharacterPending = &no;
    t.sendNewCharacter = &noPacket;
    t.gameStarted = &no;
    t.setSceneReceived = [](bool) {};
    // 0 would mean quitting to the desktop, so "no player entity" needs -1.
    t.playerQuitTarget = [] { return -1; };
    t.playerName = []() -> const char* { return nullptr; };
    t.doorExit = &none;
    t.noteSent = [](ControlStateChange*) {};
    t.serverPositionId = [] { return 0; };
    t.serverPositionPending = &no;
    t.clearServerPositionId = &none;
    // The id is written even on false, because callers then read it as the remembered target.
    t.currentTarget = [](int* id) {
        *id = 0;
        return false;
    };
    t.setControlSuspended = [](bool) {};
    t.controlEntity = [](int, Packet*, bool) {};
    t.controlOwnEntity = &none;
    t.receiveGroups = &noPacket;
    t.receiveDynamicDefs = &noPacket;
    t.loadUpdate = [](const char*) {};
    t.loadScreenReset = &none;
    t.mapLoadBegin = &none;
    t.mapLoadFinish = &none;
    t.flushBackgroundLoads = &none;
    t.cutsceneClear = &none;
    t.quitToLogin = &none;
    t.loginMessage = [](const char* text) { conPrintf("%s\n", text); };
    t.dialogQueue = [](const MapDialog*) {};
    t.menuClear = &none;
    t.gameEntered = &none;
    t.windowCloseAll = &none;
    t.respecClear = &none;
    t.arenaClearState = &none;
    t.editServerReplied = &none;
    t.debugMenuLoad = &noPacket;
    t.serverPerfReceive = &noPacket;
    t.serverPerfClear = &none;
    t.serverDebugCmd = &noPacket;
    t.chatConnected = &no;
    t.chatReceive = [](char**, int) { return false; };
    return t;
}

// Must stay above g_standInsReport: objects in one file are initialised in order of definition,
// and installStandIns reads this table.
const MapLinkServices kStandIns = standIns();
MapLinkServices g_services;

// The leading comma lets the list follow the nullptr that opens the template arguments. NAME
// yields adjacent literals, which join into one string such as "doorExit,noteSent,".
#define MEMBER(member) , &MapLinkServices::member
#define NAME(member) #member ","
// Every member its stand-in, each reporting its first call.
void installStandIns() {
    standin::installSkipFirst<nullptr MAP_SERVICE_MEMBERS(MEMBER)>(
        g_services, MapLinkServices{}, kStandIns, "MapLinkServices", "the map link's message is read and dropped",
        MAP_SERVICE_MEMBERS(NAME));
}
#undef NAME
#undef MEMBER

[[maybe_unused]] const bool g_standInsReport = (installStandIns(), true);

}  // namespace

// A null member leaves the installed one alone, so owners can install in turn; where two fill the
// same member, the later call wins.
void commSetMapServices(const MapLinkServices& table) {
#define MERGE(member) \
    if (table.member) g_services.member = table.member;
    MAP_SERVICE_MEMBERS(MERGE)
#undef MERGE
}

const MapLinkServices& commMapServices() { return g_services; }

void commResetMapServices() { installStandIns(); }
