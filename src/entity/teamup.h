// The player's team and league records as the entity holds them, and the membership questions
// targeting, chat and the team windows ask: whether an id is on an entity's team or league,
// whether two entities (or their owners) are mates, whether a team mixes sides.
//
// The records are the map link's (protocol/groups.h): their member lists are fixed arrays
// inside the record, so destroying a record's lists empties them in place.
#pragma once

struct Entity;
struct League;
struct Teamup;

// A zeroed team from the pool "Teamup".
Teamup* teamup_Create();
// Empties the member lists (ids, here flags, names); the record and its other fields stay.
// Harmless on an emptied record and on null.
void teamup_Destroy(Teamup* team);
// Back to the pool; null is ignored.
void teamup_Free(Teamup* team);
// The whole record zeroed.
void teamup_Clear(Teamup* team);

// A zeroed league (every member's team -1, team value 0) from the pool "League".
League* league_Create();
void league_Free(League* league);
void league_Clear(League* league);

// Whether the entity is on a team (non-zero id and a record) that lists dbId among its members.
bool team_IsMember(const Entity* e, int dbId);
bool league_IsMember(const Entity* e, int dbId);
// The league member's second per-member value; 0 without a league or for a non-member.
int league_GetMemberTeamValue(const Entity* e, int dbId);

// Whether a and b are on one team (league when league is set). A pet counts as its owner: pets
// of one player are mates of each other and of their owner.
bool teamup_EntsAreMates(const Entity* a, const Entity* b, bool league);
// Whether the team's members are not all of one side; a member not loaded here counts as mixed.
bool teamup_HasMixedSides(const Teamup* team);
