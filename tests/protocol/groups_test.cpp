// The team, league and supergroup blocks of the player's update and the supergroup commands.
#include "protocol/groups.h"

#include "core/earray.h"
#include "gamecmdtest.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <string>

using namespace gctest;
using namespace gcw;

// Feeds built team, league and supergroup blocks to their receive functions, and checks the
// player's group records and what the game was asked to do. A block with an id creates or updates
// its record, while an empty one normally frees it. Chat lines, logs and game calls are recorded
// and pile up during a test, so a test clears them or compares counts when it needs to know which
// block caused an effect. The later tests run server commands through runOk() on top of a
// supergroup block that has already been read.
class Groups : public GameCmdTest {
protected:
    void SetUp() override {
        GameCmdTest::SetUp();
        // The player is 100 and the only other character known on this map is 101. Member names,
        // chat announcements and the player's own statistics all depend on these two ids.
        game().dbId = 100;
        game().namesByDbId[101] = "Veraviri";
    }
    // Returns the live groups by reference. The records behind its pointers can be freed by the
    // next block, so tests fetch them again after reading one.
    static PlayerGroups& g() { return game().groups; }
};

TEST_F(Groups, TheTeamBlockAndItsMembers) {
    // The numbers are team id, taskforce mode, search status, leader, level, the value kept as
    // teamValueB, and active player. Member 101 is known here, 103 is marked as here but has no
    // entity, and 104 brings its name and map in the block.
    ASSERT_TRUE(readBlock(teamBlock(55, 2, 9, 101, 20, 102, 101,
                                    {{101, true}, {103, true}, {104, false, true, "Kovumane", "Ostrava Docks"}}),
                          &receiveActivePlayer));
    ASSERT_NE(g().teamup, nullptr);
    const Teamup& t = *g().teamup;
    EXPECT_EQ(g().teamId, 55);
    EXPECT_EQ(g().taskforceMode, 2);
    // The block sends 9, but with three members it is stored as 0. A team of one keeps its 9, as
    // the next test shows.
    EXPECT_EQ(g().lfgStatus, 0) << "a team of more than one is no longer looking";
    EXPECT_EQ(t.leaderId, 101);
    EXPECT_EQ(t.memberCount, 3);
    EXPECT_EQ(t.teamLevel, 20);
    EXPECT_EQ(t.teamValueB, 102);
    // Known here and present: the entity's name. Known here but away: nothing more read.
    EXPECT_STREQ(t.memberNames[0], "Veraviri");
    EXPECT_EQ(t.memberOnMap[0], 1);
    EXPECT_EQ(t.memberOnMap[1], 0);
    EXPECT_STREQ(t.memberNames[1], "");
    EXPECT_STREQ(t.memberNames[2], "Kovumane");
    EXPECT_STREQ(teamMemberMapName(2), "Ostrava Docks");
    EXPECT_EQ(rec().chat, std::vector<std::string>{"3:TeammateIsActivePlayer"});
    // The same active player again is not announced again; the player's own turn is.
    ASSERT_TRUE(readBlock(teamBlock(55, 2, 9, 101, 20, 102, 101, {{101, true}, {100, true}}), &receiveActivePlayer));
    EXPECT_EQ(rec().chat.size(), 1u);
    ASSERT_TRUE(readBlock(teamBlock(55, 2, 9, 101, 20, 102, 100, {{101, true}, {100, true}}), &receiveActivePlayer));
    EXPECT_EQ(rec().chat.back(), "3:YouAreActivePlayer");
}

TEST_F(Groups, ATeamOfOneAnnouncesNothingAndNoTeamFreesTheRecord) {
    // The player is both the whole team and its active player, yet no turn is announced, because
    // there is nobody else to take turns with.
    ASSERT_TRUE(readBlock(teamBlock(55, 0, 9, 100, 1, 0, 100, {{100, true}}), &receiveActivePlayer));
    EXPECT_EQ(g().lfgStatus, 9);
    EXPECT_TRUE(rec().chat.empty());
    // Team id 0 means no team: the record goes, but the search status 3 in the same block is still
    // taken over.
    ASSERT_TRUE(readBlock(teamBlock(0, 0, 3, 0, 0, 0, 0, {}), &receiveActivePlayer));
    EXPECT_EQ(g().teamup, nullptr);
    EXPECT_EQ(g().lfgStatus, 3);
}

