// Follow movement: the zones against a moving or standing target, a point that cannot be
// reached, the player's keys ending it, the saved pitch, the arrival actions and the server's
// walk to a point with the keys locked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "movement/view.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace {

// The hook lambdas capture nothing, so they can only record into a variable at file scope. SetUp
// empties it, so each test compares the whole list of events.
std::vector<std::string> g_events;

// The player entity e follows t, whose server id 77 is what a touch request should carry. No main
// loop runs here: a test places the entities, starts following and calls playerStickyUpdate once
// for each step. Nothing moves e between steps unless the test does so itself.
class Follow : public ::testing::Test {
protected:
    Entity* e = nullptr;
    Entity* t = nullptr;

    void SetUp() override {
        entResetForTests();
        cmdControlResetForTests();
        movementResetForTests();
        playerResetForTests();
        // Arriving at a character or door writes a request into the current input packet, so one
        // has to be open before any step runs. TearDown frees it.
        commNewInputPacket();
        g_events.clear();
        e = entCreate();
        t = entCreate();
        ASSERT_TRUE(e && t && e->motion && t->motion);
        t->serverId = 77;
        playerSetEnt(e);
        for (Entity* x : {e, t}) {
            // With a radius of 1 on both capsules, the gap between surfaces is the distance
            // between centres less 2. place() adds that 2 back.
            x->motion->capsule.radius = 1;
            x->motion->capsule.range = 1;
        }
        // Scales of 1 let the speeds in the tests be read directly as velscale: a target moving
        // 0.5 a tick is matched by a velscale of 0.5.
        e->motion->ground_scale[kSurfMaxSpeed] = 1;
        e->motion->air_scale[kSurfMaxSpeed] = 1;
        g_controlState.settings.velscale = 1;
        FollowHooks h;
        // The fixed handle 5 shows up again in the events, so "fade 5" proves that the indicator
        // made at the start is the one being faded.
        h.indicatorCreate = [](const Vec3) { return 5; };
        h.indicatorFade = [](int handle) { g_events.push_back("fade " + std::to_string(handle)); };
        h.indicatorDelete = [](int handle) { g_events.push_back("delete " + std::to_string(handle)); };
        h.worldObjectAction = [](int action, const Vec3) { g_events.push_back("action " + std::to_string(action)); };
        followSetHooks(h);
    }
    void TearDown() override {
        commFreeInputPacket();
        movementResetForTests();
        cmdControlResetForTests();
        // Two tests replace the part hooks or the sequence services. Both are global, so they go
        // back to their defaults here or the next test would inherit them.
        entSetPartHooks(EntPartHooks{});
        entSvcResetAll();
        playerResetForTests();
        entResetForTests();
    }

    // The target dist beyond the capsule surfaces ahead of the player (+z), moving on at speed
    // units a tick along +z.
    void place(float dist, float speed) {
        const Vec3 at = {0, 0, dist + 2};
        entSetPos(t, at);
        t->posHistoryIdx = 1;
        t->posHistory[0] = EntPosSample{{0, 0, dist + 2 - speed}, {0, 0, 0, 1}, 1000, 0};
        t->posHistory[1] = EntPosSample{{0, 0, dist + 2}, {0, 0, 0, 1}, 1100, 0};  // a tick later
    }
    // Following presses forward through the autorun source, separate from the player's own keys.
    // Bit 0 is the forward key.
    bool forwardHeld() const { return g_controlState.keyBytes[kControlSourceAutorun] & 1; }
};

