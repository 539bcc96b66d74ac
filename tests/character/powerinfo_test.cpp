// Power information: the per-frame countdown, the incremental power update (reset, power
// entries, active, usability, usage and recharge lists, inspirations and enhancement slots),
// ranges, modes, the whole record, link texts and the statistics dump.
#include "character/powerinfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character.h"
#include "character/powerdict.h"
#include "charnetkit.h"
#include "core/earray.h"
#include "net/packet.h"
#include "system/log.h"

namespace {

using namespace charnettest;
using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

const BasePower* P(const char* name) { return LivePowers::power(name); }

// Each test starts with an empty record. The fixture's other members are built before SetUp and
// destroyed after TearDown, so info_ is released while the power definitions and the world still
// exist.
class PowerInfoTest : public ::testing::Test {
protected:
    void SetUp() override { info_ = powerInfo_Create(); }
    void TearDown() override { powerInfo_Destroy(info_); }

    // Declared first and therefore destroyed last: the world and the recorder below are gone
    // before the definitions are.
    LivePowersWithIds powers_;
    TestWorld world_;
    ReportRecorder recorder_;
    PowerInfo* info_ = nullptr;
};

TEST_F(PowerInfoTest, TimersCountDownAndEnd) {
    // A timer of 0 is gone by the end of the first update, so two of these three remain. The
    // second one, 0.05, has about 0.017 left after one step of 1/30 and drops below zero on the
    // next.
    powerInfo_SetRecharge(info_, 0, 1, 0, 0.0f);
    powerInfo_SetRecharge(info_, 0, 9, 9, 0.05f);  // no such power: counts down all the same
    powerInfo_SetRecharge(info_, 0, 1, 1, 2.0f);
    // The countdown itself needs no character. Passing one, as the next test does, is what makes
    // the usage times run as well.
    powerRechargeTimersUpdateFor(info_, nullptr, 1.0f / 30);
    ASSERT_EQ(eaSize(&info_->ppRechargeTimers), 2);
    // Index 0 shows how the list closes up: with the last timer swapped into the gap, set 1 would
    // stand here.
    EXPECT_EQ(info_->ppRechargeTimers[0]->powerSet, 9) << "the others keep their order";
    powerRechargeTimersUpdateFor(info_, nullptr, 1.0f / 30);
    ASSERT_EQ(eaSize(&info_->ppRechargeTimers), 1);
    EXPECT_NEAR(powerInfo_FindRecharge(info_, 0, 1, 1)->fRechargeLeft, 2.0f - 2.0f / 30, 1e-6);
    powerInfo_SetRecharge(info_, 0, 1, 1, 5.0f);
    EXPECT_EQ(eaSize(&info_->ppRechargeTimers), 1) << "a triple has one timer";
}

TEST_F(PowerInfoTest, UsageRunsDownForActiveAndAutoPowersUntilExactlyZero) {
    Entity* e = world_.add(true);
    HeldCharacter h(e);
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &h.c);
    Power* scorch = powerset_AddPower(P("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);
    Power* sear = powerset_AddPower(P("Arcane_Blast.Flame.Sear"), flame, 0, nullptr);
    PowerSet* leaping = character_FindPowerSet(&h.c, LivePowers::set("Pool.Leaping"));
    Power* jumping = powerset_AddPower(P("Pool.Leaping.Combat_Jumping"), leaping, 0, nullptr);  // kAuto
    // The three usage values cover the cases: 0.01 is less than one step and goes to about -0.023
    // and then -0.057, 0 stays 0, and 1.0 belongs to a power that is not in the active list.
    scorch->fUsageLeft = 0.01f;
    sear->fUsageLeft = 0.0f;
    jumping->fUsageLeft = 1.0f;
    powerInfo_SetActive(info_, 0, flame->iIndex, scorch->iIndex, 1);
    powerInfo_SetActive(info_, 0, flame->iIndex, sear->iIndex, 1);
    // Marking the same power again must not add a second entry, or its usage would be listed
    // twice.
    powerInfo_SetActive(info_, 0, flame->iIndex, sear->iIndex, 1);
    EXPECT_EQ(eaSize(&info_->ppActivePowers), 2);
    powerRechargeTimersUpdateFor(info_, &h.c, 1.0f / 30);
    EXPECT_NEAR(scorch->fUsageLeft, 0.01f - 1.0f / 30, 1e-6);
    EXPECT_EQ(sear->fUsageLeft, 0.0f);
    EXPECT_NEAR(jumping->fUsageLeft, 1.0f - 1.0f / 30, 1e-6) << "auto powers run without being active";
    powerRechargeTimersUpdateFor(info_, &h.c, 1.0f / 30);
    EXPECT_NEAR(scorch->fUsageLeft, 0.01f - 2.0f / 30, 1e-6) << "only an exact 0 stops the count";
    powerInfo_SetActive(info_, 0, flame->iIndex, sear->iIndex, 0);
    EXPECT_FALSE(powerInfo_IsActive(info_, 0, flame->iIndex, sear->iIndex));
}

TEST_F(PowerInfoTest, UpdateResetsAndPlacesPowersAndFollowsTheLists) {
    Entity* e = world_.add(true);
    HeldCharacter h(e);
    Character* c = &h.c;
    // A set the reset drops, and a stance that goes with it.
    PowerSet* old = character_OwnPowerSet(LivePowers::set("Epic.Storm"), c);
    // The stance points into a set the reset is about to drop, so the update has to clear the
    // pointer too or it would refer to a power that is gone.
    c->stancePower = powerset_AddPower(P("Epic.Storm.Gale"), old, 0, nullptr);
    const int shared = powerdict_SharedSetCount();
    const int next = eaSize(&c->powerSets) - 1;  // where Epic.Storm was: now past the end
    const int leap = character_FindPowerSet(c, LivePowers::set("Pool.Leaping"))->iIndex;

    UpdateWriter w;
    // The head names Combat_Jumping by its definition, and the character's autoPower is expected
    // to be the power placed by the entry further down.
    w.head(0, true, P("Pool.Leaping.Combat_Jumping"));
    // The number of entries that follow, counting the refused one and the absent one. It has to
    // match them, since the reader relies on it to know where the range list begins.
    pktSendBitsPack(w.get(), 1, 4);
    // Position 2 in a set that does not exist yet: the set is created at index next and its list
    // grows to three places to hold the power.
    w.power(0, next, 2, P("Arcane_Blast.Flame.Scorch"), 40, 77, 1);
    w.power(0, leap, 0, P("Pool.Leaping.Combat_Jumping"), 0, 78);
    w.power(0, next, 300, P("Arcane_Blast.Flame.Sear"), 0, 79);  // past the 256 a set holds
    w.absent(0, 0, 5);
    // Each range is announced by a 1 bit, then comes the power and its value; a 0 bit ends the
    // list.
    pktSendBits(w.get(), 1, 1);
    basePower_Send(w.get(), P("Arcane_Blast.Flame.Scorch"));
    pktSendF32(w.get(), 60.0f);
    w.endRanges();
    PowerRef scorchRef{0, next, 2}, jumpRef{0, leap, 0};
    w.tail({{scorchRef, 3}, {jumpRef, 2}}, {}, {{PowerRef{0, 7, 7}, 4.0f}});
    powerInfo_SetActive(info_, 0, 9, 9, 1);  // names no power: pruned
    auto in = readable(w.p);
    powerInfo_ReceiveUpdate(e, c, info_, in.get());
    // The marker comes back only if the update took exactly the bits that were written, including
    // those of the entry for position 300 that it refuses.
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);

    EXPECT_EQ(c->stancePower, nullptr);
    EXPECT_EQ(character_FindPowerSet(c, LivePowers::set("Epic.Storm")), nullptr);
    // The reset must leave the leading shared sets as the same pointers in both builds. A private
    // replacement in one build would let the two drift apart.
    for (int i = 0; i < shared; ++i) EXPECT_EQ(c->powerSets[i], c->buildPowerSets[1][i]) << "shared sets stay shared";
    Power* scorch = character_GetPowerByRef(0, next, 2, c);
    ASSERT_NE(scorch, nullptr);
    EXPECT_EQ(scorch->pOwnerSet->pDefinition, LivePowers::set("Arcane_Blast.Flame"));
    EXPECT_EQ(scorch->idUnique, 77u);
    EXPECT_EQ(eaSize(&scorch->ppSlots), kCharNetMaxPowerSlots) << "40 slots sent, the list stops at 32";
    EXPECT_EQ(eaSize(&scorch->ppSlotsPending), 0);
    EXPECT_FLOAT_EQ(scorch->fUsageLeft, 4.5f);
    EXPECT_FLOAT_EQ(scorch->fRange, 60.0f);
    EXPECT_EQ(eaSize(&scorch->pOwnerSet->ppPowerList), 3);
    Power* jumping = character_GetPowerByRef(0, leap, 0, c);
    ASSERT_NE(jumping, nullptr);
    EXPECT_EQ(c->autoPower, jumping);
    // Flags 3: cued and active; flags 2: cued, then inactive once the bit is removed.
    EXPECT_TRUE(powerInfo_IsActive(info_, 0, next, 2));
    EXPECT_FALSE(powerInfo_IsActive(info_, 0, leap, 0));
    // Both entries carry the cued bit, and the later one in the list wins.
    EXPECT_EQ(c->cuedPower, jumping);
    // A recharge timer is kept even where no power stands at its position, unlike the active mark
    // on 9, 9 that the next line finds pruned.
    EXPECT_NE(powerInfo_FindRecharge(info_, 0, 7, 7), nullptr);
    EXPECT_FALSE(powerInfo_IsActive(info_, 0, 9, 9));

    // The next update removes the power and unmarks it.
    UpdateWriter w2;
    // No reset this time, so Scorch from the first update is still in place and its pointer
    // remains usable below.
    w2.head(0, false);
    pktSendBitsPack(w2.get(), 1, 1);
    w2.absent(0, leap, 0);
    w2.endRanges();
    w2.tail({}, {scorchRef});
    auto in2 = readable(w2.p);
    // Set by hand, because the power cued by the first update is the very one this update removes.
    // The usability list then has a cued power to clear.
    c->cuedPower = scorch;
    powerInfo_ReceiveUpdate(e, c, info_, in2.get());
    EXPECT_EQ(pktGetBits(in2.get(), 8), kMarker);
    EXPECT_EQ(character_GetPowerByRef(0, leap, 0, c), nullptr);
    EXPECT_EQ(c->autoPower, nullptr);
    EXPECT_EQ(c->cuedPower, nullptr) << "usable 0 on the cued power clears it";
    EXPECT_EQ(scorch->bDisabled, 1);
    EXPECT_TRUE(ReportRecorder::reports().empty());
}

TEST_F(PowerInfoTest, OnlyTheRangeListWithoutTheFullFlagAndModesReplaceTheActiveOnes) {
    Entity* e = world_.add(false);
    HeldCharacter h(e);
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &h.c);
    Power* sear = powerset_AddPower(P("Arcane_Blast.Flame.Sear"), flame, 0, nullptr);
    auto out = newPacket();
    // With the full flag 0 the range list follows at once: no head, no entries and no lists after
    // it.
    pktSendBits(out.get(), 1, 0);
    pktSendBits(out.get(), 1, 1);
    basePower_Send(out.get(), P("Arcane_Blast.Flame.Sear"));
    pktSendF32(out.get(), 12.0f);
    pktSendBits(out.get(), 1, 1);
    // The value of a power the character lacks still has to be read and dropped, or the mode list
    // after it would be read from the wrong bit.
    basePower_Send(out.get(), P("Epic.Storm.Gale"));  // not owned
    pktSendF32(out.get(), 30.0f);
    pktSendBits(out.get(), 1, 0);
    // Modes: present, 3 of them.
    pktSendBits(out.get(), 1, 1);
    pktSendBitsPack(out.get(), 3, 3);
    // The pack size is 3 bits, yet 200 must arrive whole, so larger values take more bits than
    // that.
    for (uint32_t m : {4u, 9u, 200u}) pktSendBitsPack(out.get(), 3, m);
    pktSendBits(out.get(), 1, 0);  // absent: modes stay
    pktSendBits(out.get(), 8, kMarker);
    auto in = readable(out);
    // Mode 1 is active beforehand. Three modes at the end, not four, show that a received list
    // replaces the old one.
    eaiPush(&h.c.activeModes, 1);
    powerInfo_ReceiveUpdate(e, &h.c, info_, in.get());
    EXPECT_FLOAT_EQ(sear->fRange, 12.0f);
    powerModes_Receive(&h.c, in.get());
    // This call reads the single 0 bit, which leaves the three modes from the call before
    // untouched.
    powerModes_Receive(&h.c, in.get());
    ASSERT_EQ(eaSize(&h.c.activeModes), 3);
    EXPECT_EQ(h.c.activeModes[2], 200);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
}

