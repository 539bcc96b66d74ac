// The enhancement window's rows and tabs, moves between usable and locked slots, and deleting.
#include "economy/enhwindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/boost.h"
#include "character/character.h"
#include "character/powerdefs.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace {

// Fills inventory slots directly, calls the window's row, drop and remove functions, and reads
// back the commands they queued. Those commands collect in one global input packet; sent decodes a
// copy of it and then starts a new packet, so each reading covers what happened since the last.
// TearDown also serves inside a test to empty the inventory.
class EnhWindow : public ::testing::Test {
protected:
    Character c{};
    BasePower base{};
    void SetUp() override {
        packetStartup(0);
        commNewInputPacket();
        c.boostInventorySize = 23;
    }
    void TearDown() override {
        for (Boost*& b : c.boosts) {
            boost_Destroy(b);
            b = nullptr;
        }
        commNewInputPacket();
    }
    void put(int slot, int level = 10) { c.boosts[slot] = boost_Create(&base, slot, nullptr, level, 0, nullptr, 0, nullptr, 0); }
    // Reads each command as its number followed by the given count of values, so the packet must
    // hold commands of one length: two values for a move, one for a removal.
    static std::vector<uint32_t> sent(int values) {
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        std::vector<uint32_t> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            out.push_back(pktGetBitsPack(p, 1));
            for (int i = 0; i < values; ++i) out.push_back(pktGetBitsPack(p, 1));
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
};

TEST_F(EnhWindow, RowsCoverUsableSlotsAndAnythingBeyond) {
    struct Case {
        int usable, occupied;  // -1: nothing beyond
        // Ten slots make a row, rounded up, over the larger of the usable count and the last
        // occupied slot plus one. Slot 64 needs 65 places, so 7 rows; slot 22 lies within the 23
        // usable ones, so 3.
        int rows;
    } cases[] = {{23, -1, 3}, {23, 64, 7}, {23, 60, 7}, {23, 22, 3}, {10, -1, 1}, {3, -1, 1}, {70, -1, 7}, {0, -1, 0}};
    for (const Case& k : cases) {
        // Clears the previous case's enhancement, which would otherwise add rows to this one.
        TearDown();
        c.boostInventorySize = k.usable;
        if (k.occupied >= 0) put(k.occupied);
        EXPECT_EQ(enhRowCount(&c), k.rows) << k.usable << " " << k.occupied;
    }
    c.boostInventorySize = 10;
    TearDown();
    auto tabs = enhRowTabs(&c);
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_EQ(tabs[0].text, "AllString");
    EXPECT_EQ(tabs[0].data, "1");
    c.boostInventorySize = 23;
    tabs = enhRowTabs(&c);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[2].text, "3");
}

TEST_F(EnhWindow, LockedSlotsMoveOnlyIntoEmptyUsableOnes) {
    // Each level equals the starting slot, so the level shows later which enhancement ended up
    // where.
    put(23, 23);  // the first locked slot
    put(5, 5);
    EXPECT_FALSE(enhDrop(&c, 23, 5));  // locked onto occupied
    EXPECT_FALSE(enhDrop(&c, 5, 30));  // onto a locked slot
    EXPECT_FALSE(enhDrop(&c, 7, 6));   // nothing to move
    EXPECT_TRUE(sent(2).empty());
    EXPECT_TRUE(enhDrop(&c, 23, 6));
    ASSERT_NE(c.boosts[6], nullptr);
    EXPECT_EQ(c.boosts[6]->iLevel, 23);
    EXPECT_EQ(c.boosts[23], nullptr);
    EXPECT_EQ(sent(2), (std::vector<uint32_t>{CLIENTINP_SET_INVENTORY_BOOST, 23, 6}));
    EXPECT_TRUE(enhDrop(&c, 5, 6));  // two usable slots swap
    EXPECT_EQ(c.boosts[5]->iLevel, 23);
    EXPECT_EQ(c.boosts[6]->iLevel, 5);
    // Discards the swap's command so that the next reading holds only the removal.
    sent(2);

    enhRemove(&c, 5, true);  // never asked: at once
    EXPECT_EQ(c.boosts[5], nullptr);
    EXPECT_EQ(sent(1), (std::vector<uint32_t>{CLIENTINP_REMOVE_INVENTORY_BOOST, 5}));
}

}  // namespace
