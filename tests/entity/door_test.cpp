// Doors: the walk-in step (approach, turns, walk speed, the door's named move), the record the
// server sends, the fade with its limits, the door exit around the forced move, the requests
// and the kick timer.
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/dooranim.h"
#include "entity/entplayer.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "entity/initclient.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/entity/seqkit.h"
#include "support/packetcopy.h"

using namespace enttest;

namespace {

constexpr int kStateForward = 1;
constexpr int kStateRunIn = 59;
// The lookup that SetUp installs answers this number for the name OPEN_DOOR, so the two must agree
// for the named-move test to find the bit.
constexpr int kStateOpenDoor = 300;
// The named-move test puts this flag on kMoveAttack. The walk-in then holds in state 8 for as long
// as the current move carries it.
constexpr uint32_t kMoveRunInFlag = 1u << 20;
const Vec3 kNear = {0, 0, 1};

// The hooks in SetUp are lambdas without captures, so whatever they read or record has to live at
// namespace scope. This clock counts seconds: the fade and the door requests are timed by it.
uint32_t g_now = 1000;
// The kick timer compares its packet's time with this second clock, which moves apart from g_now.
uint32_t g_now2000 = 500000;
// Sleeps asked for by the door code land here instead of being slept, so a test can check both
// their number and their length.
std::vector<uint32_t> g_sleeps;
bool g_linkUp = true;

// Answers radians, with 0 for the identity matrix, positive for a turn towards +x and negative
// towards -x.
float yawOf(const Entity* e) {
    Vec3 pyr;
    getMat3PYR(e->mat, pyr);
    return pyr[1];
}

class Door : public EntTest {
protected:
    // The door, client-start and comm modules keep their state between tests, so each test starts
    // by resetting them. Both clocks go back to fixed values, which lets a test work with absolute
    // times.
    void SetUp() override {
        EntTest::SetUp();
        dooranimResetForTests();
        initClientResetForTests();
        commResetForTests();
        g_gameVars.doorfade = 1;
        g_now = 1000;
        g_now2000 = 500000;
        g_sleeps.clear();
        dooranimSetClocksForTests([] { return g_now; }, [] { return g_now2000; });
        dooranimSetSleepForTests([](uint32_t ms) { g_sleeps.push_back(ms); });
        g_linkUp = true;
        dooranimSetLinkForTests([] { return g_linkUp; });
        // One tick per step. Tests that change the frame step need not put it back, because every
        // test passes through here first.
        TIMESTEP = 1;
        player = entCreate();
        entTypes[player->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, player);
        Doubles::setControlled(player);
        seq = SeqDoubles::attach(player);
        // The whole service table is copied, one hook is replaced and the table is stored again,
        // so the other animation services stay as they were. Names other than OPEN_DOOR answer -1.
        EntAnimationServices anim = entSvcAnimation();
        anim.stateBitFromName = [](const char* name) { return std::string(name) == "OPEN_DOOR" ? kStateOpenDoor : -1; };
        entSvcSetAnimation(anim);
    }
    void TearDown() override {
        // The controlled player and the door state are dropped first, while the base fixture is
        // still up.
        Doubles::setControlled(nullptr);
        dooranimResetForTests();
        EntTest::TearDown();
    }
    // Sends the record through the real receiver instead of filling the struct. The answer is
    // whatever record is current afterwards, so when the receiver refuses the new one the caller
    // gets the previous record back, as the NaN case below relies on.
    DoorAnimState* start(const Vec3 a, const Vec3 b, const char* move = nullptr) {
        Packet* p = receivedFrom(7, [&](Packet* w) { writeDoorAnim(w, a, b, 3.7f, move, 2); });
        receiveDooranim(p);
        pktFree(p);
        return dooranim_Current();
    }
    // The order is part of the protocol: the entry point, the second point, the value, a flag bit,
    // the move name only if that bit is set, then the state in 32 bits. Leaving the bit and the
    // name out of step would shift the state that follows.
    static void writeDoorAnim(Packet* w, const Vec3 a, const Vec3 b, float value, const char* move, uint32_t state) {
        for (int i = 0; i < 3; ++i) pktSendF32(w, a[i]);
        for (int i = 0; i < 3; ++i) pktSendF32(w, b[i]);
        pktSendF32(w, value);
        pktSendBits(w, 1, move ? 1 : 0);
        if (move) pktSendString(w, move);
        pktSendBits(w, 32, state);
    }
    // The body is one bit. The packet id matters just as much, because the handler weighs it
    // against the id noted at the last forced move.
    void doorExit(uint32_t packetId, bool wait) {
        Packet* p = receivedFrom(packetId, [&](Packet* w) { pktSendBits(w, 1, wait ? 1 : 0); });
        receiveDoorexit(p);
        pktFree(p);
    }
    // Steps until the walk leaves the state (or the limit); answers the steps taken.
    int runWhile(DoorAnimState* a, int state, int limit = 400) {
        // The limit keeps a walk that never leaves its state from hanging the test. In that case
        // the limit itself is returned and the state is unchanged, so callers assert the state
        // afterwards.
        int n = 0;
        while (a->state == state && n < limit) {
            dooranim_Step(a, player);
            ++n;
        }
        return n;
    }
    bool seqState(int bit) const { return entSeqStateTest(seq->data.state, bit); }