TEST_F(Groups, MembersBeyondTheArraysAreReadAndDropped) {
    std::vector<Member> ten;
    // Two more than the arrays hold. The extra members must still be read to their end, or
    // whatever follows them would be taken from the wrong position.
    for (uint32_t i = 0; i < 10; ++i) ten.push_back({200 + i, false, true, "Member" + std::to_string(i), "Map"});
    ASSERT_TRUE(readBlock(teamBlock(55, 0, 0, 200, 1, 0, 0, ten), &receiveActivePlayer));
    EXPECT_EQ(g().teamup->memberCount, kTeamMembersMax);
    EXPECT_STREQ(g().teamup->memberNames[7], "Member7");
    EXPECT_TRUE(maptest::saw(rec().logs, "A team of 10 members: the members beyond 8 are dropped"));

    std::vector<LeagueMember> fifty;
    for (uint32_t i = 0; i < 50; ++i) fifty.push_back({{300 + i, false, false}, 300, 0});
    ASSERT_TRUE(readBlock(leagueBlock(9, 300, fifty), &leagueReceive));
    EXPECT_EQ(g().league->memberCount, kLeagueMembersMax);
    // Index 47 is the last of the 48 slots, so it holds 300 + 47 = 347; members 348 and 349 are
    // the ones dropped.
    EXPECT_EQ(g().league->memberIds[47], 347);
    EXPECT_TRUE(maptest::saw(rec().logs, "A league of 50 members: the members beyond 48 are dropped"));
}

TEST_F(Groups, TheLeagueRefreshesItsWindowOnlyOnChange) {
    // After the member itself come the id of the team it belongs to and a flag that ends up in
    // memberFlagB.
    const std::vector<LeagueMember> members = {{{101, true}, 101, 0}, {{104, false, true, "Kovumane", "Docks"}, 101, 1}};
    ASSERT_TRUE(readBlock(leagueBlock(9, 101, members), &leagueReceive));
    ASSERT_NE(g().league, nullptr);
    EXPECT_EQ(g().league->memberTeams[1], 101);
    EXPECT_EQ(g().league->memberFlagB[1], 1);
    EXPECT_EQ(g().league->memberTeams[2], -1) << "an unused slot has no team";
    EXPECT_STREQ(leagueMemberMapName(1), "Docks");
    EXPECT_TRUE(called("leagueRefresh"));
    // Without this the refresh caused by the first block would still be found, and the check for
    // no refresh would fail.
    game().calls.clear();
    ASSERT_TRUE(readBlock(leagueBlock(9, 101, members), &leagueReceive));
    EXPECT_FALSE(called("leagueRefresh"));
    auto moved = members;
    // The same members with only one team changed from 101 to 104 must count as a change.
    moved[1].team = 104;
    ASSERT_TRUE(readBlock(leagueBlock(9, 101, moved), &leagueReceive));
    EXPECT_TRUE(called("leagueRefresh"));
    ASSERT_TRUE(readBlock(leagueBlock(0, 0, {}), &leagueReceive));
    EXPECT_EQ(g().league, nullptr);
    EXPECT_TRUE(called("leagueFree"));
}

namespace {

// A block with details in which most values differ from one another, so that a field read into the
// wrong place shows up. Tests change single fields of the copy they get.
SgBlock fullBlock() {
    SgBlock b;
    b.influence = 5000;
    b.prestige = 900;
    b.rent = 40;
    b.rentDue = 1000;
    b.type = kSupergroupTypeVillain;
    b.details = true;
    // The first entry carries the player's id 100 and an escaped apostrophe in its name, for the
    // own statistics and the decoding.
    b.stats = {{"Vera\\sviri", 100, 3, 29, 111, 1, "Blaster", "Science", 222, 50, 1, "Ostrava"},
               {"Kovumane", 104, 0, 9, 333, 0, "Tanker", "Magic", 444, 0, 0, ""}};
    b.name = "Ring of Osquel";
    b.motto = "Onward";
    b.motd = "Raid at nine";
    b.emblem = "Star";
    // Longer than the record can hold; 511 characters survive the read.
    b.description = std::string(600, 'd');
    b.colour1 = 0x112233;
    b.colour2 = 0x445566;
    b.mounts = 2;
    b.demote = 1296000;
    for (int i = 0; i < 7; ++i) {
        b.rankTitles[i] = "Rank" + std::to_string(i);
        // Rank i gets only bit i, so rank 3 holds 1 << 3 = 8 and no two ranks share a permission.
        b.rankPermissions[i] = 1u << i;
    }
    b.baseEntry = 6;
    b.roster = {{100, 3}, {104, 0}};
    b.allies[0] = {77, 1, 2, "Blue Ring"};
    b.allianceMinTalk = 4;
    return b;
}

}  // namespace

