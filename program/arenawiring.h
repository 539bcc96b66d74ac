// The arena's members of the HUD's and chat's tables, which the arena does not build on: the
// navigation bar's arena text, countdown and score button, the death window's and pet window's
// arena rules, the player menu's arena rows, and chat's arena history and event question. The
// start-up registrar that calls arenaInstallHooks calls this beside it.
#pragma once

#include "bases/arenaclient.h"
#include "bases/arenawindows.h"
#include "hud/compass.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "social/chatroute.h"

inline void arenaWireUpperTables() {
    CompassHooks compass = compassHooks();
    compass.arenaText = &arenaCompassGetText;
    compass.arenaCountdown = &arenaCompassCountdown;
    compass.arenaScoreButton = &arenaShowScoreButton;
    compassSetHooks(compass);

    HudHooks hud = hudHooks();
    hud.arenaEvent = &arenaDeathWindowEvent;
    hud.arenaPetRule = &arenaEventRuleActive;
    hudSetHooks(hud);

    EntMenuHooks menu = entMenuHooks();
    menu.arenaTakesPart = &arenaIsInEvent;
    menu.arenaInviteState = &arenaWindowInviteState;
    entMenuSetHooks(menu);

    ChatRouteHooks chat = chatRouteHooks();
    chat.arenaChatAdd = &arenaWindowChatHistoryAdd;
    chat.arenaEventActive = &arenaIsInEvent;
    chatSetRouteHooks(chat);
}