TEST_F(PowerInfoTest, WholeRecordAndSingleEntriesTravel) {
    powerInfo_SetActive(info_, 1, 2, 3, 1);
    powerInfo_SetActive(info_, 7, 40, 300, 1);
    powerInfo_SetRecharge(info_, 0, 5, 6, 2.5f);
    auto out = newPacket();
    powerInfo_Send(out.get(), info_);
    // The single entries carry no tag of their own kind, so they must be received below in the
    // order they are sent here.
    powerInfo_SendRefValue(out.get(), PowerRef{2, 3, 4}, 9);
    powerInfo_SendRefPair(out.get(), PowerRef{0, 1, 1}, 5, 6);
    powerInfo_SendRefFloat(out.get(), PowerRef{0, 1, 2}, 1.25f);
    auto in = readable(out);
    PowerInfo* copy = powerInfo_Create();
    powerInfo_Receive(copy, in.get());
    EXPECT_TRUE(powerInfo_IsActive(copy, 7, 40, 300));
    EXPECT_FLOAT_EQ(powerInfo_FindRecharge(copy, 0, 5, 6)->fRechargeLeft, 2.5f);
    uint32_t v = 0, a = 0, b = 0;
    float f = 0;
    EXPECT_EQ(powerInfo_ReceiveRefValue(in.get(), &v).power, 4);
    EXPECT_EQ(v, 9u);
    powerInfo_ReceiveRefPair(in.get(), &a, &b);
    EXPECT_EQ(a + b, 11u);
    EXPECT_EQ(powerInfo_ReceiveRefFloat(in.get(), &f).power, 2);
    EXPECT_FLOAT_EQ(f, 1.25f);
    EXPECT_TRUE(pktEnd(in.get()));
    powerInfo_Destroy(copy);
}

