// Team and league records and membership.
#include "entity/teamup.h"

#include <cstring>

#include "character/character.h"
#include "entity/entity.h"
#include "protocol/groups.h"

namespace {

// The count comes from the record, so it is cut to the array's capacity before the scan. The first
// match wins, and an empty list or a negative count gives -1.
int memberIndex(const int* ids, int count, int cap, int dbId) {
    if (count > cap) count = cap;
    for (int i = 0; i < count; ++i)
        if (ids[i] == dbId) return i;
    return -1;
}

// The id and group holder a membership test uses for an entity: a pet's owner stands in for it.
struct MateKey {
    int id;
    const Entity* holder;
};

// The owner's id and entity are looked up separately, so holder can be null while the id is set;
// teamup_EntsAreMates tests holder before it uses it.
MateKey mateKey(const Entity* e) {
    if (!e->erOwner) return {e->dbId, e};
    return {erGetDbId(e->erOwner), erGetEnt(e->erOwner)};
}

bool isMember(const Entity* holder, int id, bool league) {
    return league ? league_IsMember(holder, id) : team_IsMember(holder, id);
}

}  // namespace

Teamup* teamup_Create() { return teamupCreate(); }

void teamup_Destroy(Teamup* team) {
    if (!team) return;
    std::memset(team->memberIds, 0, sizeof team->memberIds);
    std::memset(team->memberOnMap, 0, sizeof team->memberOnMap);
    std::memset(team->memberNames, 0, sizeof team->memberNames);
}

void teamup_Free(Teamup* team) {
    teamup_Destroy(team);
    teamupDestroy(team);
}

void teamup_Clear(Teamup* team) {
    if (team) std::memset(team, 0, sizeof *team);
}

League* league_Create() { return leagueCreate(); }

void league_Free(League* league) { leagueDestroy(league); }

void league_Clear(League* league) {
    if (league) std::memset(league, 0, sizeof *league);
}

bool team_IsMember(const Entity* e, int dbId) {
    return e && e->teamId != 0 && e->teamup &&
           memberIndex(e->teamup->memberIds, e->teamup->memberCount, kTeamMembersMax, dbId) >= 0;
}

bool league_IsMember(const Entity* e, int dbId) {
    return e && e->leagueId != 0 && e->league &&
           memberIndex(e->league->memberIds, e->league->memberCount, kLeagueMembersMax, dbId) >= 0;
}

// Only the league record is needed here; leagueId is not consulted. A stored 0 and a non-member
// give the same answer.
int league_GetMemberTeamValue(const Entity* e, int dbId) {
    if (!e || !e->league) return 0;
    const int i = memberIndex(e->league->memberIds, e->league->memberCount, kLeagueMembersMax, dbId);
    return i < 0 ? 0 : e->league->memberFlagB[i];
}

bool teamup_EntsAreMates(const Entity* a, const Entity* b, bool league) {
    if (!a || !b) return false;
    const MateKey ka = mateKey(a), kb = mateKey(b);
    if (ka.id <= 0 && kb.id <= 0) return false;
    // Equal ids settle it without any group: two pets whose owner has id 40 both get key 40 and
    // are mates even if that owner is on no team.
    if (ka.id == kb.id) return true;
    // One list decides. The holder for a is asked first, and b's list is searched for a's id only
    // when a has no holder.
    if (ka.holder) return isMember(ka.holder, kb.id, league);
    if (kb.holder) return isMember(kb.holder, ka.id, league);
    return false;
}

bool teamup_HasMixedSides(const Teamup* team) {
    if (!team) return false;
    const int count = team->memberCount < kTeamMembersMax ? team->memberCount : kTeamMembersMax;
    // -1 means no side seen yet. The first member sets it and later ones are compared with it, so
    // an empty team is not mixed.
    int side = -1;
    for (int i = 0; i < count; ++i) {
        const Entity* e = entFromDbId(team->memberIds[i]);
        if (!e || !entSlotInUse(e->slot) || !e->pl) return true;
        const int s = e->pchar ? e->pchar->playerTypeByLocation : 0;
        if (side < 0) side = s;
        else if (s != side) return true;
    }
    return false;
}