    SeqDoubles seqs;
    Entity* player = nullptr;
    FakeSeq* seq = nullptr;
};

// ---- The walk-in step

TEST_F(Door, AnApproachFiveDegreesOffWalksStraightToTheTarget) {
    // The player stands at the origin, so the way to A is straight along z and the leg from A to B
    // bends by 5 degrees. B comes to about (0.349, 0, 13.985).
    const Vec3 a = {0, 0, 10};
    const float off = 5 * 3.14159265f / 180;
    const Vec3 b = {4 * std::sin(off), 0, 10 + 4 * std::cos(off)};
    DoorAnimState* anim = start(a, b);
    ASSERT_NE(anim, nullptr);
    // The first step settles the route. For so small a bend it moves the entry point from A to B,
    // which leaves one straight line to walk.
    dooranim_Step(anim, player);
    EXPECT_FLOAT_EQ(anim->entryPos[0], b[0]);
    EXPECT_FLOAT_EQ(anim->entryPos[2], b[2]);
    // C lies 3 past B along the line from where the entity stood.
    const float len = std::sqrt(b[0] * b[0] + b[2] * b[2]);
    // With len about 13.989, C comes to roughly (0.423, 0, 16.984).
    EXPECT_NEAR(anim->stepPos[0], b[0] + 3 * b[0] / len, 1e-4);
    EXPECT_NEAR(anim->stepPos[2], b[2] + 3 * b[2] / len, 1e-4);
    int steps = 0;
    float worst = 0;
    // The loop ends when the step answers 0, which it does once the walk has finished. The count
    // only stops a walk that never ends.
    while (dooranim_Step(anim, player) && steps++ < 400) {
        // Every position lies on the ray from the start through B.
        const float* p = player->mat[3];
        // The cross product in the x-z plane divided by the length of B is the perpendicular
        // distance from the line, so worst holds the largest sideways drift of the walk.
        worst = std::max(worst, std::fabs(p[0] * b[2] - p[2] * b[0]) / len);
    }
    EXPECT_EQ(anim->state, kDoorAnimFinished);
    EXPECT_LT(worst, 0.01f);
    // The walk stops on C itself and does not overshoot by part of a step.
    EXPECT_NEAR(player->mat[3][2], anim->stepPos[2], 1e-4);
    // Without a move name the fade-out is asked for by the walk; with one it waits for the move to
    // end, as the named-move test shows.
    EXPECT_TRUE(anim->flags & kDoorAnimFlagFadeOut);
    EXPECT_TRUE(seqState(kStateForward));
}

TEST_F(Door, AnApproachAtAnAngleKeepsTheEntryPoint) {
    const Vec3 a = {0, 0, 10};
    const Vec3 b = {6, 0, 16};  // 45 degrees off
    DoorAnimState* anim = start(a, b);
    dooranim_Step(anim, player);
    // At 45 degrees the corner is kept: A stays the entry point, so the walk has two legs instead
    // of one cut across to B.
    EXPECT_FLOAT_EQ(anim->entryPos[0], 0);
    EXPECT_FLOAT_EQ(anim->entryPos[2], 10);
    // The last step of the first leg ends on the entry point.
    Vec3 last = {};
    // Positions are copied only while the state is still 4 after the step. The last copy being the
    // entry point means that the step which arrives stays in state 4, and the change to 5 comes
    // with the next one.
    for (int i = 0; i < 100 && anim->state <= 4; ++i) {
        dooranim_Step(anim, player);
        if (anim->state == 4) copyVec3(last, player->mat[3]);
    }
    EXPECT_EQ(anim->state, 5);
    EXPECT_NEAR(last[0], 0, 1e-4);
    EXPECT_NEAR(last[2], 10, 1e-4);
}

TEST_F(Door, TurnsToTheEntryPointAtTheSameRateBothWays) {
    struct Case {
        float side;  // +1 right, -1 left
        float timestep;
        float expected;
    };
    // The turn is 0.15 radians a tick, scaled by the frame step: two ticks give 0.3 and half a
    // tick 0.075. The left-hand cases must give the same amounts with the sign reversed.
    for (const Case& c : {Case{1, 1, 0.15f}, Case{-1, 1, -0.15f}, Case{1, 2, 0.3f}, Case{-1, 0.5f, -0.075f}}) {
        const Mat3 identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // The case before has turned the player, so orientation and position are put back;
        // otherwise the yaw would add up from case to case.
        entSetMat(player, identity);
        const Vec3 origin = {0, 0, 0};
        entSetPos(player, origin);
        TIMESTEP = c.timestep;
        // The target lies one radian to the side, far more than the largest single turn of 0.3, so
        // no case reaches its heading and the full rate shows.
        const Vec3 a = {c.side * 10 * std::sin(1.0f), 0, 10 * std::cos(1.0f)};
        DoorAnimState* anim = start(a, a);
        // A fresh record starts in state 2. This one call moves it on to 3 and already makes the
        // first part of the turn.
        EXPECT_EQ(dooranim_Step(anim, player), 1);
        EXPECT_EQ(anim->state, 3);
        EXPECT_NEAR(yawOf(player), c.expected, 1e-5) << c.side << " " << c.timestep;
        EXPECT_NEAR(player->mat[3][2], 0, 1e-6);  // no step while turning
    }
}

TEST_F(Door, WalkSpeedReachesItsCapAfterSevenTicksOnBothLegs) {
    // The entry point is straight ahead, so no tick is spent on turning, and at 20 away it is not
    // reached within the nine ticks: they cover only 4.2.
    const Vec3 a = {0, 0, 20};
    DoorAnimState* anim = start(a, a);
    std::vector<float> speeds;
    for (int tick = 0; tick < 9; ++tick) {
        dooranim_Step(anim, player);
        speeds.push_back(anim->stepSpeed);
    }
    // Speed grows by 0.1 a tick from the first tick on, so index 5, the sixth tick, holds 0.6. The
    // seventh reaches 0.7 and later ticks stay there.
    EXPECT_NEAR(speeds[5], 0.6f, 1e-5);
    EXPECT_NEAR(speeds[6], 0.7f, 1e-5);
    EXPECT_NEAR(speeds[8], 0.7f, 1e-5);
    // Beyond the entry point the cap scales with the frame step too: a cap of 0.7 a frame there
    // would walk the last leg at twice the speed at 60 frames a second (0.7 in a half tick)...
    runWhile(anim, 4);
    ASSERT_EQ(anim->state, 5);
    // Half a tick allows half the distance: 0.7 x 0.5 = 0.35.
    TIMESTEP = 0.5f;
    dooranim_Step(anim, player);
    EXPECT_NEAR(anim->stepSpeed, 0.35f, 1e-5);
    // ... and, at 15 frames a second, halve the walk the moment it passes the entry point.
    TIMESTEP = 2;
    const Vec3 origin = {0, 0, 0};
    // The first walk has moved the player up to the entry point, so it returns to the origin
    // before the same record is walked again at two ticks a frame.
    entSetPos(player, origin);
    DoorAnimState* slow = start(a, a);
    // One call for each phase in turn. A call whose state has already been passed returns at once
    // with 0 steps.
    runWhile(slow, 2);
    runWhile(slow, 3);
    runWhile(slow, 4);
    ASSERT_EQ(slow->state, 5);
    // The speed on crossing into the last leg is 0.7 x 2 = 1.4, and the next step has to keep it.
    const float before = slow->stepSpeed;
    EXPECT_NEAR(before, 1.4f, 1e-5);
    dooranim_Step(slow, player);
    EXPECT_NEAR(slow->stepSpeed, 1.4f, 1e-5);
}

TEST_F(Door, ANamedMoveStopsAtTheEntryPointAndWaitsForItsRunIn) {
    seq->moves[kMoveAttack].flags |= kMoveRunInFlag;
    seq->rebuildViews();
    const Vec3 a = {0, 0, 5};
    const Vec3 b = {4, 0, 9};
    DoorAnimState* anim = start(a, b, "OPEN_DOOR");
    // Every step on the way must answer 1, since a 0 would tell the caller that the walk is over
    // before the move has played.
    for (int i = 0; i < 200 && anim->state < 8; ++i) EXPECT_EQ(dooranim_Step(anim, player), 1);
    ASSERT_EQ(anim->state, 8);
    // The player stands on the entry point (0, 0, 5) and has not walked on towards B: the named
    // move takes the place of the second leg.
    EXPECT_NEAR(player->mat[3][0], 0, 1e-4);
    EXPECT_NEAR(player->mat[3][2], 5, 1e-4);
    EXPECT_FALSE(anim->flags & kDoorAnimFlagFadeOut);  // not with a move name
    // Two bits are raised together: the one looked up from the move's name and the fixed run-in
    // bit.
    EXPECT_TRUE(seqState(kStateOpenDoor));
    EXPECT_TRUE(seqState(kStateRunIn));
    // Facing C.
    EXPECT_NEAR(yawOf(player), std::atan2(anim->stepPos[0], anim->stepPos[2] - 5), 0.01);
    // As long as the current move carries the run-in flag the state holds at 8, however many steps
    // are made.
    seq->data.curMove = kMoveAttack;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dooranim_Step(anim, player), 1);
    EXPECT_EQ(anim->state, 8);
    // A move without the flag means that the run-in is over. One step then finishes the walk and
    // raises the fade-out flag; that step still answers 1, and only the next answers 0.
    seq->data.curMove = kMoveReady;
    EXPECT_EQ(dooranim_Step(anim, player), 1);
    EXPECT_EQ(anim->state, kDoorAnimFinished);
    EXPECT_TRUE(anim->flags & kDoorAnimFlagFadeOut);
    EXPECT_EQ(dooranim_Step(anim, player), 0);
}