TEST_F(Follow, ZonesSetTheSpeedAgainstAMovingOrStandingTarget) {
    // The zone limits depend on the target's kind and on whether the player is flying: a gap of 4
    // is in tow behind a critter on foot, while 8 is still keep-out behind a player. Both fall-in
    // speeds fit the target's 0.5 plus 0.025 for each unit of gap past 10: 0.75 at 20, and 1.025
    // at 31, which is cut to 1.
    const struct {
        int kind;
        bool flying;
        float dist, speed;
        const char* zone;
        float velscale;  // what it was (0.7) when the zone leaves it alone
        bool forward;
    } cases[] = {
        {kEntKindPlayer, false, 8, 0.5f, "keepout zone", 0.7f, false},
        {kEntKindPlayer, false, 11, 0.5f, "in tow zone", 0.5f, true},
        {kEntKindPlayer, false, 20, 0.5f, "fallin zone", 0.75f, true},
        {kEntKindPlayer, false, 31, 0.5f, "catchup zone", 1.0f, true},
        {kEntKindCritter, false, 2, 0.5f, "keepout zone", 0.7f, false},
        {kEntKindCritter, false, 4, 0.5f, "in tow zone", 0.5f, true},
        {kEntKindCritter, false, 26, 0.5f, "catchup zone", 1.0f, true},
        {kEntKindCritter, true, 11, 0.5f, "in tow zone", 0.5f, true},
        {kEntKindCritter, true, 31, 0.5f, "fallin zone", 1.0f, true},  // 1.025, limited
        // Standing still: stopped inside keep-out, walking on beyond it.
        {kEntKindPlayer, false, 8, 0.05f, "keepout zone", 0.0f, false},
        {kEntKindPlayer, false, 11, 0.05f, "catchup zone", 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.flying << " " << c.dist << " " << c.speed);
        entTypes[t->slot].kind = c.kind;
        movementState().block.flags = c.flying ? kBlockFlying : 0;
        place(c.dist, c.speed);
        ASSERT_TRUE(playerSetFollow(nullptr, t, 0, true, 0));
        // Set after following has started and just before the step, so that a zone which leaves
        // velscale alone still shows 0.7, while a standing target in keep-out shows 0.
        g_controlState.settings.velscale = 0.7f;
        playerStickyUpdate();
        EXPECT_STREQ(followState().zone, c.zone);
        EXPECT_FLOAT_EQ(g_controlState.settings.velscale, c.velscale);
        EXPECT_EQ(forwardHeld(), c.forward);
        EXPECT_TRUE(playerIsFollowing(t));  // arriving at an entity does not end following
        // Ends this case so that the next one makes a fresh start and does not merely switch
        // targets.
        playerStopFollow();
    }
}

TEST_F(Follow, ATargetComingTowardsThePlayerIsMetAtFullSpeedAndTheViewTurnsToIt) {
    const Vec3 at = {10, 0, 0};
    entSetPos(t, at);
    // The samples go from x = 11 to x = 10, one unit a tick towards the player at the origin. Yaw
    // 0 looks along +z, so turning to a target on +x gives a yaw of half pi.
    t->posHistory[0] = EntPosSample{{11, 0, 0}, {0, 0, 0, 1}, 1000, 0};
    t->posHistory[1] = EntPosSample{{10, 0, 0}, {0, 0, 0, 1}, 1100, 0};
    t->posHistoryIdx = 1;
    Mat3 west;  // facing -x, towards the player
    const Vec3 pyr = {0, -kHalfPi, 0};
    createMat3PYR(west, pyr);
    entSetMat(t, west);
    playerSetFollow(nullptr, t, 0, true, 0);
    g_controlState.settings.velscale = 0.2f;
    playerStickyUpdate();
    EXPECT_FLOAT_EQ(g_controlState.settings.velscale, 1);
    EXPECT_TRUE(forwardHeld());
    EXPECT_NEAR(g_controlState.pyr[1], kHalfPi, 1e-5f);
}

TEST_F(Follow, APointThatCannotBeReachedStopsAfterFortySteps) {
    const Vec3 point = {100, 0, 0};
    playerSetFollow(point, nullptr, 0, true, 0);
    EXPECT_EQ(followState().indicator, 5);
    // A leftover velocity, there to show that giving up also stops the player.
    e->motion->vel[0] = 3;
    // The player never moves, so the distance never shrinks. The first update sets the distance to
    // beat and the other 40 fail to beat it, which is still allowed. The 42nd update is the 41st
    // failure and ends following.
    for (int i = 0; i < 41; ++i) playerStickyUpdate();
    EXPECT_TRUE(playerIsFollowingAnything());
    EXPECT_TRUE(forwardHeld());
    playerStickyUpdate();  // the 41st step without getting closer
    EXPECT_FALSE(playerIsFollowingAnything());
    EXPECT_FALSE(forwardHeld());
    EXPECT_FLOAT_EQ(e->motion->vel[0], 0);
    EXPECT_EQ(g_events, std::vector<std::string>{"fade 5"});
}

