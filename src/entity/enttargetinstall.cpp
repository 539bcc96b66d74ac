// Installs teams, target relations, picking, trays and power commands into the entity,
// character and command hooks.
#include "character/charlinks.h"
#include "character/targetrel.h"
#include "entity/entinstall.h"
#include "entity/entpick.h"
#include "entity/entpowercmd.h"
#include "entity/entparts.h"
#include "entity/teamup.h"
#include "entity/tray.h"
#include "protocol/playercmds.h"

void entTargetInstall() {
    EntPartHooks parts = entParts();
    parts.teamupDestroy = &teamup_Free;
    parts.leagueDestroy = &league_Free;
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