TEST_F(PowerInfoTest, LinkTextsAndStatistics) {
    const char* text = basePower_ToLinkString(P("Arcane_Blast.Flame.Sear"));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Arcane_Blast.Flame.Sear");
    EXPECT_EQ(basePower_FromLinkString("arcane_blast.flame.sear"), P("Arcane_Blast.Flame.Sear"));
    EXPECT_EQ(basePower_FromLinkString("Arcane_Blast.Flame.Nothing"), nullptr);

    // Static so that the lambda can use it without a capture, which a plain function pointer
    // requires; cleared because it outlives one run of the test.
    static std::vector<std::string> lines;
    lines.clear();
    logSetCallback([](int category, const char* line) {
        if (category == kLogPowers) lines.emplace_back(line);
    });
    auto* sear = const_cast<BasePower*>(P("Arcane_Blast.Flame.Sear"));
    // The last two columns of the dump are shares of the first counter: 1 of 4 is 25.00 and 3 of 4
    // is 75.00.
    sear->stats = BasePowerStats{{1.5f, 2.0f}, {4, 1, 3}};
    // The first counter is 0, so this power gets no line although its other counters are set. That
    // leaves a single line in the dump.
    const_cast<BasePower*>(P("Epic.Storm.Gale"))->stats = BasePowerStats{{0, 0}, {0, 5, 5}};
    powerStats_Dump(&g_PowerDictionary);
    logSetCallback(nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("*Overall*\t\tArcane_Blast\tFlame\tSear\t1.50\t\t2.00\t\t4\t1\t3\t25.00\t75.00"),
              std::string::npos)
        << lines[0];
    // The statistics sit in the definitions themselves, so they are cleared before another dump
    // can pick them up.
    powerStats_Clear(&g_PowerDictionary);
    EXPECT_EQ(sear->stats.iCounters[0], 0);
}

}  // namespace