TEST_F(Door, UnknownStatesWaitAndFinishedOnesReportDone) {
    // This record is never handed to the driver, as the step works on any record it is given.
    DoorAnimState anim{};
    // A state the step does not know is left as it is and answers 1, so a strange number from the
    // server reads as still busy and not as done.
    for (int state : {0, 1, 11, -4}) {
        anim.state = state;
        EXPECT_EQ(dooranim_Step(&anim, player), 1) << state;
        EXPECT_EQ(anim.state, state);
    }
    for (int state : {kDoorAnimFinished, kDoorAnimReported}) {
        anim.state = state;
        EXPECT_EQ(dooranim_Step(&anim, player), 0);
    }
}

// ---- The record and its driver

TEST_F(Door, ASecondRecordReplacesTheFirstAndACutShortOneNothing) {
    const Vec3 a = {1, 2, 3}, b = {4, 5, 6};
    DoorAnimState* first = start(a, b, "OPEN_DOOR");
    ASSERT_NE(first, nullptr);
    // The value travels as the float 3.7 and is kept as a whole number, with the fraction dropped.
    EXPECT_EQ(first->value, 3);
    EXPECT_STREQ(first->animation, "OPEN_DOOR");
    EXPECT_EQ(first->state, 2);
    DoorAnimState* second = start(b, a);
    EXPECT_EQ(dooranim_Current(), second);
    // The second record has no name, and the first one's OPEN_DOOR must not linger in it.
    EXPECT_EQ(second->animation, nullptr);
    EXPECT_FLOAT_EQ(second->entryPos[0], 4);

    Packet* cut = receivedFrom(8, [&](Packet* w) { writeDoorAnim(w, a, b, 1, "Vekkori", 2); });
    // Taking 8 bits off the end leaves the 32-bit state incomplete, while the fields before it
    // still read well. The receiver has to notice the failed read before it replaces the current
    // record.
    cut->stream.bitLength -= 8;
    receiveDooranim(cut);
    pktFree(cut);
    EXPECT_EQ(dooranim_Current(), second);
    // A coordinate that is not a number is refused as well, although the packet itself reads in
    // full.
    const Vec3 nan = {NAN, 0, 0};
    start(nan, b);
    EXPECT_EQ(dooranim_Current(), second);
}

