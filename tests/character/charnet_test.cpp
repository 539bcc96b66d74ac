// Character transfer: definition and position references, enhancement records, the enhancement
// inventory and the powers block, read back from what the writers send and from hand-made
// bodies; unknown ids, oversized counts and short packets stay aligned.
#include "character/charnet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "character/boost.h"
#include "character/genericinv.h"
#include "character/itemdict.h"
#include "character/rewardtoken.h"
#include "character/schedules.h"
#include "charnetkit.h"
#include "core/earray.h"
#include "net/packet.h"
#include "support/packetcopy.h"

namespace {

using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

using namespace charnettest;

std::vector<Report>& g_reports = ReportRecorder::reports();

class CharNet : public ::testing::Test {
protected:
    void TearDown() override {
        eaiDestroy(&g_Schedules.powers.piFreeBoostSlotsOnPower);
    }

    static const BasePower* P(const char* name) { return LivePowers::power(name); }
    static PowerSet* own(Character* c, const char* setName) {
        return character_OwnPowerSet(LivePowers::set(setName), c);
    }
    static Boost* boostOf(const char* name, int level, int combines, float v0) {
        const float vars[4] = {v0, v0 + 1, v0 + 2, v0 + 3};
        return boost_Create(P(name), 0, nullptr, level, combines, vars, 4, nullptr, 0);
    }

