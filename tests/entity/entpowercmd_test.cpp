// The power command bodies read back by hand, and the server's stance answer.
#include "entity/entpowercmd.h"

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entfixture.h"
#include "entity/entinstall.h"
#include "entity/entplayer.h"
#include "entity/enttargetsvc.h"
#include "entity/entservices.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "system/timing.h"

using namespace enttest;

namespace {

// Fixture for the power commands: each writer fills a packet, and the test reads it back field by
// field with the widths the body is meant to use. The camera services are replaced by fixed
// values, so the floats in a location body can be told apart.
class PowerCmds : public EntTest {
protected:
    void SetUp() override {
        EntTest::SetUp();
        entTargetInstall();
        EntTargetServices s;
        s.camCalcHeight = [] { return 6.5f; };
        s.cameraMat = [](Mat4 m) {
            // Only the translation row matters here: 1, 2, 3 is the camera position expected at
            // the end of the location body.
            identityMat4(m);
            setVec3(m[3], 1, 2, 3);
        };
        entSvcSetTarget(s);
    }
    void TearDown() override {
        EntTest::TearDown();
        entSvcResetTarget();
    }
    template <class F>
    static Packet* written(const F& write) {
        // The packet comes back ready for reading and belongs to the caller, who passes it to
        // expectEnd.
        return receivedFrom(1, write);
    }
    // Checks that the fields read so far were the whole body, with no bit left over and no read
    // past the end, then frees the packet. It must therefore be the last use of p.
    static void expectEnd(Packet* p) {
        EXPECT_EQ(p->stream.errorFlags, 0u);
        EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength);
        pktFree(p);
    }
};

TEST_F(PowerCmds, ActivationBodies) {
    Packet* p = written([](Packet* w) { entPower_SendActivate(w, 0, 3, 17, nullptr); });
    // The sum is 4 + 4 + 12 + 16 + 32: the 3 fits in its 4 bits, while 17 does not and grows to
    // 12. A null target still costs its two full-width zeros.
    EXPECT_EQ(p->stream.bitLength, 68u);  // auto 4, packed 4 + 4, packed 12, packed 16, packed 32
    EXPECT_EQ(pktGetBits(p, 2), 0u);      // the auto width selector: 2 bits follow
    EXPECT_EQ(pktGetBits(p, 2), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 3u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 17u);
    EXPECT_EQ(pktGetBitsPack(p, 16), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 32), 0u);
    expectEnd(p);

    Entity* target = entAlloc();
    // The two ids get different values so that swapping them in the body would be noticed.
    target->serverId = 812;
    target->uniqueId = 90210;
    p = written([&](Packet* w) {
        const Vec3 at = {10, 20, 30};
        entPower_SendActivateAtLocation(w, 5, 1, 2, target, at);
    });
    EXPECT_EQ(pktGetBitsAuto(p), 5u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 1u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 2u);
    EXPECT_EQ(pktGetBitsPack(p, 16), 812u);
    EXPECT_EQ(pktGetBitsPack(p, 32), 90210u);
    // In wire order: the camera height, the three target coordinates, then the camera position.
    const float expected[7] = {6.5f, 10, 20, 30, 1, 2, 3};
    for (float f : expected) EXPECT_FLOAT_EQ(pktGetF32(p), f);
    expectEnd(p);
}

TEST_F(PowerCmds, DefaultPowerStanceAndInspirationBodies) {
    // The four bodies are written back to back into one packet, so a wrong width in one would also
    // spoil the fields read after it.
    Packet* p = written([](Packet* w) {
        entPower_SendPowerRef(w, 7, 20, 1);
        entPower_SendStance(w, 2, 0, 9);
        entPower_SendNoStance(w);
        entPower_SendInspirationRef(w, 4, 3);
    });
    EXPECT_EQ(pktGetBitsAuto(p), 7u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 20u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 1u);
    // A stance opens with a 1 bit before its build, set and power indexes. No stance is a single 0
    // bit with nothing after it.
    EXPECT_EQ(pktGetBits(p, 1), 1u);
    EXPECT_EQ(pktGetBitsAuto(p), 2u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 4), 9u);
    EXPECT_EQ(pktGetBits(p, 1), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 3), 4u);
    EXPECT_EQ(pktGetBitsPack(p, 3), 3u);
    expectEnd(p);
}

TEST_F(PowerCmds, TheServersStance) {
    ASSERT_NE(commGameCmdHandler(SERVER_SET_STANCE), nullptr);
    static BasePower base{};  // outlives the test body: the powers are freed in TearDown
    Entity* e = entAlloc();
    entTypes[e->slot].kind = kEntKindPlayer;
    entInitPlayerVars(kEntKindPlayer, e);
    Character* c = e->pchar;
    c->entity = e;
    PowerSet* set = character_AddPowerSet(nullptr, c);
    // Both powers share one base, so only their index in the set tells them apart.
    Power* first = powerset_AddPower(&base, set, 0, nullptr);
    Power* second = powerset_AddPower(&base, set, 0, nullptr);
    // Build 0 uses the character's own list of sets, while build 1 gets a separate one, so the
    // build index changes which power is found.
    c->buildPowerSets[0] = c->powerSets;
    PowerSet* other = powerset_Create(nullptr);
    other->pOwner = c;
    Power* inBuild1 = powerset_AddPower(&base, other, 0, nullptr);
    eaPush(&c->buildPowerSets[1], other);
    entSetOwnPlayer(e);

    // Sends one stance answer through the registered handler and checks the request time. The old
    // time is set to a huge value, so the upper bound fails if the handler does not replace it;
    // expectEnd shows that the body was read whole.
    auto stance = [](bool has, int build, int iset, int ipow) {
        Packet* p = receivedFrom(1, [&](Packet* w) {
            if (has) entPower_SendStance(w, build, iset, ipow);
            else entPower_SendNoStance(w);
        });
        entPower_SetRequestTime(0xdeadbeefu);
        const uint32_t before = timerServerSecondsSince2000();
        commGameCmdHandler(SERVER_SET_STANCE)(p, SERVER_SET_STANCE);
        EXPECT_GE(entPower_RequestTime(), before);  // now, on the server's clock
        EXPECT_LE(entPower_RequestTime(), timerServerSecondsSince2000());
        expectEnd(p);
    };
    stance(true, 0, 0, 1);
    EXPECT_EQ(c->stancePower, second);
    stance(false, 0, 0, 0);
    EXPECT_EQ(c->stancePower, nullptr);
    stance(true, 0, 0, 0);
    EXPECT_EQ(c->stancePower, first);
    // Index 2 follows a valid stance on purpose: a bad index has to clear the stance, not leave
    // the previous power in place.
    stance(true, 0, 0, 2);  // past the set's power list
    EXPECT_EQ(c->stancePower, nullptr);
    stance(true, 1, 0, 0);
    EXPECT_EQ(c->stancePower, inBuild1);
    stance(true, 0, 3, 0);  // no such set
    EXPECT_EQ(c->stancePower, nullptr);
    // Without a controlled entity the answer is read and nothing kept.
    c->stancePower = first;
    entSetOwnPlayer(nullptr);
    stance(false, 0, 0, 0);
    EXPECT_EQ(c->stancePower, first);
}

}  // namespace
