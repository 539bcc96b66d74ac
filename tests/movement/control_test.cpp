// Movement prediction against a scripted map server: the step loop's timing, the server block,
// acknowledgements and re-prediction, placements, future pushes with their catch-up, motion
// recording, and the steps as the input message sends them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "entity/dooranim.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entmotion.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "entity/motion.h"
#include "movement/control.h"
#include "movement/motionrec.h"
#include "movement/follow.h"
#include "movement/player.h"
#include "movement/view.h"
#include "movement/volumes.h"
#include "world/worldservices.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/controlencode.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "protocol/mapservices.h"
#include "support/packetcopy.h"

namespace {

// The test clock in milliseconds. It moves only when a test or frame() moves it, so step times can
// be checked exactly.
uint32_t g_now = 0;
uint32_t nowMs() { return g_now; }

// The step both sides run: velocity halves and takes the input; position adds velocity.
void sharedStep(Vec3 pos, Vec3 vel, const Vec3 input, float speed) {
    for (int k = 0; k < 3; ++k) {
        // The velocity is updated first and the position uses the new value. With input 1 and
        // speed 1 from rest, the velocity goes 1, 1.5 and the position 1, 2.5. Swapping the two
        // lines would change every expected position.
        vel[k] = input[k] * speed + vel[k] * 0.5f;
        pos[k] += vel[k];
    }
}

// Input straight from the held keys (the hold times have their own tests).
void keysInput(Entity*, Vec3 out) {
    const uint8_t k = g_controlState.heldKeys;
    // Gives 1, -1 or 0; two opposite keys held together cancel out.
    const auto axis = [k](int plus, int minus) { return float(((k >> plus) & 1) - ((k >> minus) & 1)); };
    out[0] = axis(kControlKeyRight, kControlKeyLeft);
    out[1] = axis(kControlKeyUp, kControlKeyDown);
    out[2] = axis(kControlKeyForward, kControlKeyBackward);
    // Only the horizontal part is limited to length 1: forward and right together become about
    // 0.707 each, while up and down keep their full value.
    const float len = std::sqrt(out[0] * out[0] + out[2] * out[2]);
    if (len > 1) {
        out[0] /= len;
        out[2] /= len;
    }
}

// The client's side of the shared step. It runs on the input and speed stored in the motion state,
// so a replay that restores those from a record repeats the same move.
void clientStep(Entity* e) {
    Vec3 pos;
    copyVec3(pos, e->mat[3]);
    sharedStep(pos, e->motion->vel, e->motion->input_vel, e->motion->speed_scale);
    entSetPos(e, pos);
}

// One push from the server: it is tied to a step id plus a number of steps after it, and falls due
// when the interpolation clock reaches `time`.
struct PushDesc {
    uint16_t stepId;
    int stepsAfter;
    int32_t time;
    Vec3 vel;
    bool knockback;
};

// Server movement settings. The defaults give full speed and no flags, so a test sets only what it
// is about.
struct Block {
    uint8_t id = 1;
    float speed[3] = {1, 1, 1};
    float back = 0.5f;
    uint8_t params[40] = {};
    float jump = 0.5f;
    uint32_t flags = 0;
};

// A forced position from the server, with the velocity and view angles the player has afterwards.
struct Placement {
    int id;
    Vec3 pos, vel;
    float yaw, roll;
    uint32_t flags;
};

// The movement block of an entity update as the map server writes it.
struct ServerMessage {
    std::vector<PushDesc> pushes;
    // `ackPos` implies an acknowledgement with positions; `ack` on its own sends just the id.
    bool ack = false, ackPos = false;
    uint16_t ackId = 0;
    Vec3 pos = {0, 0, 0}, vel = {0, 0, 0};
    const Block* block = nullptr;
    const Placement* placement = nullptr;
    std::string recordLabel;
    int records = 0;

    // Builds a received packet with the sections in fixed order: pushes, acknowledgement, motion
    // records, block, placement. The sections after the pushes are marked by presence bits. The
    // caller owns the result and must free it.
    Packet* packet(uint32_t id) const {
        Packet* p = pktCreate(__FILE__, __LINE__);
        for (const PushDesc& s : pushes) {
            pktSendBits(p, 1, 1);
            pktSendBits(p, 16, s.stepId);
            pktSendBitsPack(p, 5, uint32_t(s.stepsAfter));
            pktSendBits(p, 32, uint32_t(s.time));
            for (float v : s.vel) pktSendF32(p, v);
            pktSendBits(p, 1, s.knockback);
        }
        pktSendBits(p, 1, 0);
        pktSendBits(p, 1, ackPos);
        // The second bit exists only when the first is 0: with positions, the acknowledgement is
        // already implied.
        if (!ackPos) pktSendBits(p, 1, ack);
        if (ack || ackPos) pktSendBits(p, 16, ackId);
        if (ackPos) {
            for (float v : pos) pktSendF32(p, v);
            // A zero velocity component costs one bit and no float, while the position is sent in
            // full.
            for (float v : vel) {
                pktSendBits(p, 1, v != 0);
                if (v != 0) pktSendF32(p, v);
            }
        }
        pktSendBits(p, 1, !recordLabel.empty());
        if (!recordLabel.empty()) {
            pktSendBitsPack(p, 1, 1);
            pktSendString(p, recordLabel.c_str());
            for (int i = 0; i < records; ++i) {
                pktSendBits(p, 1, 1);
                pktSendBits(p, 16, uint32_t(100 + i));
                uint8_t raw[kMotionRecServerBlockBytes] = {};
                // The record's number is stored as a float in the first four bytes. The recording
                // test reads it back as `posBefore[0]` to tell the records apart.
                float x = float(i);
                std::memcpy(raw, &x, sizeof x);
                pktSendBitsArray(p, kMotionRecServerBlockBits, raw);
                pktSendBitsArray(p, kMotionRecServerBlockBits, raw);
            }
            pktSendBits(p, 1, 0);
        }
        pktSendBits(p, 1, block != nullptr);
        if (block) {
            pktSendBits(p, 8, block->id);
            for (float v : block->speed) pktSendF32(p, v);
            pktSendF32(p, block->back);
            pktSendBitsArray(p, 320, block->params);
            pktSendF32(p, block->jump);
            // The flags go out in the order of the table, one bit each, and not as one integer
            // from bit 0 upwards.
            for (int bit : kBlockFlagWireOrder) pktSendBits(p, 1, (block->flags >> bit) & 1);
        }
        pktSendBits(p, 1, placement != nullptr);
        if (placement) {
            pktSendBitsPack(p, 1, uint32_t(placement->id));
            for (float v : placement->pos) pktSendF32(p, v);
            for (float v : placement->vel) {
                // The presence bit is set even for a zero component here; the value 0 is then sent
                // as a float.
                pktSendBits(p, 1, 1);
                pktSendF32(p, v);
            }
            // The first of the three view angles is left out; yaw and roll follow, each behind its
            // own presence bit.
            pktSendBits(p, 1, 0);
            pktSendBits(p, 1, 1);
            pktSendF32(p, placement->yaw);
            pktSendBits(p, 1, 1);
            pktSendF32(p, placement->roll);
            pktSendBitsPack(p, 1, placement->flags);
        }
        Packet* r = vtrtest::receivedCopy(p);
        // The id decides whether the receiver takes a message as new or old, so it is set by the
        // caller and not left to the copy.
        r->id = id;
        pktFree(p);
        return r;
    }
};

// Runs the real prediction code with a fake clock, a simple motion step and a scripted server.
// Tests drive it through frame(), send() and receive().
class Movement : public ::testing::Test {
protected:
    Entity* e = nullptr;
    // Starts above 0 so that tests can also build packets with lower, older ids.
    uint32_t packetId = 10;

