// Teams, leagues, looking for group and the friends window through the program's installs: the
// hide commands of the game command table with the stored flags, a league update from the map
// link rebuilding the league window's teams, the entity menus' focus entries, "team_select"
// targeting through the HUD, the HUD's pact tab request, and search results reaching the list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/targeting.h"
#include "program.h"
#include "protocol/gamecmdservices.h"
#include "protocol/groups.h"
#include "protocol/playercmds.h"
#include "protocol/socialcmds.h"
#include "social/friendwindow.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/lfg.h"
#include "social/socialhooks.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "widgets/uitabcontrol.h"

namespace {


class GroupWiring : public clienttest::Program {
protected:
    static constexpr int kMe = kOwnDbId;
    maptest::MapServer server;
    size_t seen = 0;
    Entity* self = nullptr;
    League* league = nullptr;
    Teamup* team = nullptr;

    void SetUp() override {
        Program::SetUp();
        self = enterGame(server);  // Veraviri
        ASSERT_NE(self, nullptr);
        sent();  // what entering the game sent
        hideSetFlags(0);
        leagueReset();
        lfgReset();
        friendWindowReset();
        targetResetForTests();
    }
    void TearDown() override {
        if (self) {
            self->league = nullptr;
            self->leagueId = 0;
            self->teamup = nullptr;
            self->teamId = 0;
        }
        if (league) leagueDestroy(league);
        if (team) teamupDestroy(team);
        leagueReset();
        groupWindowReset();
        targetResetForTests();
        leave();
        Program::TearDown();
    }
    // The command lines the map server received since the last call.
    std::vector<std::string> sent() { return linesSince(server, seen); }
    // The player and "Ostrava" (555).
    void makeTeam() {
    team = teamupCreate();
    team->memberCount = 2;
    team->memberIds[0] = kMe;
    team->memberIds[1] = 555;
    std::strcpy(team->memberNames[1], "Ostrava");
    self->teamup = team;
    self->teamId = 3;
    }
};

TEST_F(GroupWiring, HideCommandsSendTheFlagsHideAllStores) {
    cmdParse("hide_invite", 0, 0);
    cmdParse("unhide_invite", 0, 0);
    cmdParse("hide_all", 0, 0);
    cmdParse("unhide_search", 0, 0);
    EXPECT_EQ(sent(), (std::vector<std::string>{"hideset 64", "hideset 0", "hideset 127", "hideset 126"}));
    EXPECT_EQ(hideFlags(), 127);  // single bits wait for the server's answer
    cmdParse("unhide_all", 0, 0);
    EXPECT_EQ(hideFlags(), 0);
}

TEST_F(GroupWiring, ALeagueUpdateRebuildsTheTeamsAndTheMenusUseTheFocusGroup) {
    league = leagueCreate();
    league->leaderId = kMe;
    const int ids[] = {kMe, 200, 101};
    const int teams[] = {kMe, 200, kMe};
    for (int i = 0; i < 3; ++i) {
        league->memberIds[i] = ids[i];
        league->memberTeams[i] = teams[i];
    }
    league->memberCount = 3;
    self->league = league;
    self->leagueId = 5;
    commGameCmdServices().leagueWindowRefresh();
    ASSERT_EQ(leagueTeamLists().size(), 2u);
    EXPECT_EQ(leagueTeamLists()[0], (std::vector<int>{0, 2}));
    UITabControl* tabs = uiChatHooks().groupTabControl();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabs.size(), 3u);  // All, 1, 2
    entMenuHooks().leagueFocusSet(200, true);
    EXPECT_TRUE(entMenuHooks().leagueFocusHas(200));
    EXPECT_EQ(tabs->tabs.size(), 4u);  // the focus tab joins
    commGameCmdServices().leagueWindowFree();
    EXPECT_TRUE(leagueTeamLists().empty());
}

TEST_F(GroupWiring, TeamSelectTargetsThroughTheHud) {
    makeTeam();
    cmdParse("team_select 2", 0, 0);
    EXPECT_EQ(targetGetDbId(), 555);
    EXPECT_STREQ(targetGetName(), "Ostrava");
}

