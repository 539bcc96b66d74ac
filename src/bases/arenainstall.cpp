// The arena's start-up installs.
#include "bases/arenainstall.h"

#include "bases/arenaclient.h"
#include "bases/arenamaps.h"
#include "bases/arenastats.h"
#include "bases/arenawindows.h"
#include "character/loaddef.h"
#include "hud/compass.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "social/chatroute.h"
#include "widgets/uiworldclick.h"

namespace {

const char* compassCountdown() {
    const char* text = arenaTimerText();
    return text[0] ? text : nullptr;
}

// The death window's view of the event: its respawn rule is on when either counter it waits on
// is set; the period's start is the timer's end less the period's phase.
bool deathWindowEvent(bool* respawnRule, int* period, uint32_t* start) {
    if (respawnRule) *respawnRule = arenaHasVictoryCounters();
    if (period) *period = arenaPeriod();
    if (start) *start = arenaEndTime() ? arenaEndTime() - uint32_t(arenaPeriodOffset()) : 0;
    return arenaIsInEvent();
}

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

    CompassHooks compass = compassHooks();
    compass.arenaText = &arenaCompassGetText;
    compass.arenaCountdown = &compassCountdown;
    compass.arenaScoreButton = &arenaShowScoreButton;
    compassSetHooks(compass);

    HudHooks hud = hudHooks();
    hud.arenaEvent = &deathWindowEvent;
    hud.arenaPetRule = &arenaEventRuleActive;
    hudSetHooks(hud);

    EntMenuHooks menu = entMenuHooks();
    menu.arenaTakesPart = &arenaIsInEvent;
    menu.arenaInviteState = &arenaWindowInviteState;
    entMenuSetHooks(menu);

    WorldClickHooks click = worldClickHooks();
    click.arenaForbidsGift = &arenaEventRuleActive;
    worldClickSetHooks(click);

    ChatRouteHooks chat = chatRouteHooks();
    chat.arenaChatAdd = &arenaWindowChatHistoryAdd;
    chat.arenaEventActive = &arenaIsInEvent;
    chatSetRouteHooks(chat);

    LoadDefHooks defs = loaddef_Hooks();
    defs.arenaMapsLoad = &arenaLoadMaps;
    loaddef_SetHooks(defs);

    GameCmdServices game{};
    game.arenaRequestKioskList = &arenaRequestKioskFromWindow;
    game.arenaInEvent = &arenaIsInEvent;
    commSetGameCmdServices(game);

    MapLinkServices map{};
    map.arenaClearState = &arenaClearState;
    commSetMapServices(map);
}
