// The control block and the control-log samples of CLIENT_INPUT, read back with the test map
// server's own readers.
#include "protocol/controlencode.h"

#include "app/cmdcontrol.h"
#include "mapserver.h"
#include "maplinktest.h"
#include "support/packetcopy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace maptest;

namespace {

// Checks what a control block puts on the wire together with what the sender remembers afterwards.
// A test queues changes in g_controlState.sendQueue, moves the clock by hand, writes a block
// through roundTrip, and compares both the decoded block and the ids, sent marks, base time and
// angle codes left in g_controlState. That state carries over from block to block. The first block
// after a reset holds no changes, so tests about a block's contents call start() first to use it
// up.
uint32_t g_nowMs = 0;
uint32_t nowMs() { return g_nowMs; }

class ControlEncodeTest : public MapLinkTest {
protected:
    // Time stands still at 50000 unless a test moves g_nowMs, so the times given to queue() turn
    // into exact deltas.
    void SetUp() override {
        MapLinkTest::SetUp();
        g_nowMs = 50000;
        cmdControlSetClock(&nowMs);
    }

    // The state a map link has after its first input message: started, base time now.
    static void start() {
        // The packet is thrown away; only its effect on g_controlState is wanted.
        Packet* p = pktCreate(__FILE__, __LINE__);
        commWriteControls(p, true);
        pktFree(p);
    }

    // The time is absolute, in milliseconds; the delta is worked out when the block is written.
    // The pointer returned lets a test fill in step fields before sending or read the id given to
    // the change later.
    static ControlStateChange* queue(int kind, int time, int value = 1) {
        ControlStateChange* c = cmdControlStateQueue();
        c->kind = kind;
        c->time = time;
        c->value = value;
        cmdQueueAppend(&g_controlState.sendQueue, c, false);
        return c;
    }

    // One block written and read back; bits gets its length.
    static Controls roundTrip(bool include = true, uint32_t* bits = nullptr) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        commWriteControls(p, include);
        if (bits) *bits = p->stream.bitLength;
        Packet* r = vtrtest::receivedCopy(p);
        Controls c = readControls(r);
        // The reader has to stop exactly where the writer did. This catches a field of the wrong
        // width even when the values happen to decode.
        EXPECT_EQ(bsGetCursorBitPosition(&r->stream), r->stream.bitLength) << "bits left over";
        EXPECT_EQ(r->stream.errorFlags, 0u);
        pktFree(p);
        pktFree(r);
        return c;
    }

    static std::string bitsOf(void (*write)(Packet*)) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        write(p);
        std::string s = vtrtest::bitString(p, p->stream.bitLength);
        pktFree(p);
        return s;
    }
};

TEST_F(ControlEncodeTest, TheFirstBlockAfterAResetIsOneZeroBitAndStartsTheClock) {
    // Queued before the first block on purpose, to show that the one-bit block neither carries the
    // change nor loses it.
    queue(kControlKeyForward, 50010);
    uint32_t bits = 0;
    Controls c = roundTrip(true, &bits);
    EXPECT_EQ(bits, 1u);
    EXPECT_FALSE(c.present);
    EXPECT_TRUE(g_controlState.started);
    EXPECT_EQ(g_controlState.timeNow, 50000);
    // The queued change waits for the next message.
    EXPECT_FALSE(g_controlState.sendQueue.head->sent & 1);

    // While a map loads the block is the single bit too, and nothing is marked sent.
    bits = 0;
    c = roundTrip(false, &bits);
    EXPECT_EQ(bits, 1u);
    EXPECT_FALSE(g_controlState.sendQueue.head->sent & 1);
}

