// The sequencer drive: server moves after their delay, masked states, hand bits, move scale,
// triggered moves and the resumption of what they interrupted, prediction, costume changes.
#include <algorithm>

#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entseqdrive.h"
#include "entity/entservices.h"
#include "support/entity/seqkit.h"
#include "system/timing.h"

using namespace enttest;

namespace {

// Runs entSeqUpdate on entities that carry a fake sequencer, then checks the move it returns, the
// fake's data and the fake's text log. SetUp makes two entities, a controlled player and a critter
// `e`, but attaches a fake sequencer to `e` alone, so a test that drives the player attaches one
// first. TIMESTEP is 1, so one step is one tick and a move timer of 6 stands for six steps.
class EntSeqDrive : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 1;
        player = entCreate();
        entTypes[player->slot].kind = kEntKindPlayer;
        Doubles::setControlled(player);
        e = entCreate();
        entTypes[e->slot].kind = kEntKindCritter;
        seq = SeqDoubles::attach(e);
    }
    // Drops the costume-changed flag, so tests that check it call entSeqUpdate themselves. The
    // result is the server move started in this step, or -1 while one is still waiting.
    int step() {
        bool changed = false;
        return entSeqUpdate(e, &changed);
    }
    // Searches the whole log, so it tells that a line was written but not when. Tests that care
    // about order look at log.back().
    bool logged(const std::string& line) const {
        return std::find(seq->log.begin(), seq->log.end(), line) != seq->log.end();
    }

    SeqDoubles seqs;
    Entity* player = nullptr;
    Entity* e = nullptr;
    FakeSeq* seq = nullptr;
};

// The timer of 6 runs out on the sixth step: five steps return -1 and leave the ready move
// current, and the sixth starts the attack.
TEST_F(EntSeqDrive, AServerMoveWaitsItsDelayWithOnlyMaskedStates) {
    e->curMove = kMoveAttack;
    e->moveTimer = 6;
    entSeqStateSet(seq->data.predictMask, 200);
    // Both states are requested on each tick, but only 200 is in predictMask. It alone passes
    // while the move waits.
    for (int tick = 1; tick <= 5; ++tick) {
        entSeqStateSet(seq->data.requested, 200);
        entSeqStateSet(seq->data.requested, 201);
        EXPECT_EQ(step(), -1) << tick;
        EXPECT_EQ(seq->data.curMove, kMoveReady) << tick;
        EXPECT_TRUE(entSeqStateTest(seq->data.state, 200));
        EXPECT_FALSE(entSeqStateTest(seq->data.state, 201));
    }
    // State 201, held back for five ticks, is requested once more on the step that starts the
    // move. It now gets through although the mask has not changed, so the mask matters only during
    // the wait.
    entSeqStateSet(seq->data.requested, 201);
    EXPECT_EQ(step(), kMoveAttack);
    EXPECT_TRUE(logged("set 2 1 new"));
    EXPECT_TRUE(entSeqStateTest(seq->data.state, 201));
    EXPECT_EQ(e->appliedMove, kMoveAttack);
}

// Neither move waits for its timer. The no-delay move starts on the first step despite a timer of
// 6, and an index past the move table is replaced by the ready move at once. The replacement also
// clears the move bits, so bits meant for the unknown move are not applied to another.
TEST_F(EntSeqDrive, DoNotDelayMovesAndMovesPastTheTable) {
    e->curMove = kMoveNoDelay;
    e->moveTimer = 6;
    EXPECT_EQ(step(), kMoveNoDelay);
    e->curMove = kMoveCount + 3;
    e->moveTimer = 2;
    e->curMoveBits = 0x4;
    EXPECT_EQ(step(), kMoveReady);
    EXPECT_EQ(e->curMove, 0);
    EXPECT_EQ(e->curMoveBits, 0);
    EXPECT_EQ(e->appliedMoveBits, 0);
}

// Flag 0x4 clears the state that 0x1 had set, whereas the flags 0x40, 0x80 and 0x100 add their
// states and leave 86 standing.
TEST_F(EntSeqDrive, HandBitsReplaceEachOtherAndAmmunitionAccumulates) {
    uint32_t states[kSeqStateWords] = {};
    entSeqSetHandBits(states, 0x1);
    EXPECT_TRUE(entSeqStateTest(states, 84));
    entSeqSetHandBits(states, 0x4);
    EXPECT_FALSE(entSeqStateTest(states, 84));
    EXPECT_TRUE(entSeqStateTest(states, 86));
    entSeqSetHandBits(states, 0x80);
    entSeqSetHandBits(states, 0x100 | 0x40);
    for (int s : {86, 90, 94, 95}) EXPECT_TRUE(entSeqStateTest(states, s)) << s;
    // Counting over all state words shows that nothing else was touched: one state each for 0x4,
    // 0x40, 0x80 and 0x100 makes four.
    int set = 0;
    for (int s = 0; s < kSeqStateWords * 32; ++s) set += entSeqStateTest(states, s);
    EXPECT_EQ(set, 4);
}

