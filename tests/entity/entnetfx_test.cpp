// Network effects: one-shot, maintained and destroy requests, delays and travelling-effect
// triggers, refusals, and the trackers' life.
#include <algorithm>

#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/entnetfx.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "support/entity/seqkit.h"

using namespace enttest;

namespace {

// Sends effect requests through one entity in a fixed order: queue, process, then update the
// trackers. A one-shot that can start at once leaves no tracker, while maintained, delayed and
// triggered effects keep one until they are destroyed or have played. A destroy that finds no
// effect waits in a list of its own. Tests read what was started from the fake sequencer's list of
// created effects, and what is still held from the entity's trackers. TIMESTEP is 1, so one run is
// one tick.
class EntNetFx : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 1;
        player = entCreate();
        Doubles::setControlled(player);
        e = entCreate();
        seq = SeqDoubles::attach(e);
        e->serverId = 12;
        // Requests name entities by server id. This entity did not arrive in a packet, so it is
        // entered in the lookup by hand.
        entFromServerId[12] = e;
    }
    static NetFx request(uint8_t command, uint32_t netId, int name = 1) {
        NetFx r{};
        r.command = command;
        r.netId = netId;
        r.handle = name;
        r.targetType = r.originType = kNetFxTargetEntity;
        return r;
    }
    // The trackers are updated in the same call, so a request can start in the tick it arrives. An
    // empty list lets one tick pass with nothing new.
    void run(std::initializer_list<NetFx> requests) {
        for (const NetFx& r : requests) entQueueNetFx(e, r);
        entProcessNetFx(e);
        entUpdateFxTrackers(e);
    }
    // A freed record may still hold its old id, so records with state 0 are passed over. The
    // result is 0 both for a freed record and for none at all.
    int stateOf(uint32_t netId) const {
        for (int i = 0; i < e->fxTrackerCount; ++i)
            if (e->fxTrackers[i].fx.netId == netId && e->fxTrackers[i].state) return e->fxTrackers[i].state;
        return 0;
    }
    const std::vector<std::string>& made() const { return SeqDoubles::created(); }

    SeqDoubles seqs;
    Entity* player = nullptr;
    Entity* e = nullptr;
    FakeSeq* seq = nullptr;
};

TEST_F(EntNetFx, OneShotsStartAtOnceAndKeepNoTracker) {
    run({request(kNetFxOneShot, 5)});
    EXPECT_EQ(made(), std::vector<std::string>{"Zapor_Burst 5"});
    EXPECT_EQ(e->fxTrackerCount, 0);
    EXPECT_EQ(e->netFxCount, 0);
}

TEST_F(EntNetFx, MaintainedEffectsRunUntilDestroyed) {
    run({request(kNetFxMaintained, 7, 2), request(kNetFxMaintained, 7, 2)});
    EXPECT_EQ(made(), std::vector<std::string>{"Zapor_Aura 7"});  // one NetID, one effect
    EXPECT_EQ(stateOf(7), kNetFxTrackerRunning);
    run({request(kNetFxDestroy, 7)});
    EXPECT_EQ(stateOf(7), 0);
    EXPECT_EQ(e->fxTrackerCount, 0);
    EXPECT_EQ(SeqDoubles::log().back(), "fx soft 100");
}

// Each early destroy cancels one later create of the same id. The create of 9 uses up its entry
// and starts nothing, the entry for 10 moves to the front, and a second create of 9 starts as
// usual.
TEST_F(EntNetFx, ADestroyBeforeItsCreateCancelsIt) {
    run({request(kNetFxDestroy, 9), request(kNetFxDestroy, 10)});
    EXPECT_EQ(e->pendingDestroyCount, 2);
    run({request(kNetFxMaintained, 9)});
    EXPECT_TRUE(made().empty());
    ASSERT_EQ(e->pendingDestroyCount, 1);
    EXPECT_EQ(e->pendingDestroys[0].netId, 10u);
    run({request(kNetFxMaintained, 9)});  // the destroy was used up
    EXPECT_EQ(made().size(), 1u);
}