TEST_F(GroupWiring, TheTeamButtonsRunTheHudsMenuRowsAndFramesTakeItsHealthColour) {
    makeTeam();
    team->leaderId = kMe;
    Entity* mate = entCreate();
    entInitPlayerVars(kEntKindPlayer, mate);
    entTypes[mate->slot].kind = kEntKindPlayer;
    mate->dbId = 555;
    std::strcpy(mate->name, "Ostrava");
    entTrackDbId(mate);
    const GroupButton* set = groupButtons(kGroupTeamButtons);
    EXPECT_FALSE(groupButtonEnabled(set[0]));  // no target: the kick row is hidden
    groupButtonPress(set[0]);
    cmdParse("team_select 2", 0, 0);  // the member here
    ASSERT_TRUE(groupButtonEnabled(set[0]));
    EXPECT_TRUE(groupButtonEnabled(set[1]));  // the leader may promote a member
    groupButtonPress(set[1]);
    const std::vector<std::string> lines = sent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("ml ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("Ostrava"), std::string::npos);
    targetResetForTests();
    entFree(mate);
    // The status window's health colour: green when full, red when low.
    EXPECT_EQ(groupMemberBorder(nullptr, 1.0f, 0, 0), 0x50eb34ffu);
    EXPECT_EQ(groupMemberBorder(nullptr, 0.1f, 0, 0), 0xf72200ffu);
}

// A team-mate on another map is selected by database id and name: the leader's kick and promote
// buttons still act on it.
TEST_F(GroupWiring, TheTeamButtonsActOnAMemberOnAnotherMap) {
    makeTeam();
    const GroupButton* set = groupButtons(kGroupTeamButtons);
    cmdParse("team_select 2", 0, 0);  // Ostrava has no entity here
    ASSERT_EQ(targetGetDbId(), 555);
    EXPECT_FALSE(groupButtonEnabled(set[0])) << "only the leader kicks";
    team->leaderId = kMe;
    ASSERT_TRUE(groupButtonEnabled(set[0]));
    EXPECT_TRUE(groupButtonEnabled(set[1]));
    groupButtonPress(set[0]);
    groupButtonPress(set[1]);
    EXPECT_EQ(sent(), (std::vector<std::string>{"k \"Ostrava\"", "ml \"Ostrava\""}));
    targetResetForTests();
    EXPECT_FALSE(groupButtonEnabled(set[0])) << "no one selected: nothing to kick";
}

TEST_F(GroupWiring, SearchResultsAndThePactTabArrive) {
    LfgResult r{};
    std::strcpy(r.name, "Ostrava");
    r.classIndex = 0;
    r.originIndex = 0;
    const bool classes = socialCharacterHooks().classCount && socialCharacterHooks().classCount() > 0;
    const bool origins = socialCharacterHooks().originCount && socialCharacterHooks().originCount() > 0;
    commGameCmdServices().lfgClear();
    commGameCmdServices().lfgAddResult(&r);
    commGameCmdServices().lfgSetTotal(1, false);
    // Without loaded classes or origins the result has nothing to be drawn with.
    EXPECT_EQ(lfgResults().size(), classes && origins ? 1u : 0u);
    EXPECT_EQ(lfgMatchCount(), 1);

    self->levelingPactId = 4;
    commGameCmdServices().friendListsRebuild();
    friendWindowUpdateTabs();
    hudHooks().friendsTabOpen("LevelingpactTab");
    EXPECT_EQ(friendWindowTabs()[size_t(friendWindowCurrentTab())].kind, kFriendTabPact);
    self->levelingPactId = 0;
}

TEST_F(GroupWiring, ThePetWindowsMemberBarIsTheTeamWindowsMemberFrame) {
    // The member frame prints a selected member's name in yellow, others' in white.
    ASSERT_TRUE(hudHooks().memberBar);
    uint32_t colours[4] = {};
    hudHooks().memberBar(10, 20, 5, 120, 24, 1, 0.5f, 0.1f, 0.75f, 0xffffffffu, "Veraviri's Imp", true, nullptr, 1,
                         false);
    fontGetColors(colours);
    EXPECT_EQ(colours[0], 0xffff00ffu);
    hudHooks().memberBar(10, 20, 5, 120, 24, 1, 0.5f, 0.1f, 0.75f, 0xffffffffu, "Veraviri's Imp", false, nullptr, 1,
                         false);
    fontGetColors(colours);
    EXPECT_EQ(colours[0], 0xffffffffu);
}

// The team window's details flag is the map server's: the player's full update sets it.
class TeamDetails : public clienttest::Program {
protected:
    maptest::MapServer server;
    void TearDown() override {
        groupWindowReset();
        leave();
        Program::TearDown();
    }
};

TEST_F(TeamDetails, ThePlayersFullUpdateSetsTheTeamWindowsDetails) {
    groupWindowReset();
    ASSERT_FALSE(groupDetails());
    ownplayer::FullRest rest;
    rest.teamDetails = true;
    ASSERT_NE(enterGame(server, {}, rest), nullptr);
    EXPECT_TRUE(groupDetails());
}

}  // namespace