TEST_F(ControlEncodeTest, ChangesCarryTheirKindsDeltasValuesAndConsecutiveIds) {
    start();
    g_controlState.nextChangeId = 65535;  // wraps
    queue(kControlKeyLeft, 50020, 1);
    queue(kControlChangeYaw, 50053, 1500);  // 33 ms: the short form
    // One byte of this value travels: 0x1A7 is read back as 0xA7.
    queue(kControlChangeServerAck, 50089, 0x1A7);
    queue(kControlChangeCollision, 50089, 2);
    queue(kControlKeyLeft, 50125, 0);
    g_controlState.heldKeys = 0x25;
    // The clock is 375 ms past the last change. The base time must still end at that change,
    // 50125, and not at the clock.
    g_nowMs = 50500;
    Controls c = roundTrip();
    ASSERT_TRUE(c.present);
    ASSERT_TRUE(c.hasList);
    EXPECT_EQ(c.firstId, 65535);
    ASSERT_EQ(c.changes.size(), 5u);
    // Deltas 20, (33), 36, 0, 36: the widest is 36, six bits.
    EXPECT_EQ(c.width, 6);
    // Plain numbers instead of the enumerators pin the kinds as they appear on the wire.
    const int kinds[] = {2, 7, 9, 10, 2};
    // Each delta counts from the change before it and the first from the base: 50020 - 50000 = 20,
    // 50053 - 50020 = 33, 50089 - 50053 = 36, then 0, then 50125 - 50089 = 36.
    const int deltas[] = {20, 33, 36, 0, 36};
    const int values[] = {1, 1500, 0xA7, 2, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c.changes[size_t(i)].kind, kinds[i]) << i;
        EXPECT_EQ(c.changes[size_t(i)].delta, deltas[i]) << i;
        EXPECT_EQ(c.changes[size_t(i)].value, values[i]) << i;
        EXPECT_EQ(c.changes[size_t(i)].shortDelta, i == 1) << i;
    }
    EXPECT_EQ(c.keys, 0x25);
    EXPECT_TRUE(c.angles);
    // Ids 65535, 0, 1, 2, 3; the next id goes on from there.
    EXPECT_EQ(g_controlState.sendQueue.head->id, 65535);
    EXPECT_EQ(g_controlState.sendQueue.tail->id, 3);
    EXPECT_EQ(g_controlState.nextChangeId, 4);
    // The key bits as last sent, and the base time moved to the last change.
    EXPECT_EQ(g_controlState.sentKeys & (1 << kControlKeyLeft), 0);
    EXPECT_EQ(g_controlState.timeNow, 50125);
}

TEST_F(ControlEncodeTest, DeltaLimitsAndTheirCostInBits) {
    // sent is the delta the reader gets, held between 0 and 1000: 1500 arrives as 1000 and -40 as
    // 0. Deltas of 32, 33 and 35 take the short form, while 36 already needs the long one.
    struct Case {
        int delta;
        int sent;
        bool shortForm;
    } cases[] = {{33, 33, true}, {32, 32, true}, {35, 35, true}, {36, 36, false}, {1500, 1000, false},
                 {-40, 0, false}, {0, 0, false}, {1, 1, false}};
    for (const Case& k : cases) {
        // Every case needs a fresh clock and base, and after the reset start() has to use up the
        // one-bit block again.
        cmdControlStateReset();
        g_nowMs = 50000;
        start();
        queue(kControlKeyUp, 50000 + k.delta);
        g_nowMs = 50000 + (k.delta > 0 ? k.delta : 0);
        uint32_t bits = 0;
        Controls c = roundTrip(true, &bits);
        ASSERT_EQ(c.changes.size(), 1u) << k.delta;
        EXPECT_EQ(c.changes[0].delta, k.sent) << k.delta;
        EXPECT_EQ(c.changes[0].shortDelta, k.shortForm) << k.delta;
        // present, list, width, id; kind 1 + 4; time; pressed; end; six keys; angle bit with
        // 22 bits of angles (the first block of a new clock sends them).
        const int timeBits = k.shortForm ? 3 : 1 + c.width;
        // For a delta of 33 the sum is 62 bits. For 36 the time takes 1 + 6 bits instead of 3,
        // which makes 66.
        EXPECT_EQ(bits, uint32_t(1 + 1 + 5 + 16 + 5 + timeBits + 1 + 1 + 6 + 1 + 22)) << k.delta;
        if (!k.shortForm) {
            // The width is the number of significant bits: 36 gives 6 and 1000 gives 10. Zero is
            // handled apart because __builtin_clz(0) is undefined, and the width never falls below
            // 1.
            EXPECT_EQ(c.width, k.sent <= 1 ? 1 : 32 - __builtin_clz(uint32_t(k.sent))) << k.delta;
        }
    }
}

