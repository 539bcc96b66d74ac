// The experience bar's dots and owed part, the sweep, the level badge and the status notices.
#include "hud/xpbar.h"

#include <cmath>
#include <numbers>

#include "character/experience.h"
#include "core/earray.h"
#include "file/parsetable.h"
#include "hud/statuswindow.h"
#include "hudfixture.h"
#include "movement/player.h"

namespace {

using hudtest::HudTest;

// The experience table, the bar's state and the status notices are all globals, so the fixture
// resets them around each test. A test that changes the table or the level leaves nothing for the
// next one.
class XpBarTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        xpBarResetForTests();
        playerSetEnt(me);
        table(kExperienceLevels);
    }
    // The table is a global array that the fixture fills itself, so it is freed here. The player
    // is cleared before the base class takes the entities down, so the global does not outlive
    // them.
    void TearDown() override {
        eaiDestroy(&g_ExperienceTables.powers.piRequired);
        xpBarResetForTests();
        statusWindowResetForTests();
        playerSetEnt(nullptr);
        HudTest::TearDown();
    }
    // Level i needs i x 1000.
    static void table(int levels) {
        // Destroying first makes a second call replace the rows. Without it table(5) would append
        // to the rows SetUp pushed, and the table would not end at level 5.
        eaiDestroy(&g_ExperienceTables.powers.piRequired);
        for (int i = 0; i < levels; ++i) eaiPush(&g_ExperienceTables.powers.piRequired, i * 1000);
    }
    // Sets the three experience fields and leaves pchar->level alone, so a test that depends on
    // the level must set it before the call.
    XpProgress at(int experience, int debt = 0, int rest = 0) {
        me->pchar->experience = experience;
        me->pchar->experienceDebt = debt;
        me->pchar->experienceRest = rest;
        return xpProgressOf(me->pchar);
    }
};

TEST_F(XpBarTest, DotsAreWholeTenthsOfTheLevelAndTheOwedPartTakesItsColour) {
    // With 1250 experience the level starts at 1000 and ends at 2000, so 250 is earned: two dots
    // of 100 and a remainder of 50. In the last row the owed part is (50 + 120) / 100 = 1, and the
    // debt of 260 no longer counts.
    const struct {
        int experience, debt, rest;
        int dots;
        float remainder;
        uint32_t colour;
        int owedDots;
    } cases[] = {
        {0, 0, 0, 0, 0, kXpDebtColour, 0},
        {1250, 0, 0, 2, 50, kXpDebtColour, 0},
        {1999, 0, 0, 9, 99, kXpDebtColour, 0},
        {1250, 260, 0, 2, 50, kXpDebtColour, 3},   // (50 + 260) / 100
        {1250, 260, 120, 2, 50, kXpPatrolColour, 1},  // patrol wins over debt
    };
    for (const auto& c : cases) {
        const XpProgress p = at(c.experience, c.debt, c.rest);
        EXPECT_EQ(p.span, 1000) << c.experience;
        EXPECT_EQ(p.dots, c.dots) << c.experience;
        EXPECT_FLOAT_EQ(p.remainder, c.remainder) << c.experience;
        // With neither debt nor rest the debt colour is still reported, with no owed dots to paint
        // in it.
        EXPECT_EQ(p.owedColour, c.colour) << c.experience;
        EXPECT_EQ(p.owedDots, c.owedDots) << c.experience;
    }
}

TEST_F(XpBarTest, TheTopLevelAndTheEndOfAShortTableShowAFullBar) {
    XpProgress p = at(49 * 1000);  // level index 49
    EXPECT_EQ(p.level, kExperienceLevelMax);
    // With no next row to measure against, span and progress are both set to 10. The bar comes out
    // full and nothing divides by zero.
    EXPECT_EQ(p.span, 10);
    EXPECT_EQ(p.progress, 10);
    EXPECT_EQ(p.dots, kXpDots);
    EXPECT_EQ(p.remainder, 0);
    // A table that ends at level 5: its last level has no span to divide by.
    table(5);
    // Index 4 is the last of the five rows. The 4500 used below is past its 4000, and there is no
    // row for 5000.
    me->pchar->level = 4;
    p = at(4500);
    EXPECT_EQ(p.span, 10);
    EXPECT_EQ(p.dots, kXpDots);
    // Without a table at all.
    eaiDestroy(&g_ExperienceTables.powers.piRequired);
    me->pchar->level = 0;
    p = at(0);
    EXPECT_EQ(p.dots, kXpDots);
}

// The sweep's state is 0 at rest, 1 for a gained dot and 2 for a new level. The back flag marks
// the return half of a gain.
TEST_F(XpBarTest, AGainedDotSweepsForwardThenBackAndANewLevelShowsTheWrap) {
    XpSweep w;
    xpSweepStep(&w, 3, 1);  // first sight of three dots: a gain
    EXPECT_EQ(w.state, 1);
    // Starts at 1 because the step that noticed the gain has already moved the phase.
    int rising = 1;
    while (!w.back) {
        xpSweepStep(&w, 3, 1);
        ++rising;
    }
    // The tolerance of one tick is for float rounding: a hundred additions of 0.01 may end just
    // under or just over 1.
    EXPECT_NEAR(rising, 100, 1);  // 0.01 a tick until above 1
    int falling = 0;
    while (w.state) {
        xpSweepStep(&w, 3, 1);
        ++falling;
    }
    // From just above 1, 25 steps of 0.04 come close to 0 and about one more goes below it.
    EXPECT_NEAR(falling, 26, 1);  // 0.04 a tick until below 0
    // The last step overshoots 0, so the phase has to be set back to exactly 0 when the sweep
    // ends.
    EXPECT_EQ(w.phase, 0);
    xpSweepStep(&w, 1, 1);  // fewer dots: a new level
    EXPECT_EQ(w.state, 2);
    xpSweepStep(&w, 1, 1);  // no change: the sweep goes on
    EXPECT_EQ(w.state, 2);
    EXPECT_GT(w.phase, 0);
}