TEST_F(Door, TheDriverReportsTheEndOnceAndFadesOutOnce) {
    const Vec3 a = {0, 0, 2};
    DoorAnimState* anim = start(a, a);
    Packet* input = commInputPacket();
    // The input packet is shared and may already hold data, so only its growth is measured.
    const uint32_t before = input->stream.bitLength;
    int frames = 0;
    while (anim->state != kDoorAnimReported && frames++ < 200) dooranim_ClientUpdate();
    EXPECT_EQ(anim->state, kDoorAnimReported);
    EXPECT_TRUE(dooranim_IsBlack());
    // Further updates on a reported record must write nothing more; a second report would show in
    // the length below.
    for (int i = 0; i < 5; ++i) dooranim_ClientUpdate();
    // The same command is packed into an empty packet to learn its size, which spares the test a
    // fixed bit count.
    Packet* expected = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(expected, 1, CLIENTINP_DOORANIM_DONE);
    EXPECT_EQ(input->stream.bitLength - before, expected->stream.bitLength);
    pktFree(expected);
}

// ---- Fade

TEST_F(Door, SetFadeClampsToItsRange) {
    struct Case {
        float in, out;
    };
    // NaN fails every comparison, so a clamp made only of less-than and greater-than tests would
    // let it through. Here it has to become 0.
    for (const Case& c : {Case{150, 100}, Case{-5, 0}, Case{NAN, 0}, Case{40, 40}, Case{100, 100}}) {
        dooranim_SetFade(c.in);
        EXPECT_EQ(dooranim_CurrentFade(), c.out) << c.in;
    }
}

