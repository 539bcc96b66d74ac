// The arena's start-up installs.
#include "bases/arenainstall.h"

#include "bases/arenaclient.h"
#include "bases/arenamaps.h"
#include "bases/arenastats.h"
#include "bases/arenawindowstate.h"
#include "character/loaddef.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "widgets/uiworldclick.h"

namespace {

// Connects the arena to the rest of the client at start-up. The table pairs each server command id
// with the handler that reads its packet, and arenaInstallHooks registers these before it fills
// the hook tables of other subsystems. What is installed are plain functions working on the
// arena's own state, so no object has to be kept alive for them.
void installGameCommands() {
    const struct {
        int id;
        GameCmdHandler handler;
    } handlers[] = {
        {SERVER_ARENA_KIOSK, &arenaReceiveKioskList},
        {SERVER_ARENA_EVENTS, &arenaReceiveEventList},
        {SERVER_ARENA_EVENTUPDATE, &arenaReceiveEventUpdate},
        {SERVER_ARENA_UPDATE_TRAY_DISABLE, &arenaReceiveTrayDisable},
        {SERVER_ARENAKIOSK_SETOPEN, &arenaReceiveKioskSetOpen},
        {SERVER_ARENA_UPDATE_PLAYER, &arenaReceivePlayerStats},
        {SERVER_ARENA_REQRESULTS, &arenaReceiveRankings},
        {SERVER_ARENA_START_COUNT, &arenaReceiveStartCount},
        {SERVER_ARENA_COMPASS_STRING, &arenaReceiveEventTimer},
        {SERVER_ARENA_VICTORY_INFORMATION, &arenaReceiveVictoryInfo},
        {SERVER_ARENA_SCHEDULED_TELEPORT, &arenaReceiveLeaveChoice},
        {SERVER_ARENA_RUN_EVENT_WINDOW, &arenaReceiveEventForEdit},
        {SERVER_ARENA_NOTIFY_FINISH, &arenaOpenRankings},
    };
    for (const auto& h : handlers) commSetGameCmdHandler(h.id, h.handler);
}

}  // namespace

void arenaInstallHooks() {
    installGameCommands();
    arenaWindowStateInstall();

    // The current hooks are copied, one member is changed and the whole set is written back, so
    // hooks installed earlier by others survive.
    WorldClickHooks click = worldClickHooks();
    // The function is installed, not its present answer, so the gift rule follows the event as it
    // changes.
    click.arenaForbidsGift = &arenaEventRuleActive;
    worldClickSetHooks(click);

    LoadDefHooks defs = loaddef_Hooks();
    defs.arenaMapsLoad = &arenaLoadMaps;
    loaddef_SetHooks(defs);

    GameCmdServices game{};
    game.arenaRequestKioskList = &arenaRequestKioskFromWindow;
    game.arenaInEvent = &arenaIsInEvent;
    commSetGameCmdServices(game);

    MapLinkServices map{};
    // Lets the map link drop the old event's timer, counters and texts.
    map.arenaClearState = &arenaClearState;
    commSetMapServices(map);
}