TEST_F(ControlEncodeTest, AChangeRepeatsInTheNextResendDepthPlusOneMessages) {
    // The count is the first sending plus the stored depth plus one: a depth of 7 is held at 2,
    // which gives 1 + 3 = 4 messages.
    struct Case {
        int depth;      // as set
        int stored;     // as clamped
        int messages;   // that carry the change
    } cases[] = {{0, 0, 2}, {1, 1, 3}, {2, 2, 4}, {7, 2, 4}, {-3, 0, 2}};
    for (const Case& k : cases) {
        cmdControlStateReset();
        g_controlState.settings.neterrorcorrection = k.depth;
        start();
        ControlStateChange* change = queue(kControlKeyDown, 50010);
        int carried = 0;
        // Eight messages are twice the largest expected count, so a change that went on repeating
        // would be noticed.
        for (int m = 0; m < 8; ++m) {
            Controls c = roundTrip();
            if (!c.changes.empty()) {
                ++carried;
                EXPECT_EQ(c.firstId, change->id) << "resent with its own id";
            }
        }
        EXPECT_EQ(carried, k.messages) << k.depth;
        EXPECT_EQ(g_controlState.settings.neterrorcorrection, k.stored);
        cmdQueueClear(&g_controlState.sendQueue);
    }
}

TEST_F(ControlEncodeTest, AResentChangeCountsItsFirstDeltaFromItsFirstSending) {
    start();
    queue(kControlKeyForward, 50100);
    roundTrip();  // sent at base 50000, base now 50100
    queue(kControlKeyForward, 50400, 0);
    Controls c = roundTrip();
    ASSERT_EQ(c.changes.size(), 2u);
    // 50100 - 50000 = 100. Measured from the base as it stands at the second message, 50100, it
    // would be 0.
    EXPECT_EQ(c.changes[0].delta, 100);
    EXPECT_EQ(c.changes[1].delta, 300);
}

TEST_F(ControlEncodeTest, StepRecordsAreAbsoluteFirstThenRelative) {
    start();
    ControlStateChange* a = queue(kControlChangeStep, 50010, 900000);
    a->secondValue = 899900;
    // The optional byte and the flag are set on the first record only. The second must read back
    // as 255 and 0, so nothing may leak from one record to the next.
    a->optionalByte = 200;
    a->stepFlags = kControlStepFlagSent;
    ControlStateChange* b = queue(kControlChangeStep, 50043, 900033);
    b->secondValue = 899931;
    uint32_t bits = 0;
    Controls c = roundTrip(true, &bits);
    ASSERT_EQ(c.changes.size(), 2u);
    EXPECT_EQ(c.changes[0].kind, 8);
    EXPECT_EQ(c.changes[0].value, 900000);
    EXPECT_EQ(c.changes[0].second, 899900);
    EXPECT_EQ(c.changes[0].optional, 200);
    EXPECT_EQ(c.changes[0].controlsIgnored, 1);
    EXPECT_EQ(c.changes[1].value, 900033);
    EXPECT_EQ(c.changes[1].second, 899931);
    EXPECT_EQ(c.changes[1].optional, 255);
    EXPECT_EQ(c.changes[1].controlsIgnored, 0);
}

TEST_F(ControlEncodeTest, AnglesGoOutOnceASecondAndTheBaseFollowsTheClock) {
    start();
    g_controlState.angleCodes[0] = 1024;
    g_controlState.angleCodes[1] = 77;
    g_nowMs = 51000;
    Controls c = roundTrip();
    EXPECT_TRUE(c.angles);
    EXPECT_EQ(c.pitch, 1024);
    EXPECT_EQ(c.yaw, 77);
    EXPECT_EQ(g_controlState.sentAngleCodes[1], 77);
    // The angles last went out at 51000: 999 ms later they are left out, and at a full 1000 ms
    // they go again.
    g_nowMs = 51999;
    EXPECT_FALSE(roundTrip().angles);
    g_nowMs = 52000;
    EXPECT_TRUE(roundTrip().angles);
    // Without changes the base drifts behind the clock and is reset beyond a second.
    g_controlState.timeNow = 50000;
    g_nowMs = 51001;
    roundTrip();
    // The base was 1001 ms behind and jumps to the clock; at 50500 it is 501 ms behind and stays.
    EXPECT_EQ(g_controlState.timeNow, 51001);
    g_controlState.timeNow = 50500;
    roundTrip();
    EXPECT_EQ(g_controlState.timeNow, 50500);
}