TEST_F(XpBarTest, BadgeColourAndTipFollowTheCombatLevel) {
    // 6500 experience has earned level index 6 while the level field says 5, so the test can tell
    // which of the two the badge compares with.
    me->pchar->experience = 6500;
    me->pchar->level = 5;
    const char* tip = nullptr;
    me->pchar->combatLevel = 3;
    EXPECT_EQ(levelBadgeColour(me->pchar, &tip), 0xFCA91AFFu);
    EXPECT_STREQ(tip, "StatusExemplarTip");
    me->pchar->combatLevel = 9;
    EXPECT_EQ(levelBadgeColour(me->pchar, &tip), 0x00DEFFFFu);
    EXPECT_STREQ(tip, "StatusSidekickTip");
    // The combat level is now 6, one above the level field. The plain white badge shows that the
    // comparison is with the earned level.
    me->pchar->combatLevel = character_CalcExperienceLevel(me->pchar);
    EXPECT_EQ(levelBadgeColour(me->pchar, &tip), 0xffffffffu);
    EXPECT_STREQ(tip, "StatusLevelTip");
}

// A leading exclamation mark means the name is used as it stands, mark included. Other names get
// the emblem_ prefix, and both get the .tga ending.
TEST_F(XpBarTest, EmblemNames) {
    char name[64];
    xpEmblemTexture("!Veraviri_Star", name, sizeof name);
    EXPECT_STREQ(name, "!Veraviri_Star.tga");
    xpEmblemTexture("Veraviri_Star", name, sizeof name);
    EXPECT_STREQ(name, "emblem_Veraviri_Star.tga");
}

// Kept at namespace scope because the click handlers are lambdas without captures and can reach
// only static storage.
int g_clicks = 0;

TEST_F(XpBarTest, NoticesAreUniqueByIconCycleEverySixPiAndTheHospitalHolds) {
    EXPECT_EQ(statusNotifyAdd("veraviri_a.tga", nullptr), 1);
    // A second notice with the same icon is refused with 0, and its handler is dropped as well.
    // The later click on this icon depends on that, since it must find no handler.
    EXPECT_EQ(statusNotifyAdd("veraviri_a.tga", [] { ++g_clicks; }), 0);
    EXPECT_EQ(statusNotifyCount(), 1);
    EXPECT_EQ(statusNotifyAdd("veraviri_b.tga", [] { ++g_clicks; }), 1);
    EXPECT_STREQ(statusNotifyShown(), "veraviri_a.tga");
    // 6 pi / 0.1 = 188.5 ticks per notice.
    for (int i = 0; i < 188; ++i) statusNotifyStep(1, 10);
    EXPECT_STREQ(statusNotifyShown(), "veraviri_a.tga");
    statusNotifyStep(1, 10);
    EXPECT_STREQ(statusNotifyShown(), "veraviri_b.tga");
    g_clicks = 0;
    statusNotifyClick();  // a handler runs and the notice stays
    EXPECT_EQ(g_clicks, 1);
    EXPECT_EQ(statusNotifyCount(), 2);
    // Another full turn brings the first of the two notices back, so the click below lands on the
    // one added without a handler.
    for (int i = 0; i < 189; ++i) statusNotifyStep(1, 10);
    statusNotifyClick();  // no handler: removed
    EXPECT_EQ(statusNotifyCount(), 1);
    EXPECT_STREQ(statusNotifyShown(), "veraviri_b.tga");

    statusNotifyAdd("healthbar_notify_hospital.tga", nullptr);
    // 600 ticks are more than three turns, so a notice that took part in the cycle would have
    // given way to the other one. The second argument of 0 is what holds it.
    for (int i = 0; i < 600; ++i) statusNotifyStep(1, 0);  // down: the hospital notice holds
    EXPECT_STREQ(statusNotifyShown(), "healthbar_notify_hospital.tga");
    statusNotifyStep(1, 5);  // up again: it goes
    EXPECT_EQ(statusNotifyCount(), 1);
    statusNotifyRemove("veraviri_b.tga");
    // With the list empty the shown name is a null pointer, not an empty string.
    EXPECT_EQ(statusNotifyShown(), nullptr);
}

// Drawing the bar both posts and withdraws the notice: it compares the level with the earned level
// on each draw, so no other call is needed when the player trains.
TEST_F(XpBarTest, TheBarPostsTheLevelUpNoticeWhileALevelIsWaiting) {
    me->pchar->level = 1;
    me->pchar->experience = 3500;  // earned level index 3
    drawXpBar(0, 0, 0, 300, 1, 0xffffffffu, 0x000000ffu);
    EXPECT_STREQ(statusNotifyShown(), "healthbar_notify_levelup.tga");
    // Raising the level to the earned one ends the wait, and the next draw takes the notice away.
    me->pchar->level = character_CalcExperienceLevel(me->pchar);
    drawXpBar(0, 0, 0, 300, 1, 0xffffffffu, 0x000000ffu);
    EXPECT_EQ(statusNotifyCount(), 0);
}

}  // namespace