TEST_F(Groups, TheSupergroupBlockFillsTheRecord) {
    // The rent was due 1000 seconds after the start of 2000. With a period of 100 it is overdue
    // from second 1100, which any present clock has passed.
    game().rentPeriod = 100;
    ASSERT_TRUE(readBlock(supergroupBlock(fullBlock()), &receiveSupergroup));
    const Supergroup* sg = g().supergroup;
    ASSERT_NE(sg, nullptr);
    EXPECT_EQ(sg->influence, 5000);
    EXPECT_EQ(sg->prestige, 900);
    EXPECT_EQ(sg->type, kSupergroupTypeVillain);
    EXPECT_STREQ(sg->name, "Ring of Osquel");
    EXPECT_STREQ(sg->motd, "Raid at nine");
    EXPECT_EQ(std::string(sg->description), std::string(511, 'd'));
    EXPECT_EQ(sg->colours[1], 0x445566u);
    EXPECT_EQ(sg->demoteTimeout, 1296000u);
    EXPECT_STREQ(sg->ranks[6].title, "Rank6");
    EXPECT_EQ(sg->ranks[3].permissions, 8u);
    EXPECT_EQ(sg->baseEntryPermissions, 6);
    ASSERT_EQ(eaSize(&sg->roster), 2);
    EXPECT_EQ(sg->roster[1]->dbId, 104);
    EXPECT_EQ(sg->allies[0].id, 77);
    EXPECT_STREQ(sg->allies[0].name, "Blue Ring");
    EXPECT_EQ(sg->allies[1].id, 0);
    EXPECT_EQ(sg->allianceMinTalkRank, 4);
    ASSERT_EQ(eaSize(&g().memberStats), 2);
    EXPECT_STREQ(g().memberStats[0]->name, "Vera'viri") << "escapes decoded";
    EXPECT_STREQ(g().memberStats[0]->zone, "Ostrava");
    // Found by matching the player's id 100 against the member list, whose first entry has rank 3.
    EXPECT_EQ(g().ownStats.rank, 3);
    EXPECT_TRUE(sgChanged());
    // The notice comes once per run; the rent is overdue long after 2000.
    ASSERT_EQ(rec().chat.size(), 2u);
    EXPECT_EQ(rec().chat[0], "9:SupergroupMOTD");
    EXPECT_EQ(rec().chat[1], "9:SupergroupRentOverdue");
    ASSERT_TRUE(readBlock(supergroupBlock(fullBlock()), &receiveSupergroup));
    EXPECT_EQ(rec().chat.size(), 2u);
}

TEST_F(Groups, RentIsDueUntilItsPeriodHasPassed) {
    // Gives the message a text with parameters, so the name, the amount and the date passed to it
    // can be read in the chat line.
    useMessages("\"SupergroupRentDue\", \"{Name} owes {Rent} by {Date}\"\r\n",
                "\"SupergroupRentDue\" {Name, %s}{Rent, %d}{Date, %s}\n");
    SgBlock b = fullBlock();
    // Due in 1000 seconds with a period of a day, so the last date is still ahead and the milder
    // message is expected. The date shown is the due time plus the period, not the due time
    // itself.
    b.rentDue = timerSecondsSince2000() + 1000;
    game().rentPeriod = 86400;
    char date[64];
    timeSecondsToDateString(b.rentDue + 86400, date, sizeof date);
    ASSERT_TRUE(readBlock(supergroupBlock(b), &receiveSupergroup));
    ASSERT_EQ(rec().chat.size(), 2u);
    EXPECT_EQ(rec().chat[1], std::string("9:Ring of Osquel owes 40 by ") + date);
}

TEST_F(Groups, WithoutDetailsOnlyTheLeadingValuesChange) {
    ASSERT_TRUE(readBlock(supergroupBlock(fullBlock()), &receiveSupergroup));
    // The full block raised this flag, so it has to be lowered before the short block can show
    // that it leaves it alone.
    sgSetChanged(false);
    SgBlock small;
    small.memberCount = 2;
    small.influence = 1;
    small.prestige = 900;  // unchanged
    ASSERT_TRUE(readBlock(supergroupBlock(small), &receiveSupergroup));
    // The influence goes from 5000 to 1 while the name and both member entries stay, so a short
    // block must not clear what it doesn't carry.
    EXPECT_EQ(g().supergroup->influence, 1);
    EXPECT_STREQ(g().supergroup->name, "Ring of Osquel");
    EXPECT_EQ(eaSize(&g().memberStats), 2);
    EXPECT_FALSE(sgChanged());
    // The prestige spent in base editing is taken off the total.
    runOk({updatePrestige(300)});
    EXPECT_EQ(g().supergroup->prestige, 600);
    EXPECT_EQ(sgPrestigeSpent(), 300u);
}