TEST_F(ControlEncodeTest, EveryFirstSendingIsReportedToPlayerMovement) {
    static std::vector<int> noted;
    // The list is static, so it would still hold the ids of an earlier run when the test is
    // repeated in one process.
    noted.clear();
    MapLinkServices s;
    s.noteSent = [](ControlStateChange* c) { noted.push_back(c ? c->id : -1); };
    commSetMapServices(s);
    start();
    queue(kControlKeyForward, 50010);
    queue(kControlKeyForward, 50020, 0);
    roundTrip();
    roundTrip();  // resent: nothing new to report
    // The list opens with id 0, so start() reported nothing. A null change is noted as -1, and ids
    // 0 and 1 do not come a second time for the resend.
    EXPECT_EQ(noted, (std::vector<int>{0, 1, -1, -1}));
}

TEST_F(ControlEncodeTest, VariableLengthValues) {
    // The count is the number of bytes less one, and the low 32 bits go first. 1 << 40 needs six
    // bytes: count 5, a zero word, then 256 in 16 bits.
    struct Case {
        uint64_t value;
        std::vector<std::pair<int, uint32_t>> fields;  // (width, field), the 3-bit count first
    } cases[] = {
        {0, {{3, 0}, {8, 0}}},
        {255, {{3, 0}, {8, 255}}},
        {300, {{3, 1}, {16, 300}}},
        {uint64_t(1) << 32, {{3, 4}, {32, 0}, {8, 1}}},
        {uint64_t(1) << 40, {{3, 5}, {32, 0}, {16, 256}}},
        {~uint64_t(0), {{3, 7}, {32, 0xFFFFFFFFu}, {32, 0xFFFFFFFFu}}},
    };
    for (const Case& k : cases) {
        Packet* p = pktCreate(__FILE__, __LINE__);
        commSendVarU64(p, k.value);
        std::string expected;
        for (const auto& f : k.fields) expected += vtrtest::fieldBits(f.second, f.first);
        EXPECT_EQ(vtrtest::bitString(p, p->stream.bitLength), expected) << k.value;
        Packet* r = vtrtest::receivedCopy(p);
        EXPECT_EQ(readVarU64(r), k.value);
        pktFree(p);
        pktFree(r);
    }
}

TEST_F(ControlEncodeTest, ControlLogSamplesAreDeltasAfterTheFirstAndTheQueueEmpties) {
    ControlLog& log = g_controlState.log;
    log.count = 3;
    log.samples[0] = {1700000000, 4000, uint64_t(1) << 40, 1000000000, 1.0f, 1.0f};
    log.samples[1] = {1700000001, 4033, (uint64_t(1) << 40) + 300, 1000000000, 1.0f, 1.6f};
    // Covers a falling frequency and an unchanged wall time, so the differences must be able to be
    // negative and zero.
    log.samples[2] = {1700000001, 4066, (uint64_t(1) << 40) + 600, 999000000, 0.5f, 0.5f};
    Packet* p = pktCreate(__FILE__, __LINE__);
    commWriteControlLog(p);
    // Writing sets only the count to zero. The samples stay in place, and the loop below compares
    // against them.
    EXPECT_EQ(log.count, 0);
    Packet* r = vtrtest::receivedCopy(p);
    std::vector<Sample> got = readSamples(r);
    EXPECT_EQ(bsGetCursorBitPosition(&r->stream), r->stream.bitLength);
    ASSERT_EQ(got.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(got[size_t(i)].wall, uint32_t(log.samples[i].wallSeconds)) << i;
        EXPECT_EQ(got[size_t(i)].ms, log.samples[i].milliseconds) << i;
        EXPECT_EQ(got[size_t(i)].counter, log.samples[i].counter) << i;
        EXPECT_EQ(got[size_t(i)].frequency, log.samples[i].frequency) << i;
        EXPECT_EQ(got[size_t(i)].frame, log.samples[i].frameStep) << i;
        EXPECT_EQ(got[size_t(i)].raw, log.samples[i].rawFrameStep) << i;
    }
    pktFree(p);
    pktFree(r);
    // An empty log is the closing bit alone.
    Packet* empty = pktCreate(__FILE__, __LINE__);
    commWriteControlLog(empty);
    EXPECT_EQ(empty->stream.bitLength, 1u);
    pktFree(empty);
}

}  // namespace
