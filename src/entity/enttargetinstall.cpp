// Installs teams, target relations, picking, trays and power commands into the entity,
// character and command hooks.
#include "character/charlinks.h"
#include "character/targetrel.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "entity/entpowercmd.h"
#include "entity/teamup.h"
#include "entity/tray.h"
#include "protocol/groups.h"
#include "protocol/playercmds.h"

namespace {

// The team and league blocks of the own player's update go through the map link's readers,
// over the player's own team and league records and ids: the id and the record change together.
PlayerGroups groupsOf(const Entity* e) {
    PlayerGroups g{};
    g.teamId = e->teamId;
    g.teamup = e->teamup;
    g.leagueId = e->leagueId;
    g.league = e->league;
    if (e->pl) {
        g.taskforceMode = e->pl->taskforceMode;
        g.lfgStatus = e->pl->lfgStatus;
    }
    return g;
}

void receiveTeamList(Packet* packet, Entity* e) {
    PlayerGroups g = groupsOf(e);
    receiveActivePlayer(packet, &g);
    e->teamId = g.teamId;
    e->teamup = g.teamup;
    if (e->pl) {
        e->pl->taskforceMode = g.taskforceMode;
        e->pl->lfgStatus = g.lfgStatus;
    }
}

void receiveLeague(Packet* packet, Entity* e) {
    PlayerGroups g = groupsOf(e);
    leagueReceive(packet, &g);
    e->leagueId = g.leagueId;
    e->league = g.league;
}

}  // namespace

void entTargetInstall() {
    EntPartHooks parts = entParts();
    parts.teamupDestroy = &teamup_Free;
    parts.leagueDestroy = &league_Free;
    parts.receiveTeamList = &receiveTeamList;
    parts.receiveLeague = &receiveLeague;
    parts.visionPhasesMatch = &entVisionPhasesMatch;
    parts.onTeamOf = [](const Entity* member, const Entity* e) { return teamup_EntsAreMates(member, e, false); };
    parts.applyVisibility = [](Entity* e) { entIsSelectable(e); };
    parts.trayCreate = &tray_Create;
    parts.trayDestroy = &tray_Destroy;
    entSetPartHooks(parts);

    CharEntityLinks links = charEntityLinks();
    links.trayClearKeepingMacros = &tray_ClearKeepingMacros;
    links.trayAddPower = &tray_AddPower;
    charSetEntityLinks(links);

    CharRuleLinks rules = charRuleLinks();
    rules.targetIsFriend = &character_TargetIsFriend;
    charSetRuleLinks(rules);

    PlayerCmdServices commands = commPlayerCmdServices();
    commands.toggleSelectAnyEntity = &targetToggleSelectAnyEntity;
    commSetPlayerCmdServices(commands);

    entPowerCmdInstall();
}
