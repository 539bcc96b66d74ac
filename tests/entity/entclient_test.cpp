// The per-frame entity walk: fading and freeing, root placement and step smoothing, the ground
// surface, physics proxies, and what the walk does once a frame.
#include <algorithm>
#include <cmath>

#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/entclientsvc.h"
#include "entity/entparts.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "support/entity/seqkit.h"

using namespace enttest;

namespace {

// Runs entClientProcess one call at a time against doubles and reads the outcome from the entity,
// its fake sequencer and the doubles' call log. SetUp leaves a controlled player that has not
// moved, and critterAt adds critters in the same resting state, so a test's own moveTo is the
// movement the next frame sees. TIMESTEP, the entity slots and the static members of SeqDoubles
// are shared global state, and tests change them before calling frame(). Several tests depend on
// earlier frames, since the smoothed height, the remembered surface and the physics actor carry
// over from one frame to the next.
class EntWalk : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        // One tick per frame, so the expected fade bytes and heights are per-tick amounts.
        TIMESTEP = 1;
        player = entCreate();
        entTypes[player->slot].kind = kEntKindPlayer;
        Doubles::setControlled(player);
        // A created entity has lastPos[1] at -10000, and fading in speeds up with the player's
        // movement. Without this copy the first frame would see an enormous move.
        copyVec3(player->lastPos, player->mat[3]);
    }
    Entity* critterAt(float x, float y, float z, FakeSeq** seq = nullptr) {
        Entity* e = entCreate();
        entTypes[e->slot].kind = kEntKindCritter;
        const Vec3 pos = {x, y, z};
        entSetPos(e, pos);
        // With both positions equal the critter counts as standing. A test that wants the ground
        // looked up in its first frame has to undo this.
        copyVec3(e->lastPos, pos);
        FakeSeq* s = SeqDoubles::attach(e);
        if (seq) *seq = s;
        return e;
    }
    void frame() { entClientProcess(); }
    // Leaves lastPos alone, so the next frame takes the difference as the distance moved.
    static void moveTo(Entity* e, float x, float y, float z) {
        const Vec3 pos = {x, y, z};
        entSetPos(e, pos);
    }

    SeqDoubles seqs;
    Entity* player = nullptr;
};

