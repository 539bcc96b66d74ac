// The position component, the history ring with its intermediate points, the interpolation
// of a sample pair and the frame's clocks.
#include <cmath>

#include "app/mainloop.h"
#include "entfixture.h"
#include "entity/entparts.h"
#include "entity/entpos.h"
#include "entity/motion.h"
#include "entity/entseq.h"
#include "net/pktfield.h"
#include "support/entity/poskit.h"
#include "support/entity/seqkit.h"

using namespace enttest;

namespace {

// Fixture for position tests that feed hand-built position blocks straight to the decoder, outside
// a whole entity update. It shares one receive state and one entity: a test sets rs->absTime to
// choose the time of the next sample, calls read with a packet id, then inspects the entity's net
// position, per-bit packet ids and sample ring. Times are in ticks, 3000 to a second.
class EntPos : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        TIMESTEP = 1;
        // The current hooks are copied and only the position hook is replaced, so a whole update
        // (the last test here) reaches the real position decoder while the other hooks stay as
        // they were.
        EntPartHooks parts = entParts();
        parts.receivePosUpdate = &entReceivePosUpdate;
        entSetPartHooks(parts);
        rs = entReceiveState();
        rs->absTime = 30000;
        e = entCreate();
    }
    // Encodes s with the level and bit width now in rs, which the decoder uses too, so both must
    // be set before the call. The packet id decides which bits and components count as newer.
    // remaining and failed are taken before the packet is freed; a remaining of 0 means the
    // decoder consumed exactly what was written.
    void read(uint32_t id, const PosDesc& s) {
        const Bits bits = posBits(s, rs->interpLevel, rs->interpBits);
        Packet* p = receivedFrom(id, [&](Packet* w) { writeBits(w, bits); });
        entReceivePosUpdate(p, e, false);
        remaining = int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream));
        failed = p->stream.errorFlags != 0;
        pktFree(p);
    }
    const EntPosSample& newest() const { return e->posHistory[e->posHistoryIdx]; }
    // Steps k samples back from the newest, so back(0) is newest(). The mask wraps a negative
    // index to the ring's end, which works only while kEntPosHistory is a power of two.
    const EntPosSample& back(int k) const { return e->posHistory[(e->posHistoryIdx - k) & (kEntPosHistory - 1)]; }

    EntReceiveState* rs = nullptr;
    Entity* e = nullptr;
};

TEST_F(EntPos, AbsoluteCoordinatesDecodeAroundTheOffset) {
    PosDesc s;
    // Code 7 sends all 24 bits of each coordinate. The raw value is offset by 0x800000 and holds
    // 64 steps to a unit, so 0x800000 + 64 decodes to 1 and 0x800000 - 64 to -1.
    s.posCode = 7;
    s.v[0] = 0x800000;
    s.v[1] = 0x800000 + 64;
    s.v[2] = 0x800000 - 64;
    read(5, s);
    EXPECT_EQ(remaining, 0);
    EXPECT_FLOAT_EQ(e->netPos[0], 0);
    EXPECT_FLOAT_EQ(e->netPos[1], 1);
    EXPECT_FLOAT_EQ(e->netPos[2], -1);
    // The index starts at 0 and is advanced before a sample is stored, so the first sample lands
    // in slot 1.
    EXPECT_EQ(e->posHistoryIdx, 1);
    EXPECT_EQ(newest().time, 30000u);
    EXPECT_FLOAT_EQ(newest().pos[2], -1);
    for (int b = 0; b < 24; ++b) EXPECT_EQ(e->posBitPkt[b], 5u) << b;
}

TEST_F(EntPos, RelativeUpdatesReplaceOnlyTheirWindow) {
    const uint32_t before = 0xA5A401;  // bits 0, 10, 13, 15, 16, 18, 21, 23 set
    for (int32_t& c : e->netPosRaw) c = int32_t(before);
    PosDesc s;
    s.posCode = 3;  // shift 2
    // Eight one bits shifted by 2 cover bits 2..9. No bit of the starting value lies in that
    // window, so 0xA5A401 becomes 0xA5A7FD.
    s.v[0] = s.v[1] = s.v[2] = 255;
    read(5, s);
    const uint32_t window = 0xffu << 2;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(uint32_t(e->netPosRaw[c]), (before & ~window) | window) << c;
    // One packet id is kept per bit position and shared by the three coordinates; bits outside the
    // window keep id 0.
    for (int b = 0; b < 24; ++b) EXPECT_EQ(e->posBitPkt[b], (b >= 2 && b <= 9) ? 5u : 0u) << b;
}

