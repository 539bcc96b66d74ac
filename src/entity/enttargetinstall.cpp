// Installs teams, target relations and picking into the entity and character hooks.
#include "character/charlinks.h"
#include "character/targetrel.h"
#include "entity/entinstall.h"
#include "entity/entparts.h"
#include "entity/teamup.h"

void entTargetInstall() {
    EntPartHooks parts = entParts();
    parts.teamupDestroy = &teamup_Free;
    parts.leagueDestroy = &league_Free;
    parts.visionPhasesMatch = &entVisionPhasesMatch;
    parts.onTeamOf = [](const Entity* member, const Entity* e) { return teamup_EntsAreMates(member, e, false); };
    entSetPartHooks(parts);

    CharRuleLinks rules = charRuleLinks();
    rules.targetIsFriend = &character_TargetIsFriend;
    charSetRuleLinks(rules);
}