TEST_F(EntNetFx, DelaysAndTriggers) {
    NetFx timed = request(kNetFxOneShot, 20);
    timed.clientTimer = 15;
    run({timed});
    EXPECT_EQ(stateOf(20), kNetFxTrackerWaiting);
    // The tick of arrival counts as the first and this loop runs 2 to 14, so the timer of 15 is
    // reached by the run after it.
    for (int tick = 2; tick < 15; ++tick) run({});
    EXPECT_TRUE(made().empty());
    run({});
    EXPECT_EQ(made(), std::vector<std::string>{"Zapor_Burst 20"});
    EXPECT_EQ(e->fxTrackerCount, 0);  // a one-shot's tracker is freed

    NetFx hit = request(kNetFxMaintained, 21, 2);
    hit.clientTriggerFx = 500;
    run({hit});
    run({});
    EXPECT_EQ(made().size(), 1u);
    SeqDoubles::triggers = {500};
    run({});
    EXPECT_EQ(made().back(), "Zapor_Aura 21");
    EXPECT_EQ(stateOf(21), kNetFxTrackerRunning);

    // A trigger that never comes: started after 300 ticks.
    SeqDoubles::triggers.clear();
    NetFx lost = request(kNetFxOneShot, 22);
    lost.clientTriggerFx = 501;
    run({lost});
    // Together with the tick of arrival this makes 300 ticks of waiting. The effect is still held
    // back after them and starts in the next one.
    for (int tick = 2; tick <= 300; ++tick) run({});
    EXPECT_EQ(made().size(), 2u);
    run({});
    EXPECT_EQ(made().back(), "Zapor_Burst 22");
}

TEST_F(EntNetFx, Refusals) {
    seq->type.rejectContinuingFx = kEntRejectContinuingAll;
    run({request(kNetFxMaintained, 30, 2)});
    EXPECT_TRUE(made().empty());
    // A refused effect still gets a running tracker, with handle 0. The later destroy can then
    // find it, rather than be kept as one that came too early.
    EXPECT_EQ(stateOf(30), kNetFxTrackerRunning);
    EXPECT_EQ(e->fxTrackers[0].fxHandle, 0);
    run({request(kNetFxDestroy, 30)});
    EXPECT_EQ(e->fxTrackerCount, 0);

    // Only effects from elsewhere are refused with External.
    seq->type.rejectContinuingFx = kEntRejectContinuingExternal;
    Entity* other = entCreate();
    SeqDoubles::attach(other);
    other->serverId = 13;
    entFromServerId[13] = other;
    NetFx external = request(kNetFxMaintained, 31, 2);
    // An origin of 13 makes the effect come from another entity, so it is refused, while the one
    // without an origin id starts.
    external.originEnt = 13;
    NetFx own = request(kNetFxMaintained, 32, 2);
    run({external, own});
    EXPECT_EQ(made(), std::vector<std::string>{"Zapor_Aura 32"});

    // Camera-space effects play only on the player or at a position.
    run({request(kNetFxOneShot, 33, 3)});
    EXPECT_EQ(made().size(), 1u);
    NetFx atPos = request(kNetFxOneShot, 34, 3);
    atPos.targetType = kNetFxTargetPosition;
    run({atPos});
    EXPECT_EQ(made().back(), "Zapor_Screen 34");

    // An origin or target without a sequencer fails.
    NetFx noTarget = request(kNetFxOneShot, 35);
    noTarget.targetEnt = 4000;
    NetFx badOrigin = request(kNetFxOneShot, 36);
    badOrigin.originEnt = 20000;
    run({noTarget, badOrigin});
    // The count stays at the two effects started earlier, one on the entity and one at a position.
    EXPECT_EQ(made().size(), 2u);
}