// Packet 11 writes bits 0..7, but bits 5..7 were written by packet 12: they keep their values
// and the late update replaces the newest sample instead of adding one.
TEST_F(EntPos, AnOlderRelativeUpdateKeepsNewerBitsAndOverwritesTheNewestSample) {
    // An absolute update stamps all 24 bits with packet 10, which gives the two relative updates
    // below something to be newer than.
    read(10, absolutePos(10, 20, 30));
    PosDesc high;
    high.posCode = 6;  // shift 5: bits 5..12
    high.v[0] = high.v[1] = high.v[2] = 0;
    read(12, high);
    ASSERT_EQ(e->posHistoryIdx, 2);
    // For x, 10 is raw 0x800280; clearing bits 5..12 leaves 0x800000. Packet 11 may then set only
    // bits 0..4, giving 0x80001F, or 31/64 of a unit.
    const uint32_t raw12 = uint32_t(e->netPosRaw[0]);
    PosDesc low;
    low.posCode = 1;  // shift 0: bits 0..7, all ones
    low.v[0] = low.v[1] = low.v[2] = 0xff;
    read(11, low);
    EXPECT_EQ(e->posHistoryIdx, 2);
    EXPECT_EQ(uint32_t(e->netPosRaw[0]), (raw12 & ~0x1fu) | 0x1fu);
    EXPECT_EQ(e->posBitPkt[5], 12u);
    EXPECT_EQ(e->posBitPkt[4], 11u);
    EXPECT_FLOAT_EQ(newest().pos[0], e->netPos[0]);
}

TEST_F(EntPos, OrientationComponentsFromOlderPacketsAreKept) {
    // Starts from the identity rotation, so the components that are not sent are known to be 0.
    e->netQuat[0] = e->netQuat[1] = e->netQuat[2] = 0;
    e->netQuat[3] = 1;
    PosDesc s;
    // The mask has one bit per sent component, here component 1 alone. The fourth component is not
    // sent but derived from unit length: sqrt(1 - 0.36) = 0.8.
    s.oriMask = 0x2;
    s.codes[1] = uint32_t(quantizeSinAngle(kEntQuatCodeBits, 0.6f));
    read(8, s);
    EXPECT_NEAR(e->netQuat[1], 0.6f, 0.01f);
    EXPECT_NEAR(e->netQuat[3], 0.8f, 0.01f);
    EXPECT_EQ(e->posHistoryIdx, 1);  // an orientation alone makes a sample too
    PosDesc late;
    late.oriMask = 0x3;
    late.codes[0] = uint32_t(quantizeSinAngle(kEntQuatCodeBits, 0.3f));
    late.codes[1] = uint32_t(quantizeSinAngle(kEntQuatCodeBits, 0.0f));
    // Packet 7 arrives after packet 8, and the age check is made per component: both codes are
    // read to keep the stream aligned, but only component 0 is stored.
    read(7, late);
    EXPECT_EQ(remaining, 0);
    EXPECT_NEAR(e->netQuat[0], 0.3f, 0.02f);  // component 0 had no newer packet
    EXPECT_GT(e->netQuat[1], 0.5f);           // component 1 did
    EXPECT_EQ(e->posHistoryIdx, 1);           // stale: no sample
}

TEST_F(EntPos, InstantMovesAreShownAtTheInterpolationTime) {
    SeqDoubles seqs;
    FakeSeq* seq = SeqDoubles::attach(e);
    // Set apart from the absTime of 30000, so the sample's time shows which of the two clocks was
    // used.
    rs->interpTime = 29000;
    PosDesc s = absolutePos(4, 0, 0);
    s.hasExtras = true;
    s.moveInstantly = true;
    read(3, s);
    EXPECT_EQ(remaining, 0);
    EXPECT_EQ(newest().time, 29000u);
    EXPECT_TRUE(seq->data.moveInstantly);
    // The flag lasts for one update: a block without extras clears it again on the sequencer.
    s.moveInstantly = false;
    s.hasExtras = false;
    read(4, s);
    EXPECT_FALSE(seq->data.moveInstantly);
}