    void SetUp() override {
        entResetForTests();
        playerResetForTests();
        cmdControlResetForTests();
        movementResetForTests();
        // The install follows the resets, which would undo it, and the hooks follow the install,
        // so the test's step and input are the ones in use.
        movementInstall();
        MovementHooks hooks;
        hooks.motionStep = &clientStep;
    hooks.inputVelocity = &keysInput;
        movementSetHooks(hooks);
        g_now = 100000;
        cmdControlSetClock(&nowMs);
        e = entCreate();
        ASSERT_NE(e->motion, nullptr);
        playerSetEnt(e);
        // Without `started` a server block is not acknowledged, and without `inputAllowed` no step
        // is recorded. Tests that need those cases clear the fields themselves.
        g_controlState.started = 1;
        g_controlState.inputAllowed = 1;
        g_controlState.timeNow = int32_t(g_now);
        g_controlState.settings.predict = 1;
        g_controlState.settings.velscale = 1.0f;
        // The codes of a level view: the first step queues no angle change.
        for (int& code : g_controlState.angleCodes) code = controlAngleCode(0);
        TIMESTEP = 1.0f;
    }
    void TearDown() override {
        cmdControlResetForTests();
        movementResetForTests();
        // The service tables are global. Clearing them keeps functions a test installed from being
        // called by the next one.
        entSvcResetAll();
        commResetMapServices();
        playerResetForTests();
        entResetForTests();
        TIMESTEP = 1.0f;
    }