TEST_F(Follow, PressingAMovementKeyEndsFollowingUnlessTheServerLockedTheKeys) {
    playerSetFollow(nullptr, t, 0, true, 0);
    place(20, 0.5f);
    // Following notices a key press by this counter having changed since the start. The press made
    // under the lock is not used up: once keyLock is 0 again, the same press ends following
    // without a new one.
    ++g_controlState.movementKeyPresses;
    g_controlState.keyLock = 1;
    playerStickyUpdate();
    EXPECT_TRUE(playerIsFollowingAnything());
    g_controlState.keyLock = 0;
    playerStickyUpdate();
    EXPECT_FALSE(playerIsFollowingAnything());
}

TEST_F(Follow, TheViewPitchIsSavedByTheFirstStartAndComesBackOnStopping) {
    Entity* other = entCreate();
    g_controlState.pyr[0] = 0.3f;
    playerSetFollow(nullptr, t, 0, true, 0);
    EXPECT_FLOAT_EQ(g_controlState.pyr[0], 0);
    // Differs from the saved 0.3 on purpose: if the second start saved the pitch again, 0.1 would
    // come back on stopping.
    g_controlState.pyr[0] = 0.1f;
    playerSetFollow(nullptr, other, 0, true, 0);  // already following: the first pitch stays
    EXPECT_TRUE(playerIsFollowing(other));
    EXPECT_FLOAT_EQ(playerView().cameraPitch, 0.3f);
    g_controlState.cameraYawOffset = 0.25f;
    playerStopFollow();
    EXPECT_FLOAT_EQ(g_controlState.pyr[0], 0.3f);
    EXPECT_FLOAT_EQ(g_controlState.pyr[1], 0.25f);  // the camera offset folded into the view
    EXPECT_FLOAT_EQ(g_controlState.cameraYawOffset, 0);
    // Nothing to follow starts nothing.
    EXPECT_FALSE(playerSetFollow(nullptr, nullptr, 0, true, 0));
}

TEST_F(Follow, ArrivingNearACharacterTouchesItAndNearADoorUsesIt) {
    entTypes[t->slot].kind = kEntKindNpc;
    place(5, 0);
    // The last argument is the action to carry out on arrival. With 0, as in the zone test,
    // following goes on after the target is reached; with 1 it ends here.
    playerSetFollow(nullptr, t, 0, true, 1);
    playerStickyUpdate();
    EXPECT_FALSE(playerIsFollowingAnything());
    // The outgoing packet is read through a received copy, in the order it was written: first the
    // command, then the id in a fixed number of bits.
    Packet* sent = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(sent, 1), uint32_t(kClientInputTouchNpc));
    EXPECT_EQ(pktGetBits(sent, kFollowTouchIdBits), 77u);
    EXPECT_EQ(sent->stream.errorFlags, 0u);
    pktFree(sent);

    // A new packet makes the door request the first thing in it; otherwise the read below would
    // find the earlier touch again.
    commNewInputPacket();
    entTypes[t->slot].kind = kEntKindDoor;
    playerSetFollow(nullptr, t, 0, true, 1);
    playerStickyUpdate();
    EXPECT_FALSE(playerIsFollowingAnything());
    sent = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(sent, 1), uint32_t(CLIENTINP_ENTER_DOOR)) << "the door request";
    pktFree(sent);
    // Far away nothing happens yet.
    place(40, 0);
    playerSetFollow(nullptr, t, 0, true, 1);
    playerStickyUpdate();
    EXPECT_TRUE(playerIsFollowingAnything());
}

TEST_F(Follow, APointReachedCarriesOutItsActionOnlyWithAValue) {
    const Vec3 here = {0.2f, 0, 0};
    // The third argument is the value, 9, and the last is the action, 3. Comparing the whole event
    // list also shows that the indicator is not faded when the action runs, only when it is
    // dropped.
    playerSetFollow(here, nullptr, 9, true, 3);
    playerStickyUpdate();
    EXPECT_EQ(g_events, std::vector<std::string>{"action 3"});
    EXPECT_FALSE(playerIsFollowingAnything());
    g_events.clear();
    playerSetFollow(here, nullptr, 0, true, 3);  // no value: the action is dropped
    playerStickyUpdate();
    EXPECT_EQ(g_events, (std::vector<std::string>{"fade 5"}));
    EXPECT_FALSE(playerIsFollowingAnything());
}

