// The sequencer states that movement sets from the last input of the frame: strafing or, for a
// body that turns towards where it moves, walking; the turned-around body's reversed forward;
// and the flyer's rise while up was held longer than down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/seqstate.h"
#include "app/cmdcontrol.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entservices.h"
#include "movement/control.h"
#include "movement/moveinput.h"
#include "movement/movestates.h"
#include "movement/player.h"
#include "movement/view.h"

namespace {

// Each test writes input straight into the shared movement, view and control state, calls
// movementSetStateBits on one entity and reads the resulting bits out of g_data. No real sequencer
// takes part: the entity's sequencer pointer is the address of g_data, and the installed data
// service returns g_data whatever it is asked about. State numbers are looked up by name through
// the animation service, so set-up has to install that lookup before a test runs. The tables
// replace g_data before each case, which keeps one case's bits from satisfying the next.
EntSeqData g_data;
EntSeqType g_type;
EntSeqData* seqData(SeqInst*) { return &g_data; }

class MoveStates : public ::testing::Test {
protected:
    Entity* e = nullptr;

    void SetUp() override {
        entResetForTests();
        playerResetForTests();
        cmdControlResetForTests();
        movementResetForTests();
        g_type = EntSeqType{};
        g_data = EntSeqData{};
        g_data.type = &g_type;
        EntSeqServices seq = entSvcSeq();
        seq.data = &seqData;
        entSvcSetSeq(seq);
        EntAnimationServices anim = entSvcAnimation();
        anim.stateBitFromName = &seqGetStateNumberFromName;
        entSvcSetAnimation(anim);
        e = entCreate();
        // Only an opaque handle: seqData ignores its argument, so the address is never read as a
        // SeqInst on that path.
        e->seq = reinterpret_cast<SeqInst*>(&g_data);
    }
    void TearDown() override {
        // The handle goes before the entities are reset, because it points at a global and not at
        // a sequencer an entity could own.
        e->seq = nullptr;
        movementResetForTests();
        cmdControlResetForTests();
        entSvcResetAll();
        playerResetForTests();
        entResetForTests();
    }
};

TEST_F(MoveStates, TheLastInputNamesTheWalkOfTheBody) {
    struct Case {
        const char* what;
        bool settingNoStrafe, typeNoStrafe;
        float turnTimer;
        float side, fwd;
        // Bits in neither list are not checked.
        std::vector<int> set, unset;
    };
    // For a turning body either side counts as forward, unless it is also backing. A turn timer of
    // 5 then swaps the result: side 1 gives forward and ends as backward, while fwd -1 gives
    // backward and ends as forward.
    const Case cases[] = {
        {"strafing right", false, false, 0, 1, 0, {kStateStepRight}, {kStateForward, kStateStepLeft}},
        {"strafing left", false, false, 0, -1, 0, {kStateStepLeft}, {kStateForward, kStateStepRight}},
        {"the type turns the body: a sideways walk", false, true, 0, 1, 0, {kStateForward},
         {kStateStepRight, kStateBackward}},
        {"the setting turns the body", true, false, 0, -1, 0, {kStateForward}, {kStateStepLeft}},
        {"turned around, sideways is backward", false, true, 5, 1, 0, {kStateBackward},
         {kStateForward, kStateStepRight}},
        {"a timer at 1 has finished turning", false, true, 1, 1, 0, {kStateForward}, {kStateBackward}},
        {"sideways while backing walks backward", false, true, 0, 1, -1, {kStateBackward},
         {kStateForward, kStateStepRight}},
        {"backing while turned around walks forward", false, true, 5, 0, -1, {kStateForward},
         {kStateBackward}},
        {"forward", false, false, 0, 0, 1, {kStateForward}, {kStateBackward}},
        {"forward while turned around", false, true, 5, 0, 1, {kStateBackward}, {kStateForward}},
        {"no input", false, false, 0, 0, 0, {}, {kStateForward, kStateBackward, kStateStepLeft, kStateStepRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_data = EntSeqData{};
        // Replacing g_data also cleared its type pointer, so it is set again before the type's
        // noStrafe can be found.
        g_data.type = &g_type;
        g_type.noStrafe = c.typeNoStrafe;
        g_controlState.settings.nostrafe = c.settingNoStrafe;
        playerView().turnTimer = c.turnTimer;
        movementState().lastInputVel[0] = c.side;
        movementState().lastInputVel[2] = c.fwd;
        movementSetStateBits(e);
        for (int s : c.set) EXPECT_TRUE(seqGetState(g_data.state, s)) << s;
        for (int s : c.unset) EXPECT_FALSE(seqGetState(g_data.state, s)) << s;
    }
}

TEST_F(MoveStates, AFlyerRisesWhileUpWasHeldLongerThanDown) {
    struct Case {
        bool flying;
        int up, down;
        bool jump;
    };
    // The comparison is strict: 300 against 100 rises, 200 against 200 does not.
    const Case cases[] = {
        {true, 300, 100, true},
        {true, 100, 300, false},
        {true, 200, 200, false},
        {false, 300, 0, false},  // on foot a jump comes from the motion state alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flying << " " << c.up << " " << c.down);
        g_data = EntSeqData{};
        g_data.type = &g_type;
        movementState().block.flags = c.flying ? kBlockFlying : 0;
        moveKeys().holds[kControlKeyUp] = c.up;
        moveKeys().holds[kControlKeyDown] = c.down;
        movementSetStateBits(e);
        EXPECT_EQ(seqGetState(g_data.state, kStateJump), c.jump);
    }
}

TEST_F(MoveStates, TakenControlsSetNoWalk) {
    movementState().block.flags = kBlockControlsIgnored;
    movementState().lastInputVel[2] = 1;
    movementSetStateBits(e);
    EXPECT_FALSE(seqGetState(g_data.state, kStateForward));
    // The controls-ignored flag is still set here, so the forward bit can only come from this
    // setting overriding it.
    g_controlState.settings.nocoll = 1;  // moving with collisions off is never held
    movementSetStateBits(e);
    EXPECT_TRUE(seqGetState(g_data.state, kStateForward));
}

}  // namespace
