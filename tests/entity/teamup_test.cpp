// Team and league membership, mates through owners, mixed sides and the record life cycle.
#include "entity/teamup.h"

#include "character/character.h"
#include "entfixture.h"
#include "entity/entinstall.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "protocol/gamecmdwriter.h"
#include "support/packetcopy.h"
#include "protocol/groups.h"

using namespace enttest;

namespace {

class Teams : public EntTest {
protected:
    Entity* playerEnt(int dbId, int side = 0) {
        Entity* e = entAlloc();
        entTypes[e->slot].kind = kEntKindPlayer;
        e->dbId = dbId;
        entTrackDbId(e);
        entInitPlayerVars(kEntKindPlayer, e);
        if (!e->pchar) {
            e->pchar = character_Alloc();
            e->pchar->entity = e;
        }
        e->pchar->playerTypeByLocation = side;
        return e;
    }
    Entity* petOf(const Entity* owner, int uniqueId) {
        Entity* e = entAlloc();
        entTypes[e->slot].kind = kEntKindCritter;
        e->uniqueId = uniqueId;
        e->erOwner = erGetRef(owner);
        return e;
    }
    static void team(Entity* e, std::initializer_list<int> ids, int teamId = 77) {
        if (!e->teamup) e->teamup = teamup_Create();
        e->teamId = teamId;
        int n = 0;
        for (int id : ids) e->teamup->memberIds[n++] = id;
        e->teamup->memberCount = n;
    }
};

TEST_F(Teams, MembershipNeedsTheIdAndTheRecord) {
    Entity* me = playerEnt(100);
    EXPECT_FALSE(team_IsMember(me, 100));
    team(me, {100, 200});
    EXPECT_TRUE(team_IsMember(me, 200));
    EXPECT_FALSE(team_IsMember(me, 300));
    me->teamId = 0;  // the server has dropped the team; the record may linger
    EXPECT_FALSE(team_IsMember(me, 200));

    me->league = league_Create();
    me->league->memberIds[0] = 100;
    me->league->memberIds[1] = 400;
    me->league->memberFlagB[1] = 9;
    me->league->memberCount = 2;
    EXPECT_FALSE(league_IsMember(me, 400));
    EXPECT_EQ(league_GetMemberTeamValue(me, 400), 9);  // the value needs no league id
    me->leagueId = 5;
    EXPECT_TRUE(league_IsMember(me, 400));
    EXPECT_EQ(league_GetMemberTeamValue(me, 100), 0);
    EXPECT_EQ(league_GetMemberTeamValue(me, 999), 0);
    EXPECT_EQ(me->league->memberTeams[0], -1);  // unset teams start at -1

    // A count beyond the record's capacity reads no further than the arrays.
    me->teamup->memberCount = 1000;
    EXPECT_FALSE(team_IsMember(me, 12345));
}

TEST_F(Teams, MatesThroughOwners) {
    Entity* me = playerEnt(100);
    Entity* friendly = playerEnt(200);
    Entity* stranger = playerEnt(300);
    team(me, {100, 200});
    Entity* myPet = petOf(me, 11);
    Entity* myOtherPet = petOf(me, 12);
    Entity* friendsPet = petOf(friendly, 13);
    Entity* strangersPet = petOf(stranger, 14);
    Entity* npc = entAlloc();
    entTypes[npc->slot].kind = kEntKindCritter;
    npc->uniqueId = 15;
    Entity* npcsPet = entAlloc();
    npcsPet->uniqueId = 16;
    npcsPet->erOwner = erGetRef(npc);  // a critter's reference names no database id

    struct Case {
        const Entity *a, *b;
        bool mates;
    } cases[] = {
        // The first entity's group holder is asked when it has one: only the own record is known.
        {me, friendly, true},       {friendly, me, false},      {myPet, friendly, true},
        {me, friendsPet, true},     {friendsPet, me, false},    {myPet, friendsPet, true},
        {friendsPet, myPet, false}, {myPet, myOtherPet, true},  {me, stranger, false},
        {strangersPet, stranger, true}, {strangersPet, myPet, false},
        {npc, npcsPet, false},      {npc, npc, false},          {me, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(teamup_EntsAreMates(c.a, c.b, false), c.mates) << c.a->slot << " " << (c.b ? c.b->slot : 0);

    // Two pets of one player are mates with no team at all.
    Entity* loner = playerEnt(500);
    EXPECT_TRUE(teamup_EntsAreMates(petOf(loner, 21), petOf(loner, 22), false));
    // The league question asks the league.
    EXPECT_FALSE(teamup_EntsAreMates(me, friendly, true));
    me->league = league_Create();
    me->leagueId = 1;
    me->league->memberIds[0] = 200;
    me->league->memberCount = 1;
    EXPECT_TRUE(teamup_EntsAreMates(myPet, friendly, true));
}

TEST_F(Teams, MixedSides) {
    Entity* a = playerEnt(100, 0);
    playerEnt(200, 0);
    Entity* villain = playerEnt(300, 1);
    Teamup* t = teamup_Create();
    t->memberIds[0] = 100;
    t->memberIds[1] = 200;
    t->memberCount = 2;
    EXPECT_FALSE(teamup_HasMixedSides(t));
    t->memberIds[2] = 300;
    t->memberCount = 3;
    EXPECT_TRUE(teamup_HasMixedSides(t));
    villain->pchar->playerTypeByLocation = 0;
    EXPECT_FALSE(teamup_HasMixedSides(t));
    t->memberIds[3] = 999;  // on another map
    t->memberCount = 4;
    EXPECT_TRUE(teamup_HasMixedSides(t));
    t->memberCount = 1;
    entFreePlayerVars(a);  // no player data any more
    EXPECT_TRUE(teamup_HasMixedSides(t));
    EXPECT_FALSE(teamup_HasMixedSides(nullptr));
    teamup_Free(t);
}

TEST_F(Teams, RecordsDestroyTwiceAndClear) {
    Teamup* t = teamup_Create();
    t->leaderId = 4;
    t->memberCount = 1;
    t->memberIds[0] = 4;
    std::snprintf(t->memberNames[0], sizeof t->memberNames[0], "Veraviri");
    teamup_Destroy(t);
    teamup_Destroy(t);
    EXPECT_EQ(t->memberIds[0], 0);
    EXPECT_EQ(t->memberNames[0][0], '\0');
    EXPECT_EQ(t->leaderId, 4);
    teamup_Clear(t);
    EXPECT_EQ(t->leaderId, 0);
    teamup_Free(t);
    teamup_Destroy(nullptr);
    teamup_Free(nullptr);

    League* l = league_Create();
    l->memberCount = 3;
    league_Clear(l);
    EXPECT_EQ(l->memberCount, 0);
    league_Free(l);
}

// The own player's team and league blocks set the id together with the record, so membership
// follows the server's word; an id of 0 drops both.
TEST_F(Teams, TheUpdateBlocksSetTheIdsWithTheRecords) {
    entTargetInstall();
    Entity* me = playerEnt(100);
    const auto read = [me](const gcw::Fields& fields, void (*reader)(Packet*, Entity*)) {
        Packet* sent = pktCreate(__FILE__, __LINE__);
        gcw::put(sent, fields);
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        reader(p, me);
        EXPECT_EQ(p->stream.errorFlags, 0u);
        EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
        pktFree(p);
    };
    read(gcw::teamBlock(55, 2, 9, 100, 20, 0, 100, {{100, true}, {200, false}}), entParts().receiveTeamList);
    EXPECT_EQ(me->teamId, 55);
    ASSERT_NE(me->teamup, nullptr);
    EXPECT_TRUE(team_IsMember(me, 200));
    EXPECT_EQ(me->pl->taskforceMode, 2);
    EXPECT_EQ(me->pl->lfgStatus, 0);  // a team of two is no longer looking

    read(gcw::leagueBlock(12, 100, {{{300, false}, 55, 0}}), entParts().receiveLeague);
    EXPECT_EQ(me->leagueId, 12);
    EXPECT_TRUE(league_IsMember(me, 300));

    read(gcw::teamBlock(0, 0, 4, 0, 0, 0, 0, {}), entParts().receiveTeamList);
    read(gcw::leagueBlock(0, 0, {}), entParts().receiveLeague);
    EXPECT_EQ(me->teamId, 0);
    EXPECT_EQ(me->teamup, nullptr);
    EXPECT_EQ(me->pl->lfgStatus, 4);
    EXPECT_FALSE(team_IsMember(me, 200));
    EXPECT_EQ(me->leagueId, 0);
    EXPECT_EQ(me->league, nullptr);
    entSetPartHooks(EntPartHooks{});
}

}  // namespace