TEST_F(EntSeqDrive, MoveScaleFollowsTheDistanceMoved) {
    struct Case {
        int move;
        float perTick, timestep, want;
    } cases[] = {
        {kMoveRun, 2, 1, 2.0f},  {kMoveRun, 10, 1, 2.0f}, {kMoveRun, 0, 1, 0.25f},
        {kMoveRun, 0.5f, 1, 0.5f}, {kMoveRun, 1.5f, 2, 1.5f}, {kMoveReady, 5, 1, 1.0f},
    };
    for (const Case& c : cases) {
        TIMESTEP = c.timestep;
        seq->data.curMove = c.move;
        const Vec3 from = {0, 0, 0};
        const Vec3 to = {c.perTick * c.timestep, 0, 0};
        EXPECT_FLOAT_EQ(entMoveScale(seq->inst(), to, from), c.want) << c.move << " " << c.perTick;
    }
    // Nine units in a step would reach the upper limit of 2, so a result of 1 can only come from
    // the noMoveScale flag.
    seq->data.curMove = kMoveRun;
    seq->data.noMoveScale = true;
    const Vec3 from = {0, 0, 0}, to = {9, 0, 0};
    EXPECT_FLOAT_EQ(entMoveScale(seq->inst(), to, from), 1.0f);
    // A scaled move without any rate is not scaled.
    seq->data.noMoveScale = false;
    // A rate of zero cannot serve as a divisor, so the scale falls back to 1.
    seq->moves[kMoveRun].moveRate = 0;
    seq->rebuildViews();
    EXPECT_FLOAT_EQ(entMoveScale(seq->inst(), to, from), 1.0f);
}

// A hit interrupts a long animation; once the reaction reaches its ready pose, the long
// animation continues where it would have been.
TEST_F(EntSeqDrive, ATriggeredMoveIsResumedFromWhereItWouldBe) {
    // The sequencer, the entity's current move and its applied move agree on the long animation,
    // so only the trigger can change the move in this step.
    seq->data.curMove = e->curMove = e->appliedMove = kMoveLongAnim;
    e->moveTimer = -1;
    e->triggeredMoves[0] = {0, 0, kMoveHitReact};
    e->triggeredMoveCount = 1;
    entReceiveState()->interpTime = 5000;
    EXPECT_EQ(step(), kMoveHitReact);
    EXPECT_EQ(e->triggeredMoveCount, 0);
    ASSERT_TRUE(seq->data.resume.active);
    EXPECT_EQ(seq->data.resume.move, kMoveLongAnim);
    EXPECT_EQ(seq->data.resume.time, 5000u);

    // The reaction now leads on to kMoveHitCycle, which is the point where the interrupted move is
    // taken up again.
    seq->autoNext = kMoveHitCycle;
    seq->data.animScale = 1;
    // The gap of 1000 time units at 100 per tick is 10 ticks, and with an animScale of 1 that is
    // 10 frames to catch up. Without the catch-up the animation would restart from its first
    // frame.
    entReceiveState()->interpTime = 6000;  // 10 ticks later
    step();
    EXPECT_TRUE(logged("set 7 0 new"));
    EXPECT_FLOAT_EQ(seq->advanced, 10);  // 5 advances of 2 frames
    EXPECT_FALSE(seq->data.resume.active);
    EXPECT_EQ(e->appliedMove, kMoveLongAnim);
}

// Same start as the resume test, except that the fake refuses the interruption. No resume point
// may be recorded, because nothing was interrupted.
TEST_F(EntSeqDrive, TriggersThatMayNotInterruptAreDropped) {
    seq->data.curMove = e->curMove = e->appliedMove = kMoveLongAnim;
    e->moveTimer = -1;
    seq->mayInterrupt = false;
    e->triggeredMoves[0] = {0, 0, kMoveHitReact};
    e->triggeredMoveCount = 1;
    step();
    EXPECT_EQ(seq->data.curMove, kMoveLongAnim);
    EXPECT_FALSE(seq->data.resume.active);
}

