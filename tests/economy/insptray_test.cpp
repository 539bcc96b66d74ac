// The inspiration tray's cells over a 3 x 2 grid: uses by slot and by click, drops and falls,
// the server's update, the animation, the lookup by name, merge tiers, modes and the flash.
#include "economy/insptray.h"

#include <gtest/gtest.h>

#include <cmath>

#include "character/character.h"
#include "character/powerdefs.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace {

class InspTray : public ::testing::Test {
protected:
    Character c{};
    BasePower luck{}, sturdy{}, respite{};
    void SetUp() override {
        packetStartup(0);
        inspTrayResetForTests();
        commNewInputPacket();
        luck.pchName = "Luck";
        luck.pchDisplayName = "Veraviri Luck";
        sturdy.pchName = "Sturdy";
        sturdy.pchDisplayName = "Luck";  // a display name equal to another's internal name
        respite.pchName = "Respite";
        c.inspirationCols = 3;
        c.inspirationRows = 2;
        put(0, 0, &luck);
        put(0, 1, &respite);
        put(2, 1, &sturdy);
        inspTrayStep(&c, 0);
    }
    void TearDown() override {
        inspTrayResetForTests();
        commNewInputPacket();
    }
    void put(int column, int row, const BasePower* p) { c.inspirations[column * 4 + row] = p; }
    // The requests sent since the last call, each command with its packed values.
    static std::vector<uint32_t> sent(int valuesPer) {
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        std::vector<uint32_t> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            out.push_back(pktGetBitsPack(p, 1));
            for (int i = 0; i < valuesPer; ++i) out.push_back(pktGetBitsPack(p, 3));
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
};

TEST_F(InspTray, UseBySlotStaysInsideTheGrid) {
    EXPECT_FALSE(inspUseSlot(&c, -1, 0));  // "inspexec_slot 0"
    EXPECT_FALSE(inspUseSlot(&c, 3, 0));   // beyond the columns
    EXPECT_FALSE(inspUseSlot(&c, 0, 2));   // beyond the rows
    EXPECT_TRUE(sent(2).empty());
    EXPECT_TRUE(inspUseSlot(&c, 2, 1));
    EXPECT_EQ(sent(2), (std::vector<uint32_t>{CLIENTINP_ACTIVATE_INSPIRATION, 2, 1}));
    EXPECT_EQ(inspTrayCell(2, 1)->state, kInspUsed);
}

TEST_F(InspTray, PendingUseShrinksAndTheColumnFalls) {
    inspUseClick(&c, 0, 0);
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspPending);
    inspUseClick(&c, 2, 1);  // a second click clears the first
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspIdle);
    inspUseClick(&c, 0, 0);
    sent(2);
    inspTrayChanged(0, 0);
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspUsed);
    EXPECT_EQ(inspTrayCell(0, 1)->state, kInspFalling);
    // The server moved respite down; the used cell shrinks (0.2 per unit of time) and refills,
    // the falling one drops 7.2 per unit toward 7 x 36 - 212 = 40.
    put(0, 0, &respite);
    put(0, 1, nullptr);
    inspTrayStep(&c, 1);
    EXPECT_NEAR(inspTrayCell(0, 0)->scale, 0.8f, 1e-5);
    EXPECT_NEAR(inspTrayCell(0, 1)->offset, 7.2f, 1e-5);
    for (int i = 0; i < 6; ++i) inspTrayStep(&c, 1);
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspIdle);
    EXPECT_EQ(inspTrayCell(0, 0)->power, &respite);
    EXPECT_EQ(inspTrayCell(0, 1)->power, nullptr);
    inspClearPending();
}

TEST_F(InspTray, DropsSwapAndSendTheMove) {
    EXPECT_FALSE(inspDrop(&c, 0, 0, 0, 0));  // on its own cell
    EXPECT_TRUE(sent(4).empty());
    // luck from (0,0) onto the empty (1,1): the source empties, respite above it falls; the
    // target has one empty cell below it.
    EXPECT_TRUE(inspDrop(&c, 0, 0, 1, 1));
    EXPECT_EQ(sent(4), (std::vector<uint32_t>{CLIENTINP_MOVE_INSPIRATION, 0, 0, 1, 1}));
    EXPECT_EQ(inspTrayCell(1, 1)->power, &luck);
    EXPECT_EQ(inspTrayCell(1, 1)->state, 1 + 6);
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspMoved);
    EXPECT_EQ(inspTrayCell(0, 1)->state, kInspFalling);
    inspTrayChanged(0, 0);
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspIdle);
    inspDelete(2, 1);
    EXPECT_EQ(sent(4), (std::vector<uint32_t>{CLIENTINP_MOVE_INSPIRATION, 2, 1, 0xffffffffu, 0xffffffffu}));
}

TEST_F(InspTray, LookupMergeModesAndFlash) {
    int col = -1, row = -1;
    ASSERT_TRUE(inspFindByName(&c, "luck", &col, &row));  // the display name wins over (0,0)'s name
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    ASSERT_TRUE(inspFindByName(&c, "RESPITE", &col, &row));
    EXPECT_EQ(col, 0);
    EXPECT_FALSE(inspFindByName(&c, "Awaken", &col, &row));

    EXPECT_EQ(inspMergeTier("Catch_a_Breath"), 0);
    EXPECT_EQ(inspMergeTier("bounce_back"), 1);
    EXPECT_EQ(inspMergeTier("Restoration"), 2);
    EXPECT_EQ(inspMergeTier("Veraviri"), -1);
    EXPECT_EQ(inspCountOf(&c, &luck), 1);
    put(1, 0, &luck);
    put(2, 0, &luck);
    EXPECT_EQ(inspCountOf(&c, &luck), 3);

    EXPECT_EQ(inspTrayEffectiveMode(kInspTrayCollapsed, true, false), kInspTrayShiftExpands);
    EXPECT_EQ(inspTrayEffectiveMode(kInspTrayCollapsed, true, true), kInspTrayCollapsed);
    EXPECT_EQ(inspTrayEffectiveMode(kInspTrayExpanded, false, false), kInspTrayExpanded);
    EXPECT_EQ(inspTrayTargetHeight(kInspTrayCollapsed, 4), 52.f);
    EXPECT_EQ(inspTrayTargetHeight(kInspTrayShiftExpands, 4), 148.f);
    EXPECT_EQ(inspTrayWidth(5), 196.f);

    // At the peak sin x 128 reaches 128: kept to 127, so the red byte holds 2b = 254.
    const uint32_t peak = inspFlashColour(0, float(M_PI / 2));
    EXPECT_EQ(peak, 0x7fu | 0x7fu << 8 | 0x7fu << 16 | 0x7fu << 25);
    EXPECT_EQ(inspFlashColour(0x11000000u, float(M_PI + 0.1)), 0x11000000u);  // past pi: nothing
}

}  // namespace