    LivePowersWithIds powers_;
    ReportRecorder recorder_;
    TestWorld world_;
    SalvageItems salvage_;
};

TEST_F(CharNet, DefinitionIdsTravelAndUnknownIdsAreReportedOncePerConnection) {
    Entity* e = world_.add(true);
    auto out = newPacket();
    basePower_Send(out.get(), P("Arcane_Blast.Flame.Scorch"));
    basePower_Send(out.get(), nullptr);
    pktSendBitsAuto(out.get(), 777u);
    pktSendBitsAuto(out.get(), 777u);
    pktSendBitsAuto(out.get(), 778u);
    auto in = readable(out);
    EXPECT_EQ(basePower_Receive(in.get(), e), P("Arcane_Blast.Flame.Scorch"));
    EXPECT_EQ(basePower_Receive(in.get(), e), nullptr);
    EXPECT_TRUE(g_reports.empty()) << "id 0 names no power and is not reported";
    EXPECT_EQ(basePower_Receive(in.get(), e), nullptr);
    EXPECT_EQ(basePower_Receive(in.get(), e), nullptr);
    EXPECT_EQ(basePower_Receive(in.get(), nullptr), nullptr);
    ASSERT_EQ(g_reports.size(), 2u);
    EXPECT_EQ(g_reports[0].crc, 777);
    EXPECT_EQ(g_reports[1].crc, 778);
    EXPECT_EQ(g_reports[1].dbId, 0);

    // A new map connection reports the id again.
    charnet_ResetUnknownPowerReports();
    auto again = newPacket();
    pktSendBitsAuto(again.get(), 777u);
    auto in2 = readable(again);
    EXPECT_EQ(basePower_Receive(in2.get(), e), nullptr);
    EXPECT_EQ(g_reports.size(), 3u);

    // The report is three Auto values.
    auto report = newPacket();
    charnet_WriteUnknownPower(report.get(), 4021, 17, 777);
    auto r = readable(report);
    EXPECT_EQ(pktGetBitsAuto(r.get()), 4021u);
    EXPECT_EQ(pktGetBitsAuto(r.get()), 17u);
    EXPECT_EQ(pktGetBitsAuto(r.get()), 777u);
    EXPECT_TRUE(pktEnd(r.get()));
}

TEST_F(CharNet, PowerReferencesNameOwnedPowersByPosition) {
    Entity* e = world_.add(true);
    HeldCharacter h(e);
    Character* c = &h.c;
    PowerSet* flame = own(c, "Arcane_Blast.Flame");
    Power* scorch = powerset_AddPower(P("Arcane_Blast.Flame.Scorch"), flame, 0, nullptr);

    auto out = newPacket();
    powerRef_Send(out.get(), 0, flame->iIndex, scorch->iIndex);
    // Auto 0 (selector and two bits), Packed(2) and Packed(1) of small values.
    auto in = readable(out);
    PowerRef ref = powerRef_Receive(in.get());
    EXPECT_EQ(ref.buildNum, 0);
    EXPECT_EQ(ref.powerSet, flame->iIndex);
    EXPECT_EQ(ref.power, 0);
    EXPECT_TRUE(pktEnd(in.get()));

    EXPECT_EQ(character_GetPowerByRef(0, flame->iIndex, 0, c), scorch);
    struct Case {
        int build, set, power;
    } misses[] = {{8, flame->iIndex, 0}, {-1, flame->iIndex, 0}, {0, -1, 0},
                  {0, flame->iIndex, -1}, {0, 99, 0}, {0, flame->iIndex, 5}, {3, flame->iIndex, 0}};
    for (const Case& m : misses)
        EXPECT_EQ(character_GetPowerByRef(m.build, m.set, m.power, c), nullptr)
            << m.build << " " << m.set << " " << m.power;
}

TEST_F(CharNet, EnhancementRecordsKeepTheirFieldsAndComponents) {
    Boost* b = boostOf("Boosts.Quenti_Set.Quenti_Acc", 24, 2, 0.5f);
    b->aComponents[0] = {kRewardItemType_Salvage, salvage_.name(1), 1};
    b->aComponents[1] = {kRewardItemType_Token, "Zaro_Token", 0};
    b->aComponents[2] = {kRewardItemType_Salvage, salvage_.name(0), 0};
    auto out = newPacket();
    boost_Send(out.get(), b);
    boost_Send(out.get(), nullptr);
    pktSendBits(out.get(), 8, kMarker);
    auto in = readable(out);
    BoostRecord r;
    boost_ReadRecord(in.get(), nullptr, &r);
    EXPECT_TRUE(r.present);
    EXPECT_EQ(r.base, P("Boosts.Quenti_Set.Quenti_Acc"));
    EXPECT_EQ(r.level, 24);
    EXPECT_EQ(r.combines, 2);
    EXPECT_FLOAT_EQ(r.vars[3], 3.5f);
    EXPECT_STREQ(r.components[0].pchName, "Teli_Sap");
    EXPECT_EQ(r.components[0].bFilled, 1);
    // A token travels as id 0 and arrives without a name.
    EXPECT_EQ(r.components[1].type, kRewardItemType_Token);
    EXPECT_EQ(r.components[1].pchName, nullptr);
    EXPECT_STREQ(r.components[2].pchName, "Vora_Dust");
    boost_ReadRecord(in.get(), nullptr, &r);
    EXPECT_FALSE(r.present);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    boost_Destroy(b);
}

TEST_F(CharNet, RecordWithMoreThanTenComponentsKeepsTenAndStaysAligned) {
    auto out = newPacket();
    pktSendBits(out.get(), 1, 1);
    basePower_Send(out.get(), P("Boosts.Quenti_Set.Quenti_Dmg"));
    pktSendBitsPack(out.get(), 5, 3);
    pktSendBitsPack(out.get(), 2, 0);
    for (int i = 0; i < 4; ++i) pktSendF32(out.get(), 1.0f);
    pktSendBitsPack(out.get(), 1, 12);
    for (int i = 0; i < 12; ++i) {
        pktSendBitsPack(out.get(), 1, kRewardItemType_Salvage);
        pktSendBitsPack(out.get(), 5, i < 10 ? 1 : 2);
        pktSendBitsPack(out.get(), 1, 1);
    }
    pktSendBits(out.get(), 8, kMarker);
    auto in = readable(out);
    BoostRecord r;
    boost_ReadRecord(in.get(), nullptr, &r);
    EXPECT_TRUE(r.present);
    for (const BoostComponent& c : r.components) EXPECT_STREQ(c.pchName, "Vora_Dust");
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
}

TEST_F(CharNet, EnhancementInventorySendsSeventySlotsAndReadsWhatItIsTold) {
    Entity* e = world_.add(true);
    HeldCharacter from(e), to(world_.add(true));
    from.c.boosts[0] = boostOf("Boosts.Quenti_Set.Quenti_Acc", 10, 1, 2.0f);
    from.c.boosts[69] = boostOf("Boosts.Quenti_Set.Quenti_Dmg", 20, 0, 4.0f);
    auto out = newPacket();
    character_SendBoosts(out.get(), &from.c);
    auto in = readable(out);
    int refreshes = 0;
    static int* s_refreshes;
    s_refreshes = &refreshes;
    GenericInvServices services = genericinv_Services();
    services.incarnateTreeChanged = [] { ++*s_refreshes; };
    genericinv_SetServices(services);
    genericinv_Flags().incarnateRebuild = false;
    to.c.boosts[5] = boostOf("Boosts.Quenti_Set.Quenti_Dmg", 1, 0, 0);
    character_ReceiveBoosts(in.get(), &to.c);
    EXPECT_TRUE(pktEnd(in.get()));
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(genericinv_Flags().incarnateRebuild);
    genericinv_SetServices(GenericInvServices{});
    ASSERT_NE(to.c.boosts[0], nullptr);
    EXPECT_EQ(to.c.boosts[0]->iLevel, 10);
    EXPECT_EQ(to.c.boosts[0]->idx, 0);
    ASSERT_NE(to.c.boosts[69], nullptr);
    EXPECT_FLOAT_EQ(to.c.boosts[69]->afVars[0], 4.0f);
    EXPECT_EQ(to.c.boosts[5], nullptr) << "an empty slot sent empties the slot";

    // n = 3 touches three slots; an unknown definition changes nothing; index 70+ is ignored.
    auto part = newPacket();
    pktSendBitsPack(part.get(), 5, 3);
    pktSendBitsPack(part.get(), 3, 0);
    pktSendBits(part.get(), 1, 0);
    pktSendBitsPack(part.get(), 3, 69);
    pktSendBits(part.get(), 1, 1);
    pktSendBitsAuto(part.get(), 991u);
    pktSendBitsPack(part.get(), 5, 1);
    pktSendBitsPack(part.get(), 2, 0);
    for (int i = 0; i < 4; ++i) pktSendF32(part.get(), 0);
    pktSendBitsPack(part.get(), 1, 0);
    pktSendBitsPack(part.get(), 3, 75);
    pktSendBits(part.get(), 1, 0);
    character_SendBoostSlot(part.get(), &from.c, 69);  // a fourth slot, past n
    auto in2 = readable(part);
    character_ReceiveBoosts(in2.get(), &to.c);
    EXPECT_EQ(to.c.boosts[0], nullptr);
    ASSERT_NE(to.c.boosts[69], nullptr);
    EXPECT_EQ(to.c.boosts[69]->iLevel, 20);
    EXPECT_EQ(g_reports.size(), 1u);
    // The fourth slot is still unread.
    character_ReceiveBoostSlot(in2.get(), &to.c);
    EXPECT_TRUE(pktEnd(in2.get()));
}

TEST_F(CharNet, EightBuildPowersBlockWritesReadsAndWritesTheSameBits) {
    Entity* e1 = world_.add(true);
    Entity* e2 = world_.add(true);
    HeldCharacter from(e1), to(e2);
    buildEightBuilds(&from.c, salvage_);
    auto first = newPacket();
    character_SendPowers(first.get(), &from.c);
    EXPECT_EQ(from.c.currentBuild, 3);
    auto in = readable(first);
    character_ReceivePowers(in.get(), &to.c);
    EXPECT_TRUE(pktEnd(in.get()));
    EXPECT_EQ(in->stream.errorFlags, 0u);
    auto second = newPacket();
    character_SendPowers(second.get(), &to.c);
    EXPECT_EQ(bits(first), bits(second));

    // What the reader made of it.
    Character* c = &to.c;
    EXPECT_EQ(c->activeBuild, 3);
    EXPECT_EQ(c->currentBuild, 3);
    EXPECT_EQ(c->level, 10);
    EXPECT_EQ(c->buildLevels[7], 17);
    const int shared = powerdict_SharedSetCount();
    for (int b = 1; b < kCharacterBuilds; ++b) {
        PowerSet** list = b == c->currentBuild ? c->powerSets : c->buildPowerSets[b];
        for (int i = 0; i < shared; ++i) EXPECT_EQ(list[i], c->buildPowerSets[0][i]) << b;
    }
    PowerSet* temp = character_FindPowerSet(c, LivePowers::set("Temporary_Powers.Temporary_Powers"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(eaSize(&temp->ppPowerList), 2) << "two copies of a temporary power stay two";
    PowerSet* ward = character_FindPowerSet(c, LivePowers::set("Arcane_Guard.Ward"));
    ASSERT_NE(ward, nullptr) << "an empty set arrives by its first power's id";
    EXPECT_EQ(eaSize(&ward->ppPowerList), 0);
    Power* scorch = character_GetPowerByRef(3, character_FindPowerSet(c, LivePowers::set("Arcane_Blast.Flame"))->iIndex, 0, c);
    ASSERT_NE(scorch, nullptr);
    EXPECT_EQ(scorch->idUnique, 603u);
    EXPECT_EQ(eaSize(&scorch->ppSlots), 3);
    EXPECT_EQ(scorch->ppSlots[1], nullptr);
    EXPECT_STREQ(scorch->ppSlots[0]->aComponents[1].pchName, "Teli_Sap");
    EXPECT_EQ(eaSize(&scorch->ppSlotsPending), 2);
    EXPECT_EQ(scorch->ppSlotsPending[1]->iLevel, 6);
    EXPECT_FLOAT_EQ(scorch->fRange, 43.0f);
    EXPECT_EQ(scorch->bDisabled, 1);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(CharNet, NonPlayerBlockIsOneListAndOrdinaryRepeatsUpdateOnePower) {
    Entity* e = world_.add(false);
    HeldCharacter from(e), to(world_.add(false));
    PowerSet* flame = own(&from.c, "Arcane_Blast.Flame");
    Power* a = powerset_AddPower(P("Arcane_Blast.Flame.Scorch"), flame, 11, nullptr);
    Power* b = powerset_AddPower(P("Arcane_Blast.Flame.Scorch"), flame, 12, nullptr);
    a->iChargesLeft = 1;
    b->iChargesLeft = 2;
    auto out = newPacket();
    character_SendPowers(out.get(), &from.c);
    // No build fields: bit 0, then Packed(4) of the set count.
    EXPECT_EQ(bits(out).substr(0, 6), "0" + vtrtest::fieldBits(uint64_t(eaSize(&from.c.powerSets)), 4) + "0");
    auto in = readable(out);
    character_ReceivePowers(in.get(), &to.c);
    EXPECT_TRUE(pktEnd(in.get()));
    PowerSet* got = character_FindPowerSet(&to.c, LivePowers::set("Arcane_Blast.Flame"));
    ASSERT_NE(got, nullptr);
    int count = 0;
    for (int i = 0; i < eaSize(&got->ppPowerList); ++i) count += got->ppPowerList[i] != nullptr;
    EXPECT_EQ(count, 1);
    EXPECT_EQ(character_OwnsPower(&to.c, P("Arcane_Blast.Flame.Scorch"))->iChargesLeft, 2);
}

TEST(CharNetSlots, BoughtSlotsAreTheSlotsSentBeyondTheFreeOnes) {
    LivePowersWithIds powers;
    eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 0);
    eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 2);
    eaiPush(&g_Schedules.powers.piFreeBoostSlotsOnPower, 9);
    Character c{};
    c.level = 12;
    const BasePower* scorch = LivePowers::power("Arcane_Blast.Flame.Scorch");  // MaxBoosts 6
    const BasePower* sear = LivePowers::power("Arcane_Blast.Flame.Sear");      // MaxBoosts 2
    struct Case {
        const BasePower* base;
        uint32_t sent;
        int levelBought;
        int extra;
    } cases[] = {
        {scorch, 5, 4, 3},   // 2 free earned (8 levels since): 3 bought
        {scorch, 1, 4, 0},   // never below 0
        {scorch, 5, 20, 4},  // bought above the level: level since 0, one free at 0
        {sear, 5, 0, 3},     // free slots capped at MaxBoosts
        {scorch, 0xFFFFFFFFu, 0, 2147483647 - 3},
    };
    for (const Case& k : cases)
        EXPECT_EQ(charnet_ExtraSlots(&c, k.base, k.sent, k.levelBought), k.extra) << k.sent << " " << k.levelBought;
    eaiDestroy(&g_Schedules.powers.piFreeBoostSlotsOnPower);
    EXPECT_EQ(charnet_ExtraSlots(&c, scorch, 5, 4), 5) << "no schedule: nothing is free";
}

TEST_F(CharNet, WireSizedListsStopAtTheirCapsAndTheRestIsReadIntoScratch) {
    HeldCharacter h(world_.add(false));
    auto out = temporaryBlock(300, 40);
    auto in = readable(out);
    character_ReceivePowers(in.get(), &h.c);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    PowerSet* temp = character_FindPowerSet(&h.c, LivePowers::set("Temporary_Powers.Temporary_Powers"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(eaSize(&temp->ppPowerList), kCharNetMaxPowersPerSet);
    EXPECT_EQ(eaSize(&temp->ppPowerList[0]->ppSlotsPending), kCharNetMaxPowerSlots);
}

TEST_F(CharNet, UnknownPowersAndShortPacketsKeepWhatWasRead) {
    HeldCharacter h(world_.add(false));
    auto out = temporaryBlock(3, 0, 4242);
    auto in = readable(out);
    character_ReceivePowers(in.get(), &h.c);
    EXPECT_EQ(pktGetBits(in.get(), 8), kMarker);
    PowerSet* temp = character_FindPowerSet(&h.c, LivePowers::set("Temporary_Powers.Temporary_Powers"));
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(eaSize(&temp->ppPowerList), 2);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].crc, 4242);

    // Cut in the middle of the second power: the first is kept, nothing faults.
    auto whole = temporaryBlock(3, 2);
    for (uint32_t cut = 1; cut < whole->stream.bitLength; cut += 7) {
        auto part = readable(whole);
        part->stream.bitLength = cut;
        HeldCharacter k(world_.add(false));
        character_ReceivePowers(part.get(), &k.c);
    }
    // With no character the block is read through.
    auto again = readable(whole);
    character_ReceivePowers(again.get(), nullptr);
    EXPECT_EQ(pktGetBits(again.get(), 8), kMarker);
}

}  // namespace
