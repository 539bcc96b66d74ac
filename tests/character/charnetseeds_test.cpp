// The seed corpora of the character-transfer fuzz programs, written by the tests' writers. The
// test reads every body it would write, so a seed is always a body its reader takes whole;
// with VTR_CHAR_SEED_DIR set it also writes them there, one folder per fuzz program.
#include <gtest/gtest.h>

#include "character/character.h"
#include "character/charnetkit.h"
#include "character/concept.h"
#include "character/genericinv.h"
#include "character/invnet.h"
#include "character/powerinfo.h"
#include "core/earray.h"

namespace {

using namespace charnettest;
using chartest::HeldCharacter;
using chartest::LivePowers;
using chartest::TestWorld;

// Each test builds a body with the senders or by hand, reads it through take, and writes it as a
// seed after that. Members are constructed in declaration order and destroyed in reverse, after
// the test's own locals, so the powers and the world outlast every HeldCharacter a test makes.
class CharNetSeeds : public ::testing::Test {
protected:
    // Reads the body with the reader and checks it was taken whole.
    template <typename Read>
    void take(const PacketPtr& body, Read read) {
        // The reader works on the packet that readable gives back, and body itself goes to
        // writeSeed afterwards. Both checks are needed: the error flags show a read that went
        // wrong, and pktEnd shows data the reader left behind.
        auto in = readable(body);
        read(in.get());
        EXPECT_EQ(in->stream.errorFlags, 0u);
        EXPECT_TRUE(pktEnd(in.get()));
    }