    // Time and ticks are set separately: `ms` moves the clock that stamps the records, `ticks`
    // decides how many steps run.
    void frame(float ticks, uint32_t ms) {
        g_now += ms;
        TIMESTEP = ticks;
        playerGetInput();
    }
    void receive(const ServerMessage& m) {
        // The id is raised first, so each message is newer than those received before it.
        Packet* p = m.packet(++packetId);
        playerReceiveControlState(p);
        EXPECT_EQ(p->stream.errorFlags, 0u);
        // Every section must be read to its last bit, also when its content is refused.
        EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
        pktFree(p);
    }
    // One input message: the queued records become sent and get their ids.
    static std::string send() {
        Packet* p = pktCreate(__FILE__, __LINE__);
        commWriteControls(p, true);
        std::string bits = vtrtest::bitString(p, p->stream.bitLength);
        pktFree(p);
        return bits;
    }
    // Returns the step records in queue order, leaving out the acknowledgements and angle changes
    // that share the queue. The pointers lead into the live queue and are no longer valid once an
    // acknowledgement or a reset releases the records.
    static std::vector<ControlStateChange*> steps() {
        std::vector<ControlStateChange*> out;
        for (ControlStateChange* c = g_controlState.sendQueue.head; c; c = c->next)
            if (c->kind == kControlChangeStep) out.push_back(c);
        return out;
    }
    // Adds a key to those already held; nothing releases it until a test writes `heldKeys` itself.
    static void hold(int key) { g_controlState.heldKeys |= uint8_t(1u << key); }
};

// ---- Step loop

TEST_F(Movement, AFrameOfTwoAndAHalfTicksAfterFiftyMsRunsTwoStepsSpreadOverIt) {
    frame(1, 0);  // the first run takes now as the last step time
    ASSERT_EQ(steps().size(), 1u);
    const int32_t last = steps()[0]->time;
    frame(2.5f, 50);
    std::vector<ControlStateChange*> s = steps();
    ASSERT_EQ(s.size(), 3u);
    // 50 ms over 2.5 ticks is 20 ms a tick, so the steps land at 20 and 40 ms. The last 10 ms
    // belong to the half tick kept for the next frame.
    EXPECT_EQ(s[1]->time, last + 20);
    EXPECT_EQ(s[2]->time, last + 40);
    EXPECT_FLOAT_EQ(movementState().stepAccumulator, 0.5f);
}

TEST_F(Movement, AStallRunsFifteenStepsSpreadOverAtMostASecond) {
    frame(1, 0);
    const int32_t last = steps()[0]->time;
    // 400 ticks are cut to 15 steps and 5000 ms to 1000. A step then takes 66.7 ms, so the first
    // is stamped 67 ms after the start of that last second.
    frame(400, 5000);
    std::vector<ControlStateChange*> s = steps();
    ASSERT_EQ(s.size(), 16u);
    EXPECT_EQ(s.back()->time, int32_t(g_now));
    EXPECT_EQ(s[1]->time, int32_t(g_now) - 1000 + 67);
    for (size_t i = 1; i < s.size(); ++i) EXPECT_GE(s[i]->time, s[i - 1]->time);
    EXPECT_GT(s[1]->time, last);
}

TEST_F(Movement, StepsSetTheEntityFlagBitsAndMovingEndsTheAwayState) {
    entInitPlayerVars(kEntKindPlayer, e);
    ASSERT_NE(e->pl, nullptr);
    // Away is set by hand to show that a step alone does not end it; the input of the next frame
    // does.
    e->pl->afk = 1;
    movementState().block.flags = kBlockFlying | kBlockJetpack;
    g_controlState.settings.nocoll = 1;
    frame(1, 33);
    EXPECT_EQ(e->moveFlags & (kEntMoveNoJump | kEntMoveNoCollision | kEntMoveJetPack),
              kEntMoveNoJump | kEntMoveNoCollision | kEntMoveJetPack);
    EXPECT_EQ(e->pl->afk, 1);  // no input yet
    hold(kControlKeyForward);
    frame(1, 33);
    EXPECT_EQ(e->pl->afk, 0);
    // The bits must follow the current block and settings on each step, so clearing the sources
    // has to clear them again.
    movementState().block.flags = 0;
    g_controlState.settings.nocoll = 0;
    frame(1, 33);
    EXPECT_EQ(e->moveFlags & (kEntMoveNoJump | kEntMoveNoCollision | kEntMoveJetPack), 0);
}

TEST_F(Movement, AMoveThatKeepsThePlayerInPlaceIgnoresTheControls) {
    // These are static because the service functions below are lambdas without captures. Static
    // objects outlive a run, so both are reset before use.
    static EntSeqData data;
    static EntSeqMove move;
    data = EntSeqData{};
    move = EntSeqMove{};
    move.flags = kSeqMoveCantMove;
    EntSeqServices seq = entSvcSeq();
    seq.data = [](SeqInst*) { return &data; };
    seq.moveCount = [](const SeqInst*) { return 1; };
    seq.move = [](const SeqInst*, int i) -> const EntSeqMove* { return i == 0 ? &move : nullptr; };
    entSvcSetSeq(seq);
    // The pointer only has to be non-null: the functions installed above ignore it and return the
    // local data.
    e->seq = reinterpret_cast<SeqInst*>(&data);
    frame(1, 33);
    EXPECT_TRUE(steps().back()->stepFlags & kStepControlsIgnored);
    // The flag is read again for the next step, so the controls come back without a change of
    // move.
    move.flags = 0;
    frame(1, 33);
    EXPECT_FALSE(steps().back()->stepFlags & kStepControlsIgnored);
    // Cleared before the teardown, since the pointer does not lead to a real sequence.
    e->seq = nullptr;
}

TEST_F(Movement, TheInstallWiresTheWorldChangeAndTheFollowAndFacingCommands) {
    EXPECT_EQ(worldSvcEntities().clearVolumes, &entClearAllVolumes);
    EXPECT_NE(commGameCmdHandler(SERVER_START_FORCED_MOVEMENT), nullptr);
    EXPECT_EQ(commPlayerCmdServices().playerStickyUpdate, &playerStickyUpdate);
    ASSERT_NE(commGameCmdServices().faceLocation, nullptr);
    const float east[3] = {10, 0, 0};
    commGameCmdServices().faceLocation(east);
    EXPECT_FLOAT_EQ(playerView().faceTime, kFaceTicks);
}

TEST_F(Movement, QueueTimesNeverRunBackwards) {
    ControlStateChange* late = cmdControlStateQueue();
    late->kind = kControlChangeServerAck;
    // A record stamped 500 ms ahead is already queued. The step made at 10 ms must take that later
    // time, because the wire carries the time between records and cannot express a negative one.
    late->time = int32_t(g_now) + 500;
    cmdQueueAppend(&g_controlState.sendQueue, late, true);
    frame(1, 10);
    EXPECT_EQ(steps()[0]->time, late->time);
}

TEST_F(Movement, StepsRecordInputsPositionsAndTheInterpolationClocks) {
    entReceiveState()->interpTime = 7000;
    entReceiveState()->oddInterpTime = 6900;
    // The speed is stored as a byte: 0.5 * 255 = 127.5 becomes 127. The prediction uses 127/255
    // and not 0.5, so that client and server calculate with the same number.
    g_controlState.settings.velscale = 0.5f;
    hold(kControlKeyForward);
    frame(1, 33);
    ControlStateChange* c = steps()[0];
    ASSERT_NE(c->stepData, nullptr);
    EXPECT_EQ(c->value, 7000);
    EXPECT_EQ(c->secondValue, 6900);
    EXPECT_EQ(c->optionalByte, 127);
    EXPECT_FLOAT_EQ(c->stepData->motion.speed_scale, 127.0f / 255.0f);
    // The view faces -z at yaw 0: forward input moves along the forward vector.
    Vec3 fwd;
    const Vec3 pyr = {0, 0, 0};
    pyrToForward(pyr, fwd);
    // From rest, the first step's velocity is simply input times speed, and the position moves by
    // just that much.
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(c->stepData->posAfter[k], fwd[k] * 127.0f / 255.0f);
    EXPECT_FLOAT_EQ(movementState().predPos[2], c->stepData->posAfter[2]);
}

TEST_F(Movement, WithPredictionOffRecordsAreFlaggedAndNothingMoves) {
    g_controlState.settings.predict = 0;
    hold(kControlKeyForward);
    frame(3, 100);
    ASSERT_EQ(steps().size(), 3u);
    // The records are still made, one a tick, so the server gets the input. The flag marks them as
    // steps the client never ran itself.
    for (ControlStateChange* c : steps()) EXPECT_TRUE(c->stepFlags & kStepNotPredicted);
    EXPECT_EQ(e->mat[3][2], 0.0f);
}

TEST_F(Movement, WithoutInputAllowedNoRecordIsKept) {
    g_controlState.inputAllowed = 0;
    g_controlState.settings.nocoll = 1;  // may still move
    hold(kControlKeyForward);
    frame(2, 66);
    EXPECT_EQ(g_controlState.sendQueue.count, 0);
    // The body moves even though nothing was queued: recording and moving depend on different
    // conditions.
    EXPECT_NE(e->mat[3][2], 0.0f);
}

TEST_F(Movement, AFullQueueReleasesItsOldestAndAsksForFreshState) {
    frame(1, 33);
    ControlStateChange* oldest = g_controlState.sendQueue.head;
    g_controlState.sendQueue.count = kControlSendQueueMax;  // stands for a queue of that many
    frame(1, 33);
    EXPECT_NE(g_controlState.sendQueue.head, oldest);
    // Since a record was dropped without an acknowledgement, the client can no longer replay from
    // it and asks the server for its state.
    EXPECT_EQ(g_controlState.settings.repredict, 1);
    EXPECT_EQ(steps().size(), 1u);
}

TEST_F(Movement, AResetClearsTheMovementStateThroughTheShell) {
    Block b;
    b.flags = kBlockFlying;
    ServerMessage m;
    m.block = &b;
    receive(m);
    frame(1, 33);
    ASSERT_NE(movementState().block.flags, 0u);
    // The reset is called on the command control side and must reach the movement state as well.
    cmdControlStateReset();
    EXPECT_EQ(movementState().block.flags, 0u);
    // The packet id goes back to 0 too; a leftover high id would make later blocks look older than
    // it and be dropped.
    EXPECT_EQ(movementState().lastBlockPacket, 0u);
    EXPECT_EQ(g_controlState.sendQueue.count, 0);
}

// ---- The steps on the wire

std::string packedBits(uint32_t value, int width) {
    // Packs the value with the real sender, so expected strings follow its format and are not
    // worked out by hand.
    Packet* p = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(p, width, value);
    std::string bits = vtrtest::bitString(p, p->stream.bitLength);
    pktFree(p);
    return bits;
}

TEST_F(Movement, GoldenBitsOfAScriptedInput) {
    using vtrtest::fieldBits;
    // The clocks differ by 10, which is the A - B value in the first step below.
    entReceiveState()->interpTime = 5000;
    entReceiveState()->oddInterpTime = 4990;
    frame(1, 0);                                  // at the control clock: delta 0
    frame(1, 33);                                 // 33 ms later
    g_controlState.sendQueue.tail->time += 2000;  // now 2033 ms: sent as 1000
    // Header: present, list, width 10 - 1, first id.
    std::string want = "1" "1" + fieldBits(9, 5) + fieldBits(0, 16);
    // Step 1: type 8, long delta 0, controls, A absolute, A - B, full speed.
    want += "1" "0" + fieldBits(0, 10) + "0" + fieldBits(5000, 32) + packedBits(10, 10) + "0";
    // Step 2: more, type 8, long delta 1000, controls, A and B differences, full speed.
    want += "1" "1" "0" + fieldBits(1000, 10) + "0" + packedBits(0, 8) + packedBits(0, 8) + "0";
    want += "0" + fieldBits(0, 6);  // end of the list, no keys
    const std::string bits = send();
    // The length is checked first because substr would otherwise compare a shorter string. The
    // message goes on after the part of interest, so only its start is compared.
    ASSERT_GE(bits.size(), want.size());
    EXPECT_EQ(bits.substr(0, want.size()), want);
    // Ids are given out when the message is written and start at 0.
    EXPECT_EQ(steps()[0]->id, 0);
    EXPECT_EQ(steps()[1]->id, 1);
}

TEST_F(Movement, ThirtyThreeMsCostsThreeBitsAndAnotherSpeedNine) {
    using vtrtest::fieldBits;
    entReceiveState()->interpTime = 5000;
    entReceiveState()->oddInterpTime = 5000;
    frame(1, 0);
    // Changed between the two frames, so the first step is sent at full speed with one bit, and
    // the second with a 1 bit and the byte 127.
    g_controlState.settings.velscale = 0.5f;
    frame(1, 33);
    // The only long delta is 0: width 1.
    std::string want = "1" "1" + fieldBits(0, 5) + fieldBits(0, 16);
    want += "1" "0" "0" "0" + fieldBits(5000, 32) + packedBits(0, 10) + "0";
    want += "1" "1" "1" + fieldBits(1, 2) + "0" + packedBits(0, 8) + packedBits(0, 8) + "1" + fieldBits(127, 8);
    want += "0";
    const std::string bits = send();
    ASSERT_GE(bits.size(), want.size());
    EXPECT_EQ(bits.substr(0, want.size()), want);
}

// ---- Server movement block

TEST_F(Movement, TheBlockFlagsTravelInTheirOwnOrder) {
    for (int i = 0; i < kControlServerFlagBits; ++i) {
        // One flag is sent per message. With several at once, two swapped entries in the order
        // table could go unnoticed.
        const int bit = kBlockFlagWireOrder[i];
        Block b;
        b.id = uint8_t(i + 1);
        b.flags = 1u << bit;
        ServerMessage m;
        m.block = &b;
        receive(m);
        EXPECT_EQ(movementState().block.flags, 1u << bit) << "bit " << bit;
        EXPECT_EQ(movementState().blockId, i + 1);
    }
    // Each new block is acknowledged with a record of type 9 carrying its id.
    int acks = 0;
    for (ControlStateChange* c = g_controlState.sendQueue.head; c; c = c->next) {
        if (c->kind != kControlChangeServerAck) continue;
        // The expected value grows with each record found, so this checks the order of the
        // acknowledgements as well as their ids.
        EXPECT_EQ(c->value, ++acks);
    }
    EXPECT_EQ(acks, kControlServerFlagBits);
}

TEST_F(Movement, TheBlockReachesTheMotionStateAndAnOlderOneIsDropped) {
    Block b;
    // Each byte holds its own index, so a shifted copy would show: bytes 0 to 19 belong to the
    // ground scale, 20 to 39 to the air scale.
    for (int i = 0; i < 40; ++i) b.params[i] = uint8_t(i);
    b.flags = kBlockFlying | kBlockNoEntCollision;
    ServerMessage m;
    m.block = &b;
    receive(m);
    EXPECT_EQ(std::memcmp(e->motion->ground_scale, b.params, 20), 0);
    EXPECT_EQ(std::memcmp(e->motion->air_scale, b.params + 20, 20), 0);
    EXPECT_TRUE(e->motion->fly_flags & kMotionFlying);
    EXPECT_TRUE(e->motion->fly_flags & kMotionNoCollision);
    const int queued = g_controlState.sendQueue.count;

    // Older: read whole, changes nothing, no acknowledgement.
    Block old;
    ServerMessage stale;
    stale.block = &old;
    // The last block came with packet id 11, so this one has id 6.
    Packet* p = stale.packet(packetId - 5);
    playerReceiveControlState(p);
    EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
    pktFree(p);
    EXPECT_EQ(movementState().block.flags, b.flags);
    EXPECT_EQ(g_controlState.sendQueue.count, queued);

    // Leaving flight sets the airborne bit: the character falls.
    Block ground;
    ground.flags = 0;
    m.block = &ground;
    receive(m);
    EXPECT_FALSE(e->motion->fly_flags & kMotionFlying);
    EXPECT_TRUE(e->motion->flags & kMotionInAir);
}

TEST_F(Movement, BeforeTheFirstInputMessageABlockIsAppliedButNotAcknowledged) {
    // Applying the block does not depend on the session having started; queueing the answer does.
    g_controlState.started = 0;
    Block b;
    b.flags = kBlockSlowed;
    ServerMessage m;
    m.block = &b;
    receive(m);
    EXPECT_EQ(movementState().block.flags, kBlockSlowed);
    EXPECT_EQ(g_controlState.sendQueue.count, 0);
}

TEST_F(Movement, NoSimulationStillMakesOneRecordATickAndControlsIgnoredZeroTheInput) {
    Block b;
    b.flags = kBlockNoSimulation;
    ServerMessage m;
    m.block = &b;
    receive(m);
    hold(kControlKeyForward);
    frame(3, 100);
    // The record count follows the ticks even though the body stays still, so the server still
    // receives a step for each tick.
    EXPECT_EQ(steps().size(), 3u);
    EXPECT_EQ(e->mat[3][2], 0.0f);

    b.flags = kBlockControlsIgnored;
    // The block has the same id as before but arrives in a newer packet, and it takes effect.
    receive(m);
    frame(1, 33);
    EXPECT_TRUE(steps().back()->stepFlags & kStepControlsIgnored);
    EXPECT_EQ(e->mat[3][2], 0.0f);
}

// ---- Acknowledgement and re-prediction

TEST_F(Movement, AnExactAcknowledgementReleasesOlderRecordsAndChangesNothing) {
    hold(kControlKeyForward);
    frame(4, 132);
    send();
    std::vector<ControlStateChange*> s = steps();
    ASSERT_EQ(s.size(), 4u);
    Vec3 pred;
    copyVec3(pred, movementState().predPos);
    ServerMessage m;
    m.ackPos = true;
    // The third of four steps is acknowledged: the two before it are released, and it stays with
    // the fourth.
    m.ackId = s[2]->id;
    copyVec3(m.pos, s[2]->stepData->posAfter);
    copyVec3(m.vel, s[2]->stepData->velAfter);
    receive(m);
    ASSERT_EQ(g_controlState.sendQueue.head, s[2]);  // the acknowledged one stays, flagged
    EXPECT_TRUE(s[2]->stepFlags & kStepAcked);
    EXPECT_EQ(g_controlState.sendQueue.count, 2);
    // Compared byte for byte: an exact match must not cause even a replay that ends within
    // rounding distance.
    EXPECT_EQ(std::memcmp(pred, movementState().predPos, sizeof pred), 0);
}

TEST_F(Movement, AMissRepredictsFromTheServerPosition) {
    hold(kControlKeyForward);
    frame(5, 165);
    send();
    std::vector<ControlStateChange*> s = steps();
    const float clientZ = movementState().predPos[2];
    ServerMessage m;
    m.ackPos = true;
    // The second of five steps is acknowledged with a wrong position, so the three after it are
    // run again from the server's state.
    m.ackId = s[1]->id;
    copyVec3(m.pos, s[1]->stepData->posAfter);
    m.pos[0] += 4.0f;  // the server had the player 4 units aside
    copyVec3(m.vel, s[1]->stepData->velAfter);
    receive(m);
    // There is no sideways input or velocity, so the whole 4 units of offset survive the replay,
    // and forward travel ends where it was.
    EXPECT_FLOAT_EQ(movementState().predPos[0], 4.0f);
    EXPECT_FLOAT_EQ(movementState().predPos[2], clientZ);
    EXPECT_EQ(g_controlState.sendQueue.head, s[2]);  // the acknowledged head released
}

TEST_F(Movement, NosyncReleasesButNeverMovesAndAcksWithoutPositionsRepeatTheLastSample) {
    hold(kControlKeyForward);
    frame(4, 132);
    send();
    std::vector<ControlStateChange*> s = steps();
    g_controlState.settings.nosync = 1;
    ServerMessage m;
    m.ackPos = true;
    m.ackId = s[1]->id;
    // A miss of 50 units would normally move the player. With `nosync` set the sample goes into
    // the history and older records are released, but the prediction stays.
    m.pos[0] = 50;
    receive(m);
    EXPECT_EQ(g_controlState.sendQueue.head, s[1]);
    EXPECT_EQ(movementState().predPos[0], 0.0f);

    ServerMessage idOnly;
    idOnly.ack = true;
    idOnly.ackId = s[2]->id;
    receive(idOnly);
    const MovementState& mv = movementState();
    // An acknowledgement without positions adds a sample of its own: the last known position,
    // stored under the new step id.
    EXPECT_EQ(mv.history[1].pos[0], 50.0f);
    EXPECT_EQ(mv.history[1].id, s[2]->id);
    EXPECT_EQ(mv.historyIndex, 2);
    // The server's position is written into the step after the acknowledged one, though the live
    // prediction is left alone.
    EXPECT_EQ(s[3]->stepData->posBefore[0], 50.0f);
}

TEST_F(Movement, AnIdOnlyAckBeforeAnyPositionAndAnOldPacketChangeNothing) {
    frame(2, 66);
    send();
    ServerMessage idOnly;
    idOnly.ack = true;
    idOnly.ackId = steps()[1]->id;
    // There is no earlier sample whose position could be repeated, so nothing is stored and both
    // records stay queued.
    receive(idOnly);
    EXPECT_FALSE(movementState().historyAny);
    EXPECT_EQ(steps().size(), 2u);

    ServerMessage m;
    m.ackPos = true;
    m.ackId = steps()[1]->id;
    Packet* p = m.packet(0);  // not newer than anything applied
    playerReceiveControlState(p);
    pktFree(p);
    EXPECT_FALSE(movementState().historyAny);
}

TEST_F(Movement, NotPredictedRecordsAreNeverReplayed) {
    g_controlState.settings.predict = 0;
    frame(3, 100);
    send();
    std::vector<ControlStateChange*> s = steps();
    ServerMessage m;
    m.ackPos = true;
    m.ackId = s[0]->id;
    m.pos[0] = 9;
    receive(m);
    // The server's x of 9 is a miss, but with only flagged records behind it nothing is run again
    // and the prediction stays at 0.
    EXPECT_EQ(movementState().predPos[0], 0.0f);
}

TEST_F(Movement, TheServerRingHoldsAHundredSamples) {
    frame(1, 33);
    send();
    for (int i = 0; i < kControlServerHistory + 3; ++i) {
        ServerMessage m;
        m.ackPos = true;
        // No record has this id, so the samples fill the ring without touching the queue.
        m.ackId = 999;
        m.pos[1] = float(i);
        receive(m);
    }
    // The ring wraps: after kControlServerHistory + 3 samples the next slot is 3, and the newest
    // sample sits in slot 2.
    EXPECT_EQ(movementState().historyIndex, 3);
    EXPECT_EQ(movementState().history[2].pos[1], float(kControlServerHistory + 2));
}

// A map server that runs the shared step on the records it has received (all but the newest
// two: they are still on their way), knocks the player aside once, loses some
// acknowledgements, and acknowledges the newest step it ran.
TEST_F(Movement, AgainstAFakeServerTheClientConverges) {
    Vec3 serverPos = {0, 0, 0}, serverVel = {0, 0, 0};
    int serverSeen = 0;
    int misses = 0;
    MovementHooks hooks;
    hooks.motionStep = &clientStep;
    hooks.inputVelocity = &keysInput;
    // The hook is a lambda without captures, so it reaches the local counter through a static
    // pointer that is set anew on each run.
    static int* missCount;
    missCount = &misses;
    hooks.missed = [](uint16_t, int32_t, const Vec3, const Vec3) { ++*missCount; };
    movementSetHooks(hooks);
    for (int f = 0; f < 40; ++f) {
        // Forward is held in four of every seven frames, so starts and stops fall at changing
        // points between acknowledgements.
        g_controlState.heldKeys = f % 7 < 4 ? uint8_t(1u << kControlKeyForward) : 0;
        if (f >= 12 && f < 16) hold(kControlKeyLeft);
        frame(f % 3 == 0 ? 2.0f : 1.0f, 50);
        send();
        std::vector<ControlStateChange*> s = steps();
        // Written as i + 2 < size because size - 2 would wrap to a huge number with fewer than two
        // records.
        for (size_t i = 0; i + 2 < s.size(); ++i) {
            ControlStateChange* c = s[i];
            // Acknowledged records can remain in the queue, so steps the server has already run
            // are skipped by id.
            if (c->id < serverSeen) continue;
            sharedStep(serverPos, serverVel, c->stepData->motion.input_vel, c->stepData->motion.speed_scale);
            // The client learns of this offset only from a later acknowledgement and then has to
            // replay from it.
            if (c->id == 20) serverPos[0] += 3.0f;  // a mismatch only the server knows of
            serverSeen = c->id + 1;
        }
        // Every fourth acknowledgement is dropped, and none is sent until the server has run a
        // step, as serverSeen - 1 would name no step.
        if (f % 4 == 3 || serverSeen == 0) continue;  // the acknowledgement is lost
        ServerMessage m;
        m.ackPos = true;
        m.ackId = uint16_t(serverSeen - 1);
        copyVec3(m.pos, serverPos);
        copyVec3(m.vel, serverVel);
        receive(m);
    }
    EXPECT_GE(misses, 1);
    // The records the server has not run yet take it to where the client predicts.
    for (ControlStateChange* c : steps()) {
        if (c->id < serverSeen) continue;
        // The server finishes the remaining steps from their recorded input. Both sides must then
        // agree, although the client got there through several replays.
        sharedStep(serverPos, serverVel, c->stepData->motion.input_vel, c->stepData->motion.speed_scale);
    }
    EXPECT_FLOAT_EQ(movementState().predPos[0], serverPos[0]);
    EXPECT_FLOAT_EQ(movementState().predPos[2], serverPos[2]);
    // A later acknowledgement also releases the records whose own was lost, so the queue stays
    // short.
    EXPECT_LE(g_controlState.sendQueue.count, 8);
}

// ---- Placement

TEST_F(Movement, APlacementAppliesAtTheNextFrameAndAnOlderOneIsIgnored) {
    frame(1, 33);
    Placement pl{7, {10, 20, 30}, {1, 0, 0}, 1.0f, 0.0f, 1};
    ServerMessage m;
    m.placement = &pl;
    receive(m);
    EXPECT_TRUE(movementState().placement.pending);
    // The view turns as soon as the message arrives, while the body waits for the next frame.
    EXPECT_FLOAT_EQ(g_controlState.pyr[1], 1.0f);
    // The stored code is moved along with the view, so the turn made by the server is not sent
    // back as the player's own.
    EXPECT_EQ(g_controlState.angleCodes[1], controlAngleCode(1.0f));
    EXPECT_EQ(e->mat[3][0], movementState().predPos[0]);  // not yet
    // With no ticks the frame applies the placement without running a step. A step would have
    // halved the velocity of 1 checked below.
    TIMESTEP = 0;
    playerGetInput();
    EXPECT_FALSE(movementState().placement.pending);
    EXPECT_EQ(e->mat[3][0], 10.0f);
    EXPECT_EQ(movementState().predPos[1], 20.0f);
    EXPECT_EQ(e->motion->vel[0], 1.0f);
    EXPECT_TRUE(e->motion->flags & kMotionInAir);

    Placement older{8, {-1, -1, -1}, {0, 0, 0}, 0, 0, 0};
    m.placement = &older;
    // Packet id 1 is lower than that of the placement already applied, so this one is not even
    // left pending.
    Packet* p = m.packet(1);
    playerReceiveControlState(p);
    pktFree(p);
    EXPECT_FALSE(movementState().placement.pending);

    // The same placement now comes in a new packet, and it is `nosync` that keeps the body where
    // it is.
    g_controlState.settings.nosync = 1;
    m.placement = &older;
    receive(m);
    playerGetInput();
    EXPECT_EQ(e->mat[3][0], 10.0f);
}

// A door exit that waits on a black screen ends when the server's placement is applied, not
// when it arrives.
TEST_F(Movement, AnAppliedPlacementEndsTheDoorExitWait) {
    dooranimResetForTests();
    const auto doorExit = [](uint32_t id) {
        Packet* w = pktCreate(__FILE__, __LINE__);
        pktSendBits(w, 1, 1);
        Packet* r = vtrtest::receivedCopy(w);
        r->id = id;
        pktFree(w);
        receiveDoorexit(r);
        pktFree(r);
    };
    frame(1, 33);
    // The screen has to be black first, so that the door exit waits for a placement.
    dooranim_SetFade(kDoorFadeBlack);
    // receive() raises the id before use, so the door exit and the placement below carry the same
    // packet id.
    doorExit(packetId + 1);
    ASSERT_EQ(dooranim_ExitState(), kDoorExitWaiting);

    Placement pl{3, {5, 6, 7}, {0, 0, 0}, 0.0f, 0.0f, 0};
    ServerMessage m;
    m.placement = &pl;
    receive(m);
    EXPECT_EQ(dooranim_ExitState(), kDoorExitWaiting);
    TIMESTEP = 0;
    playerGetInput();
    // Applying the placement moves the exit on from waiting to loading; the screen stays black
    // meanwhile.
    EXPECT_EQ(dooranim_ExitState(), kDoorExitLoading);
    EXPECT_EQ(dooranim_CurrentFade(), kDoorFadeBlack);
    // The door state is global and not covered by the fixture's teardown.
    dooranimResetForTests();
}

// While the player's door walk runs, the frame leaves the body to it: a placement waits.
TEST_F(Movement, ThePlayersDoorWalkHoldsTheFrame) {
    movementInstall();
    entInitPlayerVars(kEntKindPlayer, e);
    ASSERT_NE(e->pl, nullptr);
    // The presence of this zeroed state is what counts as a running door walk. It is handed back
    // to dooranim_Free below.
    e->pl->doorAnim = static_cast<DoorAnimState*>(std::calloc(1, sizeof(DoorAnimState)));
    Placement pl{3, {5, 6, 7}, {0, 0, 0}, 0.0f, 0.0f, 0};
    ServerMessage m;
    m.placement = &pl;
    receive(m);
    TIMESTEP = 0;
    playerGetInput();
    EXPECT_TRUE(movementState().placement.pending);
    dooranim_Free(e->pl->doorAnim);
    e->pl->doorAnim = nullptr;
    // The placement was kept, not dropped: the first frame after the walk applies it.
    playerGetInput();
    EXPECT_FALSE(movementState().placement.pending);
    EXPECT_EQ(e->mat[3][0], 5.0f);
}

TEST_F(Movement, OnlyAngleChangesOfAWholeCodeAreQueuedAsTypesSixAndSeven) {
    // Collects kind and value of the queued angle changes in order. Nothing is sent in this test,
    // so earlier changes stay in the list.
    const auto angles = [] {
        std::vector<std::pair<int, int>> out;
        for (ControlStateChange* c = g_controlState.sendQueue.head; c; c = c->next)
            if (c->kind == kControlChangePitch || c->kind == kControlChangeYaw) out.emplace_back(c->kind, c->value);
        return out;
    };
    g_controlState.pyr[1] = 0.001f;  // less than half of a code's 2 pi / 2048
    g_controlState.pyr[0] = 0.3f;    // on the ground the pitch travels as level
    frame(1, 33);
    EXPECT_TRUE(angles().empty());
    // 0.01 is about 3.3 codes, so the code moves from 1024 to 1027 and one yaw change is queued.
    g_controlState.pyr[1] = 0.01f;
    frame(1, 33);
    const std::vector<std::pair<int, int>> yaw = {{kControlChangeYaw, controlAngleCode(0.01f)}};
    EXPECT_EQ(angles(), yaw);
    // The pitch has been 0.3 from the start. Only flight makes it count, so it is queued now
    // without a new turn of the view.
    movementState().block.flags = kBlockFlying;
    frame(1, 33);
    const std::vector<std::pair<int, int>> both = {yaw[0], {kControlChangePitch, controlAngleCode(0.3f)}};
    EXPECT_EQ(angles(), both);
    // What is kept is the angle decoded from the code, not 0.3 itself, so it equals what the
    // receiver can work out.
    EXPECT_NEAR(movementState().sentPyr[0], controlAngleFromCode(controlAngleCode(0.3f)), 1e-6f);
}

TEST_F(Movement, AngleCodesWrapAtAnySize) {
    const struct {
        float angle;
        int code;
    } cases[] = {{0, 1024}, {-kPi, 0}, {kPi - 0.0001f, 0}, {kPi / 2, 1536}, {3 * kPi, 0}};
    for (const auto& c : cases) EXPECT_EQ(controlAngleCode(c.angle), c.code) << c.angle;
    EXPECT_EQ(controlAngleCode(NAN), 0);
    // A placement's yaw far outside one turn still gives a code.
    const int far = controlAngleCode(-3.4e38f);
    EXPECT_TRUE(far >= 0 && far < 2048);
}

// ---- Future pushes

TEST_F(Movement, PushApplyKeepsOnlyTheComponentAlongAFasterVelocity) {
    struct Case {
        Vec3 vel, push, want;
    } cases[] = {
        {{10, 3, 0}, {2, 0, 0}, {10, 0, 0}},   // faster along the push: its projection
        {{1, 3, 0}, {2, 0, 0}, {2, 0, 0}},     // slower along it: the push
        {{-5, 0, 0}, {2, 0, 0}, {2, 0, 0}},    // against it: the push
        {{0, 0, 0}, {0, 5, 0}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        MotionState m{};
        copyVec3(m.vel, c.vel);
        // The surface flags are set beforehand to show that a push replaces them: afterwards the
        // character is in the air and nothing else.
        m.flags = kMotionOnSurface | kMotionSurface1;
        FuturePush p{};
        copyVec3(p.velocity, c.push);
        pushApply(&p, &m);
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(m.vel[k], c.want[k]);
        EXPECT_EQ(m.flags, kMotionInAir);
        EXPECT_EQ(m.jump_hold, kPushCounterTicks);
    }
}

TEST_F(Movement, AckingAPushedStepReleasesNothing) {
    frame(6, 200);
    send();
    std::vector<ControlStateChange*> s = steps();
    ServerMessage m;
    // The clock has not reached this push, so it hangs on the second step and still has to be
    // applied there.
    m.pushes.push_back({s[1]->id, 0, 1000, {0, 6, 0}, true});
    receive(m);
    ASSERT_NE(s[1]->pushes, nullptr);
    ServerMessage ack;
    ack.ackPos = true;
    ack.ackId = s[1]->id;
    ack.pos[1] = 1;  // a miss too: nothing is replayed while pinned
    receive(ack);
    // Even the first step stays, although a later one was acknowledged: the pushed step and its
    // surroundings are needed once the push is due.
    EXPECT_EQ(g_controlState.sendQueue.head, s[0]);
    EXPECT_EQ(g_controlState.sendQueue.count, 6);
    EXPECT_EQ(movementState().predPos[1], 0.0f);
}

TEST_F(Movement, APushOnAPastStepRewritesHistoryThroughTheCatchUp) {
    frame(12, 400);
    send();
    std::vector<ControlStateChange*> s = steps();
    ServerMessage m;
    // The push belongs to the oldest record, so the whole queue has to be run again from there.
    m.pushes.push_back({s[0]->id, 0, 1000, {0, 6, 0}, false});
    receive(m);
    entReceiveState()->interpTime = 2000;  // the push is now due
    frame(1, 33);
    const CatchupState& cu = movementState().catchup;
    ASSERT_NE(cu.cursor, nullptr);
    // 12 step records from the pushed one to the end of the queue.
    EXPECT_FLOAT_EQ(cu.blendDuration, kCatchupBlendPerStep * 12);
    // A start of 1 plus 1.7 a tick: two records re-simulated this frame, the first upwards.
    EXPECT_EQ(cu.cursor, s[1]);
    // The stored result of the past step was rewritten, so it now has the height it lacked when
    // first predicted.
    EXPECT_GT(s[0]->stepData->posAfter[1], 0.0f);
    // Records still ahead of the cursor are flagged as not predicted, which keeps an
    // acknowledgement from replaying them.
    EXPECT_TRUE(s[1]->stepFlags & kStepNotPredicted);
    EXPECT_TRUE(steps().back()->stepFlags & kStepNotPredicted);
    int frames = 1;
    // The limit of 60 ends the loop if the cursor never reaches the end; the check below then
    // fails instead of hanging.
    while (movementState().catchup.cursor && frames < 60) {
        frame(1, 33);
        ++frames;
    }
    EXPECT_EQ(movementState().catchup.cursor, nullptr);
    // The cursor starts about 12 records behind and gains 0.7 a frame, so it needs roughly 17
    // frames.
    EXPECT_LE(frames, 25);  // 0.7 records a frame gained on the growing queue
    // The live prediction ends on the re-simulated path.
    EXPECT_EQ(movementState().predPos[1], steps().back()->stepData->posAfter[1]);
    EXPECT_GT(movementState().predPos[1], 0.0f);
}

TEST_F(Movement, APushForAnUnsentOrOverlongStepIsAppliedLiveOnly) {
    frame(2, 66);
    send();
    std::vector<ControlStateChange*> s = steps();
    ServerMessage m;
    // No record has this id yet, so the push has no step to hang on.
    m.pushes.push_back({uint16_t(s[1]->id + 50), 0, 1000, {3, 0, 0}, false});
    // One step follows the first, so counting 9 steps on stops at the second with 8 left over.
    m.pushes.push_back({s[0]->id, 9, 1000, {3, 0, 0}, false});
    receive(m);
    // The second push in the list is the one attached, so the list keeps the order of arrival.
    ASSERT_EQ(s[1]->pushes, g_controlState.futurePushes->next);
    EXPECT_EQ(s[1]->pushes->stepsAfter, 8);  // stopped at the last step with the remainder
    entReceiveState()->interpTime = 2000;
    frame(1, 33);
    // Neither push has an exact past step to start from, so no history is run again.
    EXPECT_EQ(movementState().catchup.cursor, nullptr);
    EXPECT_EQ(g_controlState.futurePushes, nullptr);
    // The two pushes do not add up to 6: the second finds a velocity of 3 already along it and
    // leaves 3.
    EXPECT_FLOAT_EQ(e->motion->vel[0], 1.5f);  // pushed to 3, then one step halved it
}

// ---- Motion recording

TEST_F(Movement, MotionRecordingKeepsClientAndServerRecords) {
    frame(2, 66);
    EXPECT_EQ(motionRecordArray(e, "client"), nullptr);  // off: nothing made

    g_controlState.settings.recordMotion = 1;
    frame(2, 66);
    MotionRecord** client = motionRecordArray(e, "client");
    ASSERT_EQ(eaSize(&client), 2);
    // Records wait here until the input message gives their steps an id.
    EXPECT_EQ(motionRecordPendingCount(), 2);
    send();
    EXPECT_EQ(motionRecordPendingCount(), 0);
    // Recording began after two steps, so the second client record belongs to the fourth step.
    EXPECT_EQ(client[1]->stepId, steps()[3]->id);

    ServerMessage m;
    m.recordLabel = "server";
    m.records = 2;
    receive(m);
    Packet* older = m.packet(3);  // inserted at the front
    playerReceiveControlState(older);
    pktFree(older);
    // Fetched after both messages, because an array that grows may move.
    MotionRecord** server = motionRecordArray(e, "server");
    ASSERT_EQ(eaSize(&server), 4);
    EXPECT_EQ(server[0]->packetId, 3u);
    // The two records of the older packet went in front, so the newer packet's records now begin
    // at index 2.
    EXPECT_EQ(server[2]->packetId, packetId);
    // This is record 1 of its packet, whose first float was set to its own number.
    EXPECT_EQ(server[3]->posBefore[0], 1.0f);

    // A label longer than the limit is cut to kMotionRecLabelMax characters and must then be found
    // under the cut name.
    m.recordLabel = std::string(1500, 'q');
    m.records = 1;
    receive(m);
    EXPECT_NE(motionRecordArray(e, std::string(kMotionRecLabelMax, 'q').c_str()), nullptr);
}

}  // namespace