// Fading in adds 7 per tick, and half a tick gives 3.5, stored as 4. Fading out over 10 ticks
// takes 25.5 per tick: 255 becomes 229.5, stored as 229, and 20 stops at 0 instead of wrapping.
// Reaching 255 does not settle the entity in that frame; the state changes in the next one, as the
// rows starting at 250 and 255 show.
TEST_F(EntWalk, FadeSteps) {
    struct Case {
        const char* name;
        int state, byte;
        // ticksToFade reaches the entity only through a sequencer, so the row without one ignores
        // its 10 and drops to 0 at once.
        float timestep, playerMoved, ticksToFade;
        bool withSeq;
        int wantByte, wantState;
    } cases[] = {
        {"fading in", kEntFadeIn, 0, 1, 0, 0, false, 7, kEntFadeIn},
        {"fading in, part of a tick", kEntFadeIn, 0, 0.5f, 0, 0, false, 4, kEntFadeIn},
        {"fading in, the player runs 2 per tick", kEntFadeIn, 0, 1, 2, 0, false, 42, kEntFadeIn},
        {"fading in stops at 255", kEntFadeIn, 250, 1, 0, 0, false, 255, kEntFadeIn},
        {"faded in settles", kEntFadeIn, 255, 1, 0, 0, false, 255, kEntFadeSettled},
        {"fading out over 10 ticks", kEntFadeOut, 255, 1, 0, 10, true, 229, kEntFadeOut},
        {"fading out stops at 0", kEntFadeOut, 20, 1, 0, 10, true, 0, kEntFadeOut},
        {"fading out without a time", kEntFadeOut, 255, 1, 0, 0, true, 0, kEntFadeOut},
        {"fading out without a sequencer", kEntFadeOut, 255, 1, 0, 10, false, 0, kEntFadeOut},
        {"settled", kEntFadeSettled, 12, 1, 0, 0, false, 255, kEntFadeSettled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIMESTEP = c.timestep;
        moveTo(player, c.playerMoved, 0, 0);
        // Makes the player's movement in this frame exactly playerMoved along x, whatever the
        // previous row left behind.
        zeroVec3(player->lastPos);
        Entity* e = entCreate();
        if (c.withSeq) SeqDoubles::attach(e)->type.ticksToFadeAwayAfterDeath = c.ticksToFade;
        e->fadeState = c.state;
        e->fadeByte = uint8_t(c.byte);
        frame();
        EXPECT_EQ(e->fadeByte, c.wantByte);
        EXPECT_EQ(e->fadeState, c.wantState);
        // No delete flag is set, so an entity whose byte reached 0 is still there to be checked.
        // It is freed here to keep it out of the next row's walk.
        entFree(e);
    }
}

// The quick one has a fade time of 0, so its 200 falls to 0 and it is freed in the first frame.
// The slow one loses 127.5 per tick, so it survives the first frame and goes in the second.
TEST_F(EntWalk, ADeletedEntityGoesInTheFrameItsFadeEnds) {
    FakeSeq* seq = nullptr;
    Entity* quick = critterAt(1, 0, 0, &seq);
    seq->type.ticksToFadeAwayAfterDeath = 0;
    quick->deleteFlags = kEntDeletedByServer;
    quick->fadeState = kEntFadeOut;
    quick->fadeByte = 200;
    Entity* slow = critterAt(2, 0, 0, &seq);
    seq->type.ticksToFadeAwayAfterDeath = 2;
    slow->deleteFlags = kEntDeletedByServer;
    slow->fadeState = kEntFadeOut;
    slow->fadeByte = 255;
    // The slots are kept because the entity pointers must not be read once the walk has freed
    // them.
    const int quickSlot = quick->slot, slowSlot = slow->slot;
    frame();
    EXPECT_FALSE(entSlotInUse(quickSlot));
    EXPECT_TRUE(entSlotInUse(slowSlot));
    EXPECT_EQ(entClientFrame().updated, 2);  // the player and the slow one
    frame();
    EXPECT_FALSE(entSlotInUse(slowSlot));
}

// Once settled, currOpacity moves towards alpha by 7/255 per tick. While fading in it takes alpha
// directly, so 0.8 arrives in one frame.
TEST_F(EntWalk, OpacityFollowsTheServerOnceSettled) {
    Entity* e = entCreate();
    e->alpha = 0.5f;
    e->currOpacity = 1;
    e->fadeState = kEntFadeSettled;
    frame();
    EXPECT_FLOAT_EQ(e->currOpacity, 1 - 7.0f / 255);
    // The way from 1 to 0.5 is 127.5/255, or 19 steps of 7. The extra frames show that it stops at
    // the target and does not run past it.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FLOAT_EQ(e->currOpacity, 0.5f);
    e->fadeState = kEntFadeIn;
    e->alpha = 0.8f;
    frame();
    EXPECT_FLOAT_EQ(e->currOpacity, 0.8f);
}

TEST_F(EntWalk, AStandingEntityRisesToAStepWithinOneUnit) {
    FakeSeq* seq = nullptr;
    Entity* e = critterAt(0, 0, 0, &seq);
    // Records the height 0 as the smoothed one, so that the jump to 3 has something to rise from.
    frame();
    moveTo(e, 0, 3, 0);
    float last = 0;
    for (int i = 0; i < 40; ++i) {
        frame();
        const float y = seq->data.rootMat[3][1];
        // The drawn height may trail the real one by at most 1, so it is at least 3 - 1 = 2 from
        // the first frame, and it may not sink on the way up.
        EXPECT_GE(y, 2 - 1e-4f) << i;
        EXPECT_GE(y, last) << i;
        last = y;
    }
    EXPECT_NEAR(last, 3, 0.01f);
    // The height drawn is also the one remembered, which is where the next frame's smoothing
    // starts.
    EXPECT_FLOAT_EQ(seq->data.smoothedPos[1], last);
}

TEST_F(EntWalk, AnEntityMovingTwoUnitsATickFollowsTheGround) {
    FakeSeq* seq = nullptr;
    Entity* e = critterAt(0, 0, 0, &seq);
    frame();
    for (int i = 1; i <= 5; ++i) {
        // Each frame covers 2 units in x while climbing 1.5. At that speed the root has to match
        // the entity's height at once, with no trailing.
        moveTo(e, 2.0f * float(i), 1.5f * float(i), 0);
        frame();
        EXPECT_FLOAT_EQ(seq->data.rootMat[3][1], 1.5f * float(i)) << i;
    }
    // Falling is never smoothed.
    moveTo(e, 12, -4, 0);
    frame();
    EXPECT_FLOAT_EQ(seq->data.rootMat[3][1], -4);
}

TEST_F(EntWalk, APausedFrameKeepsTheSmoothedHeight) {
    FakeSeq* seq = nullptr;
    Entity* e = critterAt(0, 0, 0, &seq);
    frame();
    // With no time passing the smoothing may not advance, so the root stays at 0 although the
    // entity is already at 3.
    TIMESTEP = 0;
    moveTo(e, 0, 3, 0);
    frame();
    EXPECT_FLOAT_EQ(seq->data.rootMat[3][1], 0);
    // A speed worked out over a TIMESTEP of 0 could become 0/0, and a NaN stored here would spoil
    // the frames that build on it.
    EXPECT_FALSE(std::isnan(seq->data.smoothedPos[1]));
}

TEST_F(EntWalk, RootPlacement) {
    FakeSeq* seq = SeqDoubles::attach(player);
    // A player tilted 90 degrees about z turns about a point 5 above its feet.
    Mat4 m;
    identityMat4(m);
    // The rows are the entity's axes, so its up axis now points along -x. The pivot is (10, 5, 0),
    // and going back 5 along the tilted up axis gives (15, 5, 0), the root position expected
    // below.
    setVec3(m[0], 0, 1, 0);
    setVec3(m[1], -1, 0, 0);
    setVec3(m[3], 10, 0, 0);
    entUpdateMat(player, m);
    copyVec3(player->lastPos, m[3]);
    setVec3(seq->data.geomScale, 2, 3, 4);
    seq->data.legScale = 1;  // ratio 0.5: the height axis grows by half again
    frame();
    EXPECT_FLOAT_EQ(seq->data.rootMat[3][0], 15);
    EXPECT_FLOAT_EQ(seq->data.rootMat[3][1], 5);
    EXPECT_FLOAT_EQ(seq->data.rootMat[0][1], 2);
    // The height scale 3 grows by half to 4.5, and the up axis points along -x, hence -4.5. The
    // other two axes keep their plain scales of 2 and 4.
    EXPECT_FLOAT_EQ(seq->data.rootMat[1][0], -4.5f);
    EXPECT_FLOAT_EQ(seq->data.rootMat[2][2], 4);

    // Set back along the forward axis in the game menu.
    FakeSeq* other = nullptr;
    Entity* e = critterAt(0, 0, 0, &other);
    other->type.placement = kEntTypePlacementSetBack;
    SeqDoubles::inGameMenu = true;
    frame();
    // The critter is not turned, so its forward axis is +z and setting it back by 0.8 gives a
    // negative z.
    EXPECT_FLOAT_EQ(other->data.rootMat[3][2], -0.8f);
    EXPECT_TRUE(entSeqStateTest(seq->data.state, kSeqStatePlayer));
    EXPECT_FALSE(entSeqStateTest(other->data.state, kSeqStatePlayer));
    (void)e;
}

TEST_F(EntWalk, TheGroundIsLookedUpOnlyAfterAMove) {
    FakeSeq* seq = nullptr;
    Entity* e = critterAt(0, 0, 0, &seq);
    e->lastPos[1] = -10000;  // as created
    SeqDoubles::groundTexture = 3;
    frame();
    EXPECT_EQ(SeqDoubles::rays, 1);
    EXPECT_TRUE(entSeqStateTest(seq->data.state, kSeqStateConcrete));
    EXPECT_TRUE(entSeqStateTest(seq->data.state, kSeqStateGround));
    EXPECT_EQ(seq->data.surfaceState, kSeqStateConcrete);

    // Standing still: no ray, the remembered surface again.
    std::fill(std::begin(seq->data.state), std::end(seq->data.state), 0u);
    // The state bits were just cleared and 0.005 is too small to count as a move, so the concrete
    // bit can only come from the remembered surfaceState.
    moveTo(e, 0.005f, 0, 0);
    frame();
    EXPECT_EQ(SeqDoubles::rays, 1);
    EXPECT_TRUE(entSeqStateTest(seq->data.state, kSeqStateConcrete));

    // The base texture's surface comes first, then the texture's own.
    SeqDoubles::groundSurface = 70;
    SeqDoubles::groundBaseSurface = 71;
    moveTo(e, 1, 0, 0);
    frame();
    EXPECT_EQ(seq->data.surfaceState, 71);
    // With no base surface, 0, the texture's own 70 is used.
    SeqDoubles::groundBaseSurface = 0;
    moveTo(e, 2, 0, 0);
    frame();
    EXPECT_EQ(seq->data.surfaceState, 70);

    // No hit: nothing remembered.
    SeqDoubles::groundTexture = 0;
    moveTo(e, 3, 0, 0);
    frame();
    EXPECT_EQ(seq->data.surfaceState, 0);
    // One ray for the first frame and one for each of the moves to x = 1, 2 and 3; the small shift
    // cast none.
    EXPECT_EQ(SeqDoubles::rays, 4);
}

TEST_F(EntWalk, PhysicsProxiesLiveNearTheFocusOnly) {
    SeqDoubles::physicsRunning = SeqDoubles::proxiesOn = true;
    FakeSeq* seq = nullptr;
    Entity* e = critterAt(10, 0, 0, &seq);
    setVec3(seq->type.capsuleSize, 3, 3, 3);  // radius 1.5, no straight part
    // The critter is 10 from the player, near enough for an actor. At 60 further down it is too
    // far and loses it.
    frame();
    ASSERT_NE(e->physicsActor, 0);
    const int actor = e->physicsActor;
    EXPECT_NE(std::find(SeqDoubles::log().begin(), SeqDoubles::log().end(), "capsule 1.5 0.0002"),
              SeqDoubles::log().end());
    // Emptied so that the move entry found below must come from the second frame, in which the
    // same actor is kept and moved, not made anew.
    SeqDoubles::log().clear();
    frame();
    EXPECT_EQ(e->physicsActor, actor);
    EXPECT_TRUE(std::any_of(SeqDoubles::log().begin(), SeqDoubles::log().end(),
                            [](const std::string& s) { return s.rfind("move actor", 0) == 0; }));

    moveTo(e, 60, 0, 0);
    frame();
    EXPECT_EQ(e->physicsActor, 0);
    // The actor has to be gone on the physics side too, not just forgotten by the entity.
    EXPECT_EQ(SeqDoubles::validActors.count(actor), 0u);

    moveTo(e, 10, 0, 0);
    frame();
    EXPECT_NE(e->physicsActor, 0);
    seq->data.curMove = kMoveAttack;
    // The critter is in range again, so the flag on its current move is what takes the proxy away.
    seq->moves[kMoveAttack].flags |= kSeqMoveNoProxy;
    seq->rebuildViews();
    frame();
    EXPECT_EQ(e->physicsActor, 0);

    SeqDoubles::physicsRunning = false;
    // A made-up handle: with physics not running, the walk still has to reset it to 0.
    e->physicsActor = 9;
    frame();
    EXPECT_EQ(e->physicsActor, 0);
}

TEST_F(EntWalk, TheFrameEndsWithTheSharedClearUps) {
    FakeSeq* a = nullptr;
    FakeSeq* b = nullptr;
    critterAt(1, 0, 0, &a);
    critterAt(2, 0, 0, &b);
    // One of the two critters has animation effects, so the count of 1 shows that the other is not
    // refreshed.
    b->data.hasAnimStateFx = true;
    entSeqStateSet(a->data.requested, 200);
    // Drops what the setup logged, so that the first and last entries belong to the frame itself.
    SeqDoubles::log().clear();
    frame();
    std::vector<std::string>& log = SeqDoubles::log();
    EXPECT_EQ(log.front(), "wind");
    EXPECT_NE(std::find(log.begin(), log.end(), "refresh Vekkori_Tall"), log.end());
    EXPECT_EQ(std::count(log.begin(), log.end(), "refresh Vekkori_Tall"), 1);
    EXPECT_EQ(log.back(), "triggers cleared");
    EXPECT_TRUE(entSeqStateTest(a->data.state, 200));  // requested on the way in
    // A request lasts one frame: it is copied into state and then cleared, so it must be set again
    // to hold.
    EXPECT_FALSE(entSeqStateTest(a->data.requested, 200));
    EXPECT_EQ(a->data.fxAlpha, 255);
}

TEST_F(EntWalk, NothingRunsWithoutAPlayer) {
    // Control is given up before the player is freed, because freeing the controlled entity hands
    // control back to the own player.
    Doubles::setControlled(nullptr);
    entFree(player);
    Entity* e = entCreate();
    frame();
    EXPECT_EQ(e->fadeByte, 0);
    // The wind is otherwise the first entry of a frame, so an empty log shows that the walk ended
    // before doing anything.
    EXPECT_TRUE(SeqDoubles::log().empty());
}

TEST_F(EntWalk, FreeingTheControlledOrPreviewEntity) {
    Entity* pet = entCreate();
    Doubles::setControlled(pet);
    entFree(pet);
    EXPECT_EQ(entPlayerPtr(), entOwnPlayer());
    Entity* preview = entCreate();
    SeqDoubles::camEnt = preview;
    entFree(preview);
    // The preview pointer must be cleared with the entity, or it would go on pointing at a freed
    // slot.
    EXPECT_EQ(SeqDoubles::camEnt, nullptr);
}

TEST_F(EntWalk, AFreedEntityTakesItsRagdollWithIt) {
    // Static, so the lambda can count without a capture. It outlives a run of the test, which is
    // why it is set to 0 separately.
    static int destroyed;
    destroyed = 0;
    // Takes the current table and replaces one entry, which leaves the other services as they
    // were.
    EntPhysicsServices phys = entSvcPhysics();
    phys.ragdollDestroy = [](Ragdoll*) { ++destroyed; };
    entSvcSetPhysics(phys);
    Entity* e = entCreate();
    // Just an aligned address that is not null. The replaced destroy function never looks inside
    // it.
    alignas(16) static unsigned char fakeRagdoll[16];
    e->ragdoll = reinterpret_cast<Ragdoll*>(fakeRagdoll);
    entFree(e);
    EXPECT_EQ(destroyed, 1);
    entFree(entCreate());  // without a ragdoll nothing is destroyed
    EXPECT_EQ(destroyed, 1);
}

// The whole name has to match apart from case, so a name one letter short finds nothing. The
// result is the chat handle, not the name that was searched for.
TEST_F(EntWalk, PlayerNamesAreFoundWithoutRegardToCase) {
    Entity* e = entCreate();
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    entCopyField(e->name, kEntNameSize, "Roreduzaro");
    entCopyField(e->pl->chatHandle, sizeof e->pl->chatHandle, "Roreduchat");
    EXPECT_STREQ(entFindByPlayerName("rOREDUZARO"), "Roreduchat");
    EXPECT_EQ(entFindByPlayerName("Roreduzar"), nullptr);
    EXPECT_EQ(entFindByPlayerName(nullptr), nullptr);
}

}  // namespace