    LivePowersWithIds powers_;
    TestWorld world_;
    ReportRecorder recorder_;
    SalvageItems salvage_;
};

// Three bodies for one reader: a player with eight builds, a critter with a single power, and a
// hand-built temporary block.
TEST_F(CharNetSeeds, PowersBlocks) {
    HeldCharacter eight(world_.add(true));
    buildEightBuilds(&eight.c, salvage_);
    auto players = newPacket();
    character_SendPowers(players.get(), &eight.c);
    HeldCharacter critter(world_.add(false));
    PowerSet* flame = character_OwnPowerSet(LivePowers::set("Arcane_Blast.Flame"), &critter.c);
    powerset_AddPower(LivePowers::power("Arcane_Blast.Flame.Scorch"), flame, 5, nullptr);
    auto critters = newPacket();
    character_SendPowers(critters.get(), &critter.c);
    auto unknown = temporaryBlock(3, 2, 4242);
    int i = 0;
    // The counter i does two jobs. While a body is read it picks the receiver, a player for body 0
    // and a non-player for 1 and 2. It then numbers the seeds block0 to block2, so it may only
    // advance after the read.
    for (const PacketPtr* body : {&players, &critters, &unknown}) {
        HeldCharacter into(world_.add(i == 0));
        take(*body, [&](Packet* p) {
            character_ReceivePowers(p, &into.c);
            if (body == &unknown) {
                EXPECT_EQ(pktGetBits(p, 8), kMarker);
            }
        });
        writeSeed("character_powers", ("block" + std::to_string(i++)).c_str(), *body);
    }
}

// Slot 0 carries two components and slot 33 none, so both shapes of a boost are in the body. Slot
// 33 travels twice, once in the whole list and once alone.
TEST_F(CharNetSeeds, EnhancementInventories) {
    HeldCharacter h(world_.add(true));
    const float vars[4] = {1, 2, 3, 4};
    BoostComponent comps[2] = {{kRewardItemType_Salvage, salvage_.name(1), 1}, {kRewardItemType_Token, "Zaro", 0}};
    h.c.boosts[0] = boost_Create(LivePowers::power("Boosts.Quenti_Set.Quenti_Acc"), 0, nullptr, 20, 2, vars, 4, comps, 2);
    h.c.boosts[33] = boost_Create(LivePowers::power("Boosts.Quenti_Set.Quenti_Dmg"), 33, nullptr, 9, 0, vars, 4, nullptr, 0);
    auto body = newPacket();
    character_SendBoosts(body.get(), &h.c);
    character_SendBoostSlot(body.get(), &h.c, 33);
    HeldCharacter into(world_.add(true));
    // The calls must mirror the order of the sends, the whole list first and the single slot
    // second.
    take(body, [&](Packet* p) {
        character_ReceiveBoosts(p, &into.c);
        character_ReceiveBoostSlot(p, &into.c);
    });
    writeSeed("character_boosts", "seventy", body);
}

// Slots 1 and 3 are filled, which leaves gaps at 0 and 2 for the list to carry. The capacity is
// set before the sizes are sent.
TEST_F(CharNetSeeds, ItemInventories) {
    HeldCharacter h(world_.add(true));
    TestWorld::at(h.c.entity).hasPlayer = true;
    GenericInvItem*** salvage = genericinv_ListOf(&h.c, kInventoryType_Salvage);
    genericinv_SetItem(1, salvage, &h.c, kInventoryType_Salvage, salvage_.item(1), 3, "seed");
    genericinv_SetItem(3, salvage, &h.c, kInventoryType_Salvage, salvage_.item(0), 8, "seed");
    character_SetInventoryCapacity(&h.c, kInventoryType_Salvage, 50);
    auto body = newPacket();
    character_SendInventories(&h.c, body.get());
    genericinv_SendItem(body.get(), kInventoryType_Salvage, 3, &h.c);
    character_SendInventorySizes(body.get(), &h.c);
    HeldCharacter into(world_.add(true));
    take(body, [&](Packet* p) {
        character_ReceiveInventories(&into.c, p);
        character_inventory_Receive(&into.c, p);
        character_ReceiveInventorySizes(&into.c, p);
    });
    writeSeed("character_inventories", "lists", body);
}

TEST_F(CharNetSeeds, PowerInfoUpdates) {
    Entity* e = world_.add(true);
    HeldCharacter h(e);
    const int leap = character_FindPowerSet(&h.c, LivePowers::set("Pool.Leaping"))->iIndex;
    // The index one past the last set, so the Scorch record below names a power set the character
    // does not have yet, while leap names one it holds.
    const int next = eaSize(&h.c.powerSets);
    UpdateWriter w;
    w.head(0, true, LivePowers::power("Pool.Leaping.Combat_Jumping"));
    // The 3 matches the records that follow: two powers and one absent.
    pktSendBitsPack(w.get(), 1, 3);
    w.power(0, next, 1, LivePowers::power("Arcane_Blast.Flame.Scorch"), 3, 70, 1);
    w.power(0, leap, 0, LivePowers::power("Pool.Leaping.Combat_Jumping"), 0, 71);
    w.absent(0, leap, 1);
    pktSendBits(w.get(), 1, 1);
    basePower_Send(w.get(), LivePowers::power("Arcane_Blast.Flame.Scorch"));
    pktSendF32(w.get(), 80.0f);
    w.endRanges();
    w.tail({{PowerRef{0, next, 1}, 3}, {PowerRef{0, leap, 0}, 1}}, {PowerRef{0, leap, 0}},
           {{PowerRef{0, next, 1}, 6.0f}});
    // The marker byte the tail ends with is followed by the modes.
    pktSendBits(w.get(), 1, 1);
    pktSendBitsPack(w.get(), 3, 2);
    pktSendBitsPack(w.get(), 3, 4);
    pktSendBitsPack(w.get(), 3, 9);
    PowerInfo* info = powerInfo_Create();
    take(w.p, [&](Packet* p) {
        powerInfo_ReceiveUpdate(e, &h.c, info, p);
        // The update must stop right before the marker byte, because the modes are read from the
        // bit after it. They were sent as a 2 followed by the two values 4 and 9.
        EXPECT_EQ(pktGetBits(p, 8), kMarker);
        powerModes_Receive(&h.c, p);
    });
    powerInfo_Destroy(info);
    writeSeed("power_info_update", "reset", w.p);
}

}  // namespace