// The intermediate points: which are read at which level, and where they land in the ring.
TEST_F(EntPos, IntermediatePointsFollowTheirLevelsAndParents) {
    struct Case {
        const char* name;
        int level, bits;
        PosDesc desc;
        std::vector<int> eighths;  // the eighths that get a sample, in order
    };
    // Builds the second update of each case, which ends at x = 8 and carries extras. The two flags
    // choose which offsets the points may hold.
    auto points = [](bool both, bool yOnly) {
        PosDesc s = absolutePos(8, 0, 0);
        s.hasExtras = true;
        s.both = both;
        s.yOnly = yOnly;
        return s;
    };
    std::vector<Case> cases;
    {
        Case c{"level 1 reads point 0 alone", 1, 0, points(true, false), {4}};
        c.desc.points[0] = {true, true, 8, 8, -8};  // 4 bits at interpBits 0
        c.desc.points[1] = {true, true, 1, 1, 1};   // not read at level 1
        cases.push_back(c);
    }
    {
        // Point 0 lands at eighth 4 and point 2 at eighth 6. Point 1 is read but empty, so it
        // makes no sample.
        Case c{"point 3 needs point 1's vertical offset", 3, 1, points(false, true), {4, 6}};
        c.desc.points[0] = {true, false, 3, 0, 0};
        c.desc.points[1] = {false, false, 0, 0, 0};
        c.desc.points[2] = {true, false, 2, 0, 0};
        c.desc.points[3] = {true, false, 5, 0, 0};  // its parent carries nothing: not read
        cases.push_back(c);
    }
    {
        Case c{"every point at level 3", 3, 2, points(true, false), {1, 2, 3, 4, 5, 6, 7}};
        for (PointDesc& p : c.desc.points) p = {true, true, 1, 2, 3};
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty ring and fresh packet ids, because the ids 1 and 2 are used
        // again and would otherwise not count as newer.
        entResetForTests();
        e = entCreate();
        rs->interpLevel = c.level;
        rs->interpBits = c.bits;
        rs->absTime = 8000;
        read(1, absolutePos(0, 0, 0));
        rs->absTime = 16000;
        read(2, c.desc);
        EXPECT_EQ(remaining, 0);
        // The first read fills slot 1. The second adds one sample per carried point and then its
        // own end position, so the index ends at 2 plus the number of points.
        ASSERT_EQ(e->posHistoryIdx, 2 + int(c.eighths.size()));
        EXPECT_EQ(newest().time, 16000u);
        EXPECT_FLOAT_EQ(newest().pos[0], 8);
        for (size_t k = 0; k < c.eighths.size(); ++k) {
            // The points are stored in time order ahead of the end position, so the first is
            // furthest back. With seven points, k = 0 looks at back(7), whose time is 8000 + 1000.
            const EntPosSample& s = back(int(c.eighths.size() - k));
            EXPECT_EQ(s.time, 8000u + uint32_t(c.eighths[k]) * 1000u) << k;
        }
    }
    // The first case's point 0: the midpoint plus 2^1 x T[8] = 2 on y and x, -2 on z.
    entResetForTests();
    e = entCreate();
    rs->interpLevel = 1;
    rs->interpBits = 0;
    rs->absTime = 8000;
    read(1, absolutePos(0, 0, 0));
    rs->absTime = 16000;
    read(2, cases[0].desc);
    EXPECT_FLOAT_EQ(back(1).pos[0], 4 + 2);
    EXPECT_FLOAT_EQ(back(1).pos[1], 2);
    EXPECT_FLOAT_EQ(back(1).pos[2], -2);
}