TEST_F(Groups, NoSupergroupFreesTheRecordUnlessRegistrationIsUnderWay) {
    ASSERT_TRUE(readBlock(supergroupBlock(fullBlock()), &receiveSupergroup));
    // Set by hand to values other than 0, so that the zeros checked at the end prove they were
    // cleared.
    g().supergroupId = 12;
    g().supergroupMode = 1;
    // With a registration sent and its menu open, the empty block must not free the record, since
    // the form is still using it.
    sgRegistrationSetState(kSgRegistrationSent);
    game().registrationMenu = true;
    ASSERT_TRUE(readBlock(supergroupBlock(SgBlock{}), &receiveSupergroup));
    EXPECT_NE(g().supergroup, nullptr) << "the registration form keeps its supergroup";

    game().registrationMenu = false;
    // An open costume menu would be left editing for a supergroup that is gone, so the costume is
    // restored and another menu started.
    game().costumeMenu = true;
    sgRegistrationSetState(kSgRegistrationIdle);
    ASSERT_TRUE(readBlock(supergroupBlock(SgBlock{}), &receiveSupergroup));
    EXPECT_EQ(g().supergroup, nullptr);
    EXPECT_EQ(g().supergroupId, 0);
    EXPECT_EQ(g().supergroupMode, 0);
    EXPECT_EQ(g().memberStats, nullptr);
    EXPECT_TRUE(called("sgRegistrationReset"));
    EXPECT_TRUE(called("restoreCostume"));
    EXPECT_TRUE(called("startMenu 30"));
}

TEST_F(Groups, RankPermissions) {
    ASSERT_TRUE(readBlock(supergroupBlock(fullBlock()), &receiveSupergroup));
    const Supergroup* sg = g().supergroup;
    // Unknown counts as allowed; only a refusal takes every permission away.
    EXPECT_TRUE(sgRankHasPermission(sg, 2, 2));
    EXPECT_FALSE(sgRankHasPermission(sg, 2, 3));
    EXPECT_TRUE(sgRankHasPermission(sg, 5, 31));
    EXPECT_TRUE(sgRankHasPermission(sg, 6, 0));
    EXPECT_FALSE(sgRankHasPermission(sg, 7, 0));
    EXPECT_FALSE(sgRankHasPermission(nullptr, 6, 0));
    // A refusal outweighs both the mask and the high rank: rank 6, and rank 2 with its own
    // permission, now fail.
    runOk({sgPermissions(0)});
    EXPECT_EQ(sgPermissionsFlag(), 0);
    EXPECT_FALSE(sgRankHasPermission(sg, 6, 0));
    EXPECT_FALSE(sgRankHasPermission(sg, 2, 2));
    runOk({sgPermissions(1)});
    EXPECT_TRUE(sgPermissionsGranted());
    // Asking again puts the flag back to -1, unknown, until a new answer arrives, and sends the
    // bare command without any values.
    uiNet_sendRequestSgPermissions();
    EXPECT_EQ(sgPermissionsFlag(), -1);
    EXPECT_EQ(sentBits(), bitsOf({{CLIENTINP_REQUEST_SG_PERMISSIONS, {}}}));
}

TEST_F(Groups, RegistrationRepliesAndCostumes) {
    runOk({registerSupergroup("ignored"), sgCreateReply(false)});
    EXPECT_TRUE(called("sgMode"));
    EXPECT_EQ(sgRegistrationState(), kSgRegistrationRefused);
    // A refusal is not final, as a later acceptance replaces it. The 6 in the reply and the 7 in
    // the costume command reach two different costume calls.
    runOk({sgCreateReply(true, 6), supergroupCostume(7)});
    EXPECT_EQ(sgRegistrationState(), kSgRegistrationAccepted);
    EXPECT_TRUE(called("costume registration 6"));
    EXPECT_TRUE(called("costume supergroup 7"));
}

TEST_F(Groups, FreeingThePlayersGroups) {
    // All three records are filled first, so the null pointers below show that groupsFree()
    // released them and not that they were never made.
    ASSERT_TRUE(readBlock(teamBlock(55, 0, 0, 100, 1, 0, 0, {{100, true}}), &receiveActivePlayer));
    ASSERT_TRUE(readBlock(leagueBlock(9, 100, {{{100, true}, 100, 0}}), &leagueReceive));
    ASSERT_TRUE(readBlock(supergroupBlock(fullBlock()), &receiveSupergroup));
    groupsFree(&g());
    EXPECT_EQ(g().teamup, nullptr);
    EXPECT_EQ(g().league, nullptr);
    EXPECT_EQ(g().supergroup, nullptr);
    EXPECT_EQ(g().teamId, 0);
    pactListsRefresh();
    EXPECT_TRUE(called("friendLists"));
}