TEST_F(Door, AFadeTakesFifteenStepsAndBlackEndsAfterThirtySeconds) {
    dooranim_FadeOut();
    // Each drawn frame adds 100 / 15, about 6.67, so 14 frames give 93.33 and the fifteenth
    // reaches 100.
    for (int i = 0; i < 14; ++i) dooranim_DrawFade();
    EXPECT_NEAR(dooranim_CurrentFade(), 100.0f * 14 / 15, 1e-3);
    dooranim_DrawFade();
    EXPECT_EQ(dooranim_CurrentFade(), 100);
    // At exactly 30 seconds the screen is still black; the limit takes effect at 31.
    g_now += 30;
    dooranim_DrawFade();
    EXPECT_TRUE(dooranim_IsBlack());
    g_now += 1;
    dooranim_DrawFade();
    EXPECT_EQ(dooranim_CurrentFade(), 0);
    EXPECT_FALSE(dooranim_IsBlack());
    // A forced black, at the clock's very start, ends the same way.
    g_now = 0;
    // This black begins at time 0, so code that took a start time of 0 to mean no start would
    // never end it.
    dooranim_SetFade(100);
    dooranim_DrawFade();
    g_now = 31;
    dooranim_DrawFade();
    EXPECT_EQ(dooranim_CurrentFade(), 0);

    g_gameVars.doorfade = 0;
    dooranim_FadeOut();
    EXPECT_FALSE(dooranim_IsBlack());
}

// ---- Door exit

TEST_F(Door, AnExitWaitNoNewerThanTheForcedMoveFadesStraightIn) {
    g_frame.gameState = kGameStateCoreStart;
    entReceiveState()->maxPacketIdSeen = 40;
    // Notes the highest packet id seen so far, 40, as the time of the forced move. An exit with
    // the same id is not newer, so its move has already been made and there is nothing to wait
    // for.
    dooranim_OnForcedMove();
    // The screen has to be black here, because an exit on a clear screen only drops the record.
    dooranim_SetFade(100);
    doorExit(40, true);
    EXPECT_EQ(dooranim_ExitState(), kDoorExitNone);
    EXPECT_FALSE(dooranim_IsBlack());
    EXPECT_EQ(g_frame.gameState, kGameStatePlay);
}