TEST_F(EntPos, OffsetCodesDecodeThroughTheTable) {
    struct Case {
        int level, code;
        // An offset is 2^level times a table entry, with the sign taken from the code. Code 16 at
        // level 3 gives 8 x 4 = 32, and code -100 at level 2 gives -(4 x 88) = -352.
        float offset;
    } cases[] = {{1, 0, 0}, {1, 1, 0.1f}, {2, -8, -4}, {3, 16, 32}, {1, 17, 10}, {2, -100, -352}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(entInterpOffset(c.level, c.code), c.offset) << c.code;
}

TEST_F(EntPos, InterpolationBetweenAndAfterTheSamples) {
    rs->absTime = 3000;
    read(1, absolutePos(0, 0, 0));
    rs->absTime = 6000;
    read(2, absolutePos(30, 0, 0));
    Mat4 m;
    Quat q;
    // 4500 is halfway between 3000 and 6000, so x is halfway from 0 to 30.
    entPosHistoryInterp(4500, e, m, q);
    EXPECT_FLOAT_EQ(m[3][0], 15);

    // Fading out: keeps moving along its last segment.
    e->fadeState = kEntFadeOut;
    // The segment covers 30 units in 3000 ticks, so 1500 ticks past its end adds 15. This check
    // must come before the settled one, which appends a standing sample and would leave a last
    // segment without movement.
    entPosHistoryInterp(7500, e, m, q);
    EXPECT_FLOAT_EQ(m[3][0], 45);

    // Otherwise it stands at its newest position, which becomes the start of the next segment.
    e->fadeState = kEntFadeSettled;
    entPosHistoryInterp(7500, e, m, q);
    EXPECT_FLOAT_EQ(m[3][0], 30);
    EXPECT_EQ(newest().time, 7500u);
    EXPECT_FLOAT_EQ(back(1).pos[0], 30);
}

TEST_F(EntPos, ALoneSampleIsNotExtrapolatedFromNowhere) {
    rs->absTime = 3000;
    read(1, absolutePos(12, 0, 0));
    e->fadeState = kEntFadeOut;
    Mat4 m;
    Quat q;
    // Only one slot has been filled, so there is no segment to extend. Taking a zeroed slot as a
    // sample at time 0 would give 12 + 24 = 36.
    entPosHistoryInterp(9000, e, m, q);
    EXPECT_FLOAT_EQ(m[3][0], 12);
}

TEST_F(EntPos, TheInterpolationClockMovesForwardOnlyAndNeverPassesTheServer) {
    rs->interpDelay = 0.5f;
    rs->serverTimeBase = 100000;
    rs->absTime = 100000 + 3000;
    rs->clientSeconds = 1.0f;
    // A zero step keeps entNetUpdate from advancing clientSeconds, so the seconds set by hand are
    // used exactly.
    TIMESTEP = 0;
    entNetUpdate();
    // The base plus the client seconds less the delay: 100000 + (1.0 - 0.5) x 3000.
    EXPECT_EQ(rs->interpTime, 101500u);
    EXPECT_EQ(rs->oddInterpTime, 100000u);
    // Past the newest server time: held there.
    rs->clientSeconds = 5.0f;
    entNetUpdate();
    EXPECT_EQ(rs->interpTime, 103000u);
    // A clock jump back of 1 s is not followed; one of 4 s is.
    rs->serverTimeBase -= 3000;
    // Raised well past the clock so that the server limit plays no part in the remaining checks.
    rs->absTime = 200000;
    rs->clientSeconds = 1.2f;
    // The computed time is 97000 + 0.7 x 3000 = 99100, which is 1.3 s behind the shown 103000, so
    // the clock waits instead of running backwards.
    entNetUpdate();
    EXPECT_EQ(rs->interpTime, 103000u);
    rs->serverTimeBase = 100000 - 12000;
    rs->clientSeconds = 1.0f;
    entNetUpdate();
    EXPECT_EQ(rs->interpTime, 100000u - 12000u + 1500u);
}

TEST_F(EntPos, TheFramePlacesInterpolatedEntitiesOnly) {
    rs->absTime = 3000;
    read(1, absolutePos(0, 0, 0));
    rs->absTime = 6000;
    read(2, absolutePos(30, 3, 0));
    Entity* preview = entCreate();
    preview->localPreview = 1;
    // A value that would show up in the preview's matrix if the frame interpolated it like a
    // networked entity.
    preview->posHistory[0].pos[0] = 99;
    entTypes[e->slot].kind = kEntKindPlayer;
    e->logoutTimer = 0.5f;
    rs->serverTimeBase = 0;
    rs->interpDelay = 0;
    // One step is 1/30 s, so the frame brings the client clock to 1.5 s, or tick 4500, halfway
    // between the two samples.
    rs->clientSeconds = 1.5f - 1.0f / 30;
    TIMESTEP = 1;
    // The count takes in both entities, though the preview is not placed.
    EXPECT_EQ(entNetUpdate(), 2);
    EXPECT_NEAR(e->mat[3][0], 15, 0.05f);
    EXPECT_NEAR(e->motion->last_pos[1], 1.5f, 0.01f);
    EXPECT_FLOAT_EQ(e->logoutTimer, 0);
    EXPECT_FLOAT_EQ(preview->mat[3][0], 0);
}

TEST_F(EntPos, ACreatedEntityIsPlacedAtOnceAndReadsNoExtras) {
    UpdateDesc u = creating(critter(40, "Vodramiel"));
    PosDesc s = absolutePos(5, 6, 7);
    s.hasExtras = true;  // not written for a created entity
    // The last argument encodes the block for a created entity, which leaves the extras out. A
    // decoder that looked for them would run out of step with the stream.
    u.posBlock = posBits(s, rs->interpLevel, rs->interpBits, true);
    ASSERT_EQ(update(3, 40, u), 1);
    EXPECT_EQ(remaining, 0);
    Entity* made = entFromId(40);
    ASSERT_NE(made, nullptr);
    // No entNetUpdate has run, so the matrix can only have been set by the update itself.
    EXPECT_FLOAT_EQ(made->mat[3][0], 5);
    EXPECT_FLOAT_EQ(made->mat[3][2], 7);
    EXPECT_FALSE(Doubles::desynced());
}

}  // namespace
