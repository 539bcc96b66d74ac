// The team window drawn on the driver: two members' frames with their health in ff6666 and
// endurance in 6666ff at the fractions their characters hold, and a member with a maximum of 0
// drawn with empty bars instead of a division by zero; the league window with two teams side by
// side, each with its badge and eight places.
#include "../../ui/gl/uigl.h"

#include "app/mainloop.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "social/groupwindow.h"
#include "social/league.h"
#include "social/socialhooks.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

using namespace uitest;

std::map<const Entity*, SocialVitals> g_vitals;

class GroupWindowGl : public uigl::GlUi<ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        useWhiteDefault();
        menu(MENU_GAME);
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        me->dbId = 100;
        std::strcpy(me->name, "Veraviri");
        mate = entCreate();
        entInitPlayerVars(kEntKindPlayer, mate);
        mate->dbId = 200;
        entTrackDbId(mate);
        entTrackDbId(me);
        team = teamupCreate();
        team->leaderId = 100;
        team->memberCount = 2;
        team->memberIds[0] = 100;
        team->memberIds[1] = 200;
        std::strcpy(team->memberNames[0], "Veraviri");
        std::strcpy(team->memberNames[1], "Ostrava");
        me->teamup = team;
        me->teamId = 1;
        g_vitals.clear();
        g_vitals[me] = {100, 100, 0, 50, 100};
        g_vitals[mate] = {30, 0, 0, 10, 0};  // maxima the server sent as 0
        SocialCharacterHooks h;
        h.vitals = [](const Entity* e, SocialVitals* out) {
            auto it = g_vitals.find(e);
            if (it == g_vitals.end()) return false;
            *out = it->second;
            return true;
        };
        socialSetCharacterHooks(h);
        open(kWdwGroup, 2, 330, 150);
    }
    // The window open at (100, 100) in its own colours.
    static void open(int id, float scale, float width, float height) {
        windowSetMode(id, kWdwOpen);
        WindowState* w = windowState(id);
        w->base.scale = scale;
        w->base.colour = 0x4060a0ffu;
        w->base.backColour = 0x102040ffu;
        w->saved = w->ownColour = 1;
        windowSetDims(id, 100, 100, width, height);
    }
    void TearDown() override {
        if (ready()) {
            me->teamup = nullptr;
            me->teamId = 0;
            teamupDestroy(team);
            socialSetCharacterHooks(SocialCharacterHooks{});
            windowSetMode(kWdwGroup, kWdwModeNone);
            groupWindowReset();
            entSetOwnPlayer(nullptr);
            entResetForTests();
        }
        GlUi::TearDown();
    }
    std::vector<uint8_t> frame() {
        mouseSetFrameForTests(nullptr, 0, 0, 0);
        TIMESTEP = 1;
        spriteListReset();
        windowSetCurrent(kWdwGroup);
        groupWindow();
        return uigl::drawFrame(gl_, 0x182030);
    }
    Entity* me = nullptr;
    Entity* mate = nullptr;
    Teamup* team = nullptr;
};

TEST_F(GroupWindowGl, MemberFramesShowHealthAndEndurance) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const std::vector<uint8_t> rgba = frame();
    // Row 1 (scale 2): frame at x 108, under the 20-unit header at y 140; bars start 8 in, over
    // width 330 - 16 - 16.
    const int barLeft = 108 + 8, barWidth = 330 - 16 - 16;
    const int healthY = 140 + 12 * 2 + 3, enduranceY = 140 + 17 * 2 + 2;
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, barLeft + barWidth / 2, healthY), 0xff6666));
    EXPECT_TRUE(uigl::nearRgb(uigl::pixelAt(rgba, barLeft + barWidth / 4, enduranceY), 0x6666ff));
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, barLeft + barWidth * 3 / 4, enduranceY), 0x6666ff));
    // Row 2: both maxima 0, so both bars are empty.
    const int row2 = 48;
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, barLeft + barWidth / 2, healthY + row2), 0xff6666));
    EXPECT_FALSE(uigl::nearRgb(uigl::pixelAt(rgba, barLeft + barWidth / 2, enduranceY + row2), 0x6666ff));
    EXPECT_TRUE(vtrtest::matchesGolden("social_team_window", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(GroupWindowGl, LeagueTeamsSideBySideWithTheirBadges) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    League* league = leagueCreate();
    league->leaderId = 100;
    const int ids[4][2] = {{100, 100}, {101, 100}, {200, 200}, {201, 200}};
    for (const auto& m : ids) {
        const int i = league->memberCount++;
        league->memberIds[i] = m[0];
        league->memberTeams[i] = m[1];
        std::snprintf(league->memberNames[i], kGroupMemberNameSize, "Veraviri%d", m[0]);
    }
    me->league = league;
    me->leagueId = 1;
    leagueWindowRefresh();
    groupLeagueToggle(kLeagueSeveralColumns);
    groupLeagueStepColumns(1);
    open(kWindowLeagueId, 1, 250, 300);
    mouseSetFrameForTests(nullptr, 0, 0, 0);
    TIMESTEP = 1;
    spriteListReset();
    windowSetCurrent(kWindowLeagueId);
    groupWindow();
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x182030);
    float x = 0, y = 0, z = 0, width = 0, height = 0;
    windowGetDims(kWindowLeagueId, &x, &y, &z, &width, &height, nullptr, nullptr, nullptr);
    EXPECT_FLOAT_EQ(width, 250);  // two columns of 125
    // The header, the league-team set (the player leads a team of two), eight places, the league
    // set and the exit.
    EXPECT_FLOAT_EQ(height, 20 + 26 + 24 * 8 + 26 + 30 + 4);
    EXPECT_TRUE(vtrtest::matchesGolden("social_league_window", rgba, uigl::kWidth, uigl::kHeight));
    windowSetMode(kWindowLeagueId, kWdwModeNone);
    me->league = nullptr;
    me->leagueId = 0;
    leagueDestroy(league);
    leagueReset();
}

}  // namespace