TEST_F(Door, ANewerExitWaitsForTheForcedMoveAndTheLoads) {
    start(kNear, kNear);
    entReceiveState()->maxPacketIdSeen = 40;
    dooranim_OnForcedMove();
    dooranim_SetFade(100);
    // 41 is newer than the 40 noted at the forced move, so the move belonging to this exit is
    // still to come and the screen stays black.
    doorExit(41, true);
    EXPECT_EQ(dooranim_ExitState(), kDoorExitWaiting);
    EXPECT_EQ(dooranim_Current(), nullptr);  // the record goes with the exit
    // Static so that the lambdas below can reach them without captures. Statics keep their values,
    // hence the assignments that follow.
    static bool pending;
    static int preloads;
    pending = true;
    preloads = 0;
    DoorGfxServices gfx;
    gfx.loadsPending = [] { return pending; };
    gfx.preloadTextures = [] { ++preloads; };
    doorSetGfxServices(gfx);
    // The forced move now carries 42, past the exit's 41. That ends the wait, and the loading
    // phase starts with a single texture preload.
    entReceiveState()->maxPacketIdSeen = 42;
    dooranim_OnForcedMove();
    EXPECT_EQ(dooranim_ExitState(), kDoorExitLoading);
    EXPECT_EQ(preloads, 1);
    // While loads are pending a drawn frame sleeps once for kDoorLoadWaitMs and holds the fade at
    // 100, so the unfinished scene stays hidden.
    dooranim_DrawFade();
    EXPECT_EQ(g_sleeps, std::vector<uint32_t>{kDoorLoadWaitMs});
    EXPECT_EQ(dooranim_ExitState(), kDoorExitLoading);
    EXPECT_EQ(dooranim_CurrentFade(), 100);
    pending = false;
    // With the loads done, this one call ends the exit and takes the first step of the fade-in,
    // without another sleep.
    dooranim_DrawFade();
    EXPECT_EQ(dooranim_ExitState(), kDoorExitNone);
    EXPECT_EQ(g_sleeps.size(), 1u);
    EXPECT_LT(dooranim_CurrentFade(), 100);
    EXPECT_FALSE(dooranim_IsBlack());
    // A lost link clears the screen at once.
    dooranim_SetFade(100);
    g_linkUp = false;
    dooranim_DrawFade();
    EXPECT_EQ(dooranim_CurrentFade(), 0);
}

TEST_F(Door, AnExitWhileNotBlackOnlyDropsTheRecord) {
    start(kNear, kNear);
    // Both the game state and the received character are set up, to show that an exit on a clear
    // screen does not move the game on to play.
    g_frame.gameState = kGameStateShowcase;
    initClientNoteCharacterReceived();
    doorExit(5, true);
    EXPECT_EQ(dooranim_ExitState(), kDoorExitNone);
    EXPECT_EQ(dooranim_Current(), nullptr);
    EXPECT_EQ(g_frame.gameState, kGameStateShowcase);
    receiveDoorexit(nullptr);  // a lost link: no packet
    EXPECT_EQ(dooranim_Current(), nullptr);
    EXPECT_FALSE(dooranim_ExitWaiting()) << "no exit began";
}

// The controls wait out the first ticks after an exit, then take input again.
TEST_F(Door, TheControlsWaitTenTicksAfterAnExitBegan) {
    EXPECT_FALSE(dooranim_ExitWaiting());
    dooranim_SetFade(100);
    doorExit(41, false);
    EXPECT_TRUE(dooranim_ExitWaiting());
    // This wait follows real time and not the fixture's clocks. Ten ticks are about 333 ms, which
    // leaves some 67 ms to spare; the check before the sleep has to run within those 333 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // more than 10 ticks of 1/30 s
    EXPECT_FALSE(dooranim_ExitWaiting());
}

// ---- Requests and the kick timer