TEST_F(Follow, ADeadTargetThatIsNoPlayerEndsFollowing) {
    // Starts from the current hooks and changes one, so the others keep working. Only the entity
    // with server id 77 counts as dead.
    EntPartHooks parts = entParts();
    parts.isDead = [](const Entity* x) { return x->serverId == 77; };
    entSetPartHooks(parts);
    entTypes[t->slot].kind = kEntKindCritter;
    EXPECT_FALSE(playerCanFollowTarget(t));
    EXPECT_FALSE(playerCanFollowTarget(nullptr));
    entTypes[t->slot].kind = kEntKindPlayer;
    EXPECT_TRUE(playerCanFollowTarget(t));
    place(20, 0.5f);
    playerSetFollow(nullptr, t, 0, true, 0);
    // The kind changes while following is under way, which shows that each step checks the target
    // again and does not rely on the check at the start.
    entTypes[t->slot].kind = kEntKindCritter;
    playerStickyUpdate();
    EXPECT_FALSE(playerIsFollowingAnything());
}

TEST_F(Follow, ATargetInAMoveThatMayNotBeSelectedMayNotBeFollowed) {
    // Static because the service lambdas capture nothing and can only reach variables that outlive
    // the call. They are cleared by hand, since a static keeps its contents.
    static EntSeqData data;
    static EntSeqMove move;
    data = EntSeqData{};
    move = EntSeqMove{};
    EntSeqServices seq = entSvcSeq();
    seq.data = [](SeqInst*) { return &data; };
    seq.moveCount = [](const SeqInst*) { return 1; };
    seq.move = [](const SeqInst*, int i) -> const EntSeqMove* { return i == 0 ? &move : nullptr; };
    entSvcSetSeq(seq);
    // Only a non-null marker: the lambdas above ignore the pointer and return the statics. It is
    // set back to null before TearDown resets the entities, as it does not point at a real
    // SeqInst.
    t->seq = reinterpret_cast<SeqInst*>(&data);
    EXPECT_TRUE(playerCanFollowTarget(t));
    move.flags = kSeqMoveNotSelectable;
    EXPECT_FALSE(playerCanFollowTarget(t));
    t->seq = nullptr;
}

TEST_F(Follow, TheServersWalkToAPointLocksTheKeysUntilItArrives) {
    Packet* p = pktCreate(__FILE__, __LINE__);
    // The command is just the three coordinates of the point, x, y and z.
    for (float v : {0.0f, 0.0f, 30.0f}) pktSendF32(p, v);
    Packet* r = vtrtest::receivedCopy(p);
    playerFollowToPoint(r);
    pktFree(r);
    pktFree(p);
    EXPECT_TRUE(playerIsFollowingAnything());
    EXPECT_EQ(g_controlState.keyLock, 1);
    EXPECT_FLOAT_EQ(followState().point[2], 30);
    // The same press would end an ordinary follow. Here it is ignored, because the command set
    // keyLock, and arriving has to release that lock again.
    ++g_controlState.movementKeyPresses;
    playerStickyUpdate();
    EXPECT_TRUE(playerIsFollowingAnything());
    const Vec3 there = {0, 0, 30.8f};  // within half a unit of the capsule's surface
    entSetPos(e, there);
    playerStickyUpdate();
    EXPECT_EQ(g_controlState.keyLock, 0);
    EXPECT_FALSE(playerIsFollowingAnything());
    // A cut-short command changes nothing.
    Packet* bad = pktCreate(__FILE__, __LINE__);
    // One coordinate of three, so the read runs out before the point is complete and following
    // must not start.
    pktSendF32(bad, 1.0f);
    Packet* rb = vtrtest::receivedCopy(bad);
    playerFollowToPoint(rb);
    EXPECT_FALSE(playerIsFollowingAnything());
    pktFree(rb);
    pktFree(bad);
}

}  // namespace