// A log line "select" means the sequencer chose the move itself, and "set" that the server's move
// was put in. While predicting, the attack from the server is not set, but the long animation is,
// since the player cannot predict it.
TEST_F(EntSeqDrive, ThePlayerPredictsOnlyPredictableMoves) {
    FakeSeq* own = SeqDoubles::attach(player);
    SeqDoubles::predicting = true;
    player->curMove = kMoveAttack;
    bool changed = false;
    entSeqUpdate(player, &changed);
    EXPECT_EQ(own->log.back(), "select 1");
    player->curMove = kMoveLongAnim;
    player->moveTimer = 0;
    entSeqUpdate(player, &changed);
    EXPECT_EQ(own->log.back(), "set 7 1 new");
    // A move whose first related move cycles without the loader's flag is never predicted.
    own->moves[kMoveAttack].related0 = kMoveRun;
    // The same attack that was left to prediction above must now be set from the server, and only
    // its related move has changed.
    own->moves[kMoveRun].flags |= kSeqMoveCycle;
    own->rebuildViews();
    own->data.curMove = kMoveAttack;
    player->curMove = kMoveAttack;
    player->moveTimer = 0;
    entSeqUpdate(player, &changed);
    EXPECT_EQ(own->log.back(), "set 2 1 new");

    // Preview entities choose their own moves in the preview state.
    e->localPreview = 1;
    // The critter is not the controlled player, yet with its preview flag and this game state it
    // selects a move too.
    g_frame.gameState = kGameStateShowcase;
    step();
    EXPECT_EQ(seq->log.back(), "select 1");
}

// A pending costume waits until its end time passes or the emote move starts, whichever comes
// first. It is stored in the slot that curCostume names, not the one in costumeChangeTarget: the
// targets here are 2 and 3, and costumes[1] is filled both times.
TEST_F(EntSeqDrive, PendingCostumesApplyAtTheEmoteOrTheirTime) {
    entInitPlayerVars(kEntKindPlayer, e);
    entTypes[e->slot].kind = kEntKindPlayer;
    const EntCostumeServices& costumes = entSvcCostume();
    e->pl->curCostume = 1;
    Costume* next = costumes.create(4);
    e->pl->pendingCostume = next;
    e->pl->costumeChangeTarget = 2;
    e->pl->costumeChangeEnd = timerSecondsSince2000() + 60;
    bool changed = false;
    entSeqUpdate(e, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(e->pl->pendingCostume, next);

    // Waiting past its time: applied even though no emote reaches the change.
    e->pl->costumeChangeEnd = timerSecondsSince2000() - 1;
    entSeqUpdate(e, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(e->costume, next);
    EXPECT_EQ(e->pl->costumes[1], next);
    EXPECT_EQ(e->pl->pendingCostume, nullptr);
    EXPECT_EQ(e->pl->costumeChangeTarget, 0);

    // The emote's move applies it at once; the walk then applies the costume.
    Costume* sg = costumes.create(4);
    e->pl->pendingCostume = sg;
    e->pl->costumeChangeTarget = 3;
    e->pl->costumeChangeEnd = timerSecondsSince2000() + 60;
    // The end time is a minute away, so only the emote can bring about this change.
    e->curMove = kMoveEmote;
    e->moveTimer = 0;
    // This pending effect must outlive the costume change, which is checked at the end.
    seq->data.pendingFx[2] = 77;
    SeqDoubles::log().clear();
    entClientUpdate(e);
    EXPECT_EQ(e->costume, sg);
    EXPECT_EQ(e->pl->costumes[1], sg);
    EXPECT_EQ(SeqDoubles::log().back(), "costume apply " + std::to_string(e->slot));
    EXPECT_EQ(seq->data.pendingFx[2], 77);
}

// With the supergroup flag in the target, the costume goes to sgCostume. An end time of 0 is long
// past, so the first update applies it without an emote.
TEST_F(EntSeqDrive, TheOwnPlayersSupergroupCostumeReplacesTheSavedOne) {
    FakeSeq* own = SeqDoubles::attach(player);
    (void)own;
    entInitPlayerVars(kEntKindPlayer, player);
    const EntCostumeServices& costumes = entSvcCostume();
    Costume* next = costumes.create(4);
    player->pl->pendingCostume = next;
    player->pl->costumeChangeTarget = 1000 | kEntCostumeChangeSupergroup;
    player->pl->costumeChangeEnd = 0;
    bool changed = false;
    entSeqUpdate(player, &changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(player->pl->sgCostume, next);
    EXPECT_EQ(player->costume, next);
}

// The seed 10 is replaced by the slot plus one, so an entity in slot 2 gets 3.
TEST_F(EntSeqDrive, ASeedOfTenBecomesTheSlot) {
    seq->data.randomSeed = 10;
    step();
    EXPECT_EQ(seq->data.randomSeed, uint32_t(e->slot + 1));
}

}  // namespace
