// The death window follows the hit points, offers the ways back the map allows and sends the
// choice only while the server waits for it.
#include "hud/deathwindow.h"

#include "app/cmdcontrol.h"
#include "hud/hudhooks.h"
#include "hudfixture.h"
#include "movement/player.h"
#include "movement/playerstate.h"
#include "protocol/groups.h"
#include "ui/uiwindows.h"

namespace {

using hudtest::cmdId;
using hudtest::field;
using hudtest::HudTest;
using hudtest::takeSent;

// What the hooks report to the window. The defaults describe a plain map with the server waiting
// for the choice, so each test sets only what differs.
struct Facts {
    bool arena = false, respawnRule = false, baseMap = false, baseTransport = false, waiting = true;
    int period = 0;
    uint32_t start = 0;
};
// The hooks read this each time they are called, so a test can change a fact without setting the
// hooks again.
Facts g_facts;

// Drives the window through hit points and hooks alone. The hooks, the own player and the window's
// mode are shared state, so TearDown puts them back for other tests.
class DeathWindowTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        deathWindowResetForTests();
        playerSetEnt(me);
        g_facts = Facts{};
        HudHooks h;
        // The return value says whether an arena event is on. The respawn rule, period and start
        // come back through the pointers.
        h.arenaEvent = [](bool* rule, int* period, uint32_t* start) {
            *rule = g_facts.respawnRule;
            *period = g_facts.period;
            *start = g_facts.start;
            return g_facts.arena;
        };
        h.onBaseMap = [] { return g_facts.baseMap; };
        h.baseTransportAllowed = [] { return g_facts.baseTransport; };
        hudSetHooks(h);
        PlayerStateHooks ps;
        ps.controlledDead = [] { return g_facts.waiting; };
        playerStateSetHooks(ps);
        windowSetMode(kWdwDeath, kWdwClosed);
        g_serverTimeValues.disablegurneys = 0;
    }
    void TearDown() override {
        deathWindowResetForTests();
        hudSetHooks(HudHooks{});
        playerStateResetForTests();
        g_serverTimeValues.disablegurneys = 0;
        playerSetEnt(nullptr);
        // The supergroup may point at sg, a member of this fixture that was never allocated, so it
        // is unlinked before the base takes the player down.
        if (me) me->supergroup = nullptr;
        HudTest::TearDown();
    }
    // A window that has just been told to open is still growing, so both modes count.
    bool opening() {
        const int mode = windowGetMode(kWdwDeath);
        return mode == kWdwGrowing || mode == kWdwOpen;
    }
    Supergroup sg{};
};

TEST_F(DeathWindowTest, OpensWhenTheHitPointsRunOutAndClosesWhenRestored) {
    const struct {
        float hitPoints;
        bool opens;
    } cases[] = {{0.1f, false}, {0.0f, true}, {-3.0f, true}};
    for (const auto& c : cases) {
        // Each case starts from closed, otherwise the window opened by one case would hide a
        // failure in the next. At 0.1 the player still lives; exactly 0 is enough to open.
        windowSetMode(kWdwDeath, kWdwClosed);
        me->pchar->attrCur.fHitPoints = c.hitPoints;
        deathWindow();
        EXPECT_EQ(opening(), c.opens) << c.hitPoints;
    }
    me->pchar->attrCur.fHitPoints = 40;
    deathWindow();
    EXPECT_EQ(windowGetMode(kWdwDeath), kWdwShrinking);
    // Dropping below zero while open keeps it open.
    windowSetMode(kWdwDeath, kWdwOpen);
    me->pchar->attrCur.fHitPoints = -1;
    deathWindow();
    EXPECT_EQ(windowGetMode(kWdwDeath), kWdwOpen);
}

TEST_F(DeathWindowTest, InPlaceResurrectionOnlyNeverOpensAndClosesAnOpenWindow) {
    g_serverTimeValues.disablegurneys = 1;
    me->pchar->attrCur.fHitPoints = 0;
    deathWindow();
    EXPECT_FALSE(opening());
    // Opened by hand, because with this setting running out of hit points doesn't open it. The
    // same call must then close it although the hit points are still 0.
    windowSetMode(kWdwDeath, kWdwOpen);
    deathWindow();
    EXPECT_EQ(windowGetMode(kWdwDeath), kWdwShrinking);
}

// The order of the rules shows in the overlapping rows: the first has every fact true and the
// arena wins, and the second has both base facts true and the base map wins over the transport.
TEST_F(DeathWindowTest, TheChoicesFollowTheMapTheTransportFlagAndTheSupergroupsSide) {
    sg.type = kSupergroupTypeVillain;
    const struct {
        bool arena, baseMap, transport, inSupergroup, villain;
        DeathChoice choice;
    } cases[] = {
        {true, true, true, true, true, DeathChoice::Arena},
        {false, true, true, true, false, DeathChoice::BaseOnly},
        {false, false, true, true, true, DeathChoice::BaseOrHospital},   // same side
        {false, false, true, true, false, DeathChoice::Hospital},        // a hero in a villain group
        {false, false, true, false, false, DeathChoice::BaseOrHospital}, // no supergroup: no side to differ
        {false, false, false, true, true, DeathChoice::Hospital},
    };
    for (const auto& c : cases) {
        g_facts.arena = c.arena;
        g_facts.baseMap = c.baseMap;
        g_facts.baseTransport = c.transport;
        me->supergroup = c.inSupergroup ? &sg : nullptr;
        // Type 1 is a villain and 0 a hero; the choice compares this with the supergroup's type.
        me->pl->playerType = c.villain ? 1 : 0;
        EXPECT_EQ(deathWindowChoice(), c.choice) << c.arena << c.baseMap << c.transport << c.inSupergroup << c.villain;
    }
}

// The arguments are the period, its start and the time now, in seconds. The third of 7200 started
// at 100 leaves 7300 - 3701 = 3599, shown as 59:59. At 160 a period of 60 has just run out and the
// next begins, so it shows 1:00 and not 0:00. A zero period or start gives no text.
TEST_F(DeathWindowTest, RespawnCountdown) {
    EXPECT_STREQ(deathRespawnCountdown(0, 100, 500), "");
    EXPECT_STREQ(deathRespawnCountdown(60, 0, 500), "");
    EXPECT_STREQ(deathRespawnCountdown(60, 100, 130), "0:30");
    EXPECT_STREQ(deathRespawnCountdown(7200, 100, 100), "2:00:00");
    EXPECT_STREQ(deathRespawnCountdown(7200, 100, 3701), "59:59");
    EXPECT_STREQ(deathRespawnCountdown(60, 100, 160), "1:00");
}

TEST_F(DeathWindowTest, TheAnswerIsCommandNineWithOneBitAndOnlyWhileWaiting) {
    // Drops whatever was sent earlier, so that the comparisons below see the answers alone.
    takeSent();
    deathWindowAnswer(true);
    EXPECT_EQ(takeSent(), cmdId(9) + field(1, 1));
    deathWindowAnswer(false);
    EXPECT_EQ(takeSent(), cmdId(9) + field(0, 1));
    // The hook is asked at each answer, so the same call that worked above now sends nothing.
    g_facts.waiting = false;
    deathWindowAnswer(true);
    EXPECT_EQ(takeSent(), "");
}

}  // namespace