TEST_F(EntNetFx, AimingAtTheTarget) {
    Entity* other = entCreate();
    SeqDoubles::attach(other);
    other->serverId = 14;
    entFromServerId[14] = other;
    NetFx r = request(kNetFxOneShot, 40);
    r.targetEnt = 14;
    r.requestFlags = kNetFxRequestAim;
    run({r});
    EXPECT_EQ(seq->data.aimEnt, 14);
    NetFx p = request(kNetFxOneShot, 41);
    p.targetType = kNetFxTargetPosition;
    setVec3(p.targetPos, 1, 2, 3);
    p.requestFlags = kNetFxRequestAim;
    run({p});
    // Aiming at a position clears the entity aimed at before, so the two kinds of aim do not
    // compete.
    EXPECT_EQ(seq->data.aimEnt, 0);
    EXPECT_TRUE(seq->data.aimAtPos);
    EXPECT_FLOAT_EQ(seq->data.aimPos[2], 3);
}

TEST_F(EntNetFx, TheDeveloperTintByType) {
    entNetFxDebug().tintByType = true;
    NetFx r = request(kNetFxOneShot, 70);
    r.typeFlags = 0x1;
    run({r});
    EXPECT_EQ(SeqDoubles::lastTint[1], 0);
    EXPECT_EQ(SeqDoubles::lastTint[2], 255);
    r.typeFlags = 0;
    r.netId = 71;
    run({r});
    EXPECT_EQ(SeqDoubles::lastTint[2], 5);

    // Between two players of the same side, the player teamed with neither: red.
    Entity* a = entCreate();
    Entity* b = entCreate();
    for (Entity* p : {a, b}) {
        entTypes[p->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, p);
        SeqDoubles::attach(p);
    }
    a->serverId = 15;
    b->serverId = 16;
    entFromServerId[15] = a;
    entFromServerId[16] = b;
    NetFx pvp = request(kNetFxOneShot, 72);
    pvp.typeFlags = 0x2;
    pvp.originEnt = 15;
    pvp.targetEnt = 16;
    run({pvp});
    EXPECT_EQ(SeqDoubles::lastTint[0], 255);
    pvp.netId = 73;
    // This flag switches off the rule for effects between two players: the same request now gives
    // no red.
    pvp.typeFlags = 0x2 | kNetFxTypeNoPlayerRule;
    run({pvp});
    EXPECT_EQ(SeqDoubles::lastTint[0], 0);
    // These settings are global, so they are put back to keep the tint out of later tests.
    entNetFxDebug() = {};
}

TEST_F(EntNetFx, FreeingTheEntitySoftDeletesRunningEffects) {
    run({request(kNetFxMaintained, 50, 2), request(kNetFxMaintained, 51, 2)});
    // Cleared so that only entries made by freeing the entity are counted, one for each of the two
    // running effects.
    SeqDoubles::log().clear();
    entFree(e);
    const std::vector<std::string>& log = SeqDoubles::log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("fx soft", 0) == 0; }),
              2);
}

// Records are not moved when one is freed: the count shrinks only past free records at the end.
// With 62 still running in the last place, freeing the first two leaves the count at 3.
TEST_F(EntNetFx, FreeTrackersAreReusedFromTheEnd) {
    run({request(kNetFxMaintained, 60, 2), request(kNetFxMaintained, 61, 2), request(kNetFxMaintained, 62, 2)});
    ASSERT_EQ(e->fxTrackerCount, 3);
    run({request(kNetFxDestroy, 60), request(kNetFxDestroy, 61)});
    EXPECT_EQ(e->fxTrackerCount, 3);
    NetFxTracker* t = entAllocFxTracker(e);
    // Records 0 and 1 are both free, and the search from the end finds 1 first.
    EXPECT_EQ(t, &e->fxTrackers[1]);
    EXPECT_EQ(e->fxTrackerMax, 3);  // no growth while a record is free
    // Marks the record as used. Otherwise freeing 62 would trim the count past it as well, down to
    // 0 instead of 2.
    t->state = kNetFxTrackerRunning;
    run({request(kNetFxDestroy, 62)});
    EXPECT_EQ(e->fxTrackerCount, 2);
}

}  // namespace