TEST_F(Door, RequestsCarryTheirFieldsAndStayPendingTenSeconds) {
    Packet* input = commInputPacket();
    const uint32_t before = input->stream.bitLength;
    const float where[3] = {1.5f, -2, 3};
    dooranim_SendEnterDoor(where, "Roreduzaro_Hall");
    // Null arguments are allowed: the flag bit becomes 1 with no coordinates after it, and the
    // name is sent as "0".
    dooranim_SendEnterDoor(nullptr, nullptr);
    dooranim_SendEnterBaseChoice(nullptr, 300);
    Packet* copy = vtrtest::receivedCopy(input);
    // Reading starts where the input packet ended before the requests, past anything it already
    // held.
    bsSetCursorBitPosition(&copy->stream, before);
    EXPECT_EQ(pktGetBitsPack(copy, 1), uint32_t(CLIENTINP_ENTER_DOOR));
    EXPECT_EQ(pktGetBits(copy, 1), 0u);
    // The three coordinates have exact binary forms, so they can be compared without a tolerance.
    for (float f : where) EXPECT_EQ(pktGetF32(copy), f);
    EXPECT_STREQ(pktGetString(copy), "Roreduzaro_Hall");
    EXPECT_EQ(pktGetBitsPack(copy, 1), uint32_t(CLIENTINP_ENTER_DOOR));
    EXPECT_EQ(pktGetBits(copy, 1), 1u);
    EXPECT_STREQ(pktGetString(copy), "0");
    EXPECT_EQ(pktGetBitsPack(copy, 1), uint32_t(CLIENTINP_ENTER_BASE_CHOICE));
    EXPECT_EQ(pktGetBitsAuto(copy), 300u);
    EXPECT_STREQ(pktGetString(copy), "0");
    EXPECT_EQ(copy->stream.errorFlags, 0u);
    pktFree(copy);

    struct Case {
        uint32_t later;
        bool pending;
    };
    // The delays add up, since the clock is never set back: the request is 0, 10, 21 and 21
    // seconds old at the four checks.
    for (const Case& c : {Case{0, true}, Case{10, true}, Case{11, false}, Case{0, false}}) {
        g_now += c.later;
        EXPECT_EQ(dooranim_DoorRequestPending(), c.pending) << c.later;
    }
    // A new request would be pending for its full time, but the arrival of an exit answers it at
    // once.
    dooranim_SendEnterDoor(nullptr, nullptr);
    doorExit(3, false);
    EXPECT_FALSE(dooranim_DoorRequestPending());
}

TEST_F(Door, TheKickTimerCountsDownToZero) {
    static std::vector<std::string> drawn;
    drawn.clear();
    EntFontServices font;
    // Each draw becomes one string of key, seconds and flags, so a single comparison covers all
    // three.
    font.printTextFlags = [](float, float, int flags, float, float, const char* key, int argument) {
        drawn.push_back(std::string(key) + " " + std::to_string(argument) + " " + std::to_string(flags));
    };
    entSvcSetFont(font);
    // -1 means that no timer runs, which keeps it apart from a timer that has reached 0; with -1
    // nothing is drawn.
    EXPECT_EQ(dooranim_KickTimeLeft(), -1);
    dooranim_DrawKickTimer(false);
    EXPECT_TRUE(drawn.empty());
    struct Case {
        uint32_t kick;
        bool disconnect;
        const char* text;
    };
    // The clock stands at 500000, so a kick time of 500025 leaves 25 seconds. One at 499997 is
    // already past and shows 0, not -3.
    for (const Case& c : {Case{g_now2000 + 25, false, "LeavingMissionTime 25 90"},
                          Case{g_now2000 - 3, true, "LeavingMissionTimeDisconnect 0 90"}}) {
        Packet* p = receivedFrom(9, [&](Packet* w) { pktSendBits(w, 32, c.kick); });
        receiveMissionKicktimer(p);
        pktFree(p);
        drawn.clear();
        dooranim_DrawKickTimer(c.disconnect);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0], c.text);
    }
    // A time far ahead still counts as a positive number of seconds.
    Packet* far = receivedFrom(9, [&](Packet* w) { pktSendBits(w, 32, 0xFFFFFFF0u); });
    receiveMissionKicktimer(far);
    pktFree(far);
    EXPECT_EQ(dooranim_KickTimeLeft(), INT32_MAX);
    dooranim_ClearKickTimer();
    EXPECT_EQ(dooranim_KickTimeLeft(), -1);
}

}  // namespace
