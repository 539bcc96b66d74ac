// The management screen's model: page tabs, the strip's slide, ring states, drops between
// inventory slots (hand-laid bits of 45), drops on power slots and the questions they ask, and
// the unslot and delete questions acting only on the enhancement they named.
#include "economy/enhmanage.h"

#include <gtest/gtest.h>

#include "economy/enhcombine.h"
#include "economy/enhicon.h"
#include "managefixture.h"
#include "protocol/mapcmds.h"

namespace {

using managetest::ManageFixture;

class EnhManage : public ManageFixture {};

TEST_F(EnhManage, PagesCoverTheUsableSlotsAndTheHighestLockedOne) {
    struct Case {
        int usable, occupied, pages;
    } cases[] = {{25, 40, 5}, {10, 10, 2}, {10, -1, 1}, {25, -1, 3}, {25, 24, 3}, {70, -1, 7}};
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        c.boostInventorySize = k.usable;
        if (k.occupied >= 0) stock(k.occupied, 10);
        EXPECT_EQ(managePageCount(&c), k.pages) << k.usable << " usable, slot " << k.occupied;
    }
}

TEST_F(EnhManage, TheStripSlidesThirtyATickAndStopsOnItsTarget) {
    struct Case {
        float from;
        bool combine;
        float dt, to;
    } cases[] = {{714, true, 1, 684}, {500, true, 1, 490}, {490, true, 1, 490}, {490, false, 2, 550},
                 {700, false, 1, 714}, {714, true, 0.37f, 702}, {714, false, 1, 714}};
    for (const Case& k : cases)
        EXPECT_EQ(manageStripStep(k.from, k.combine, k.dt), k.to) << k.from << " " << k.combine << " " << k.dt;
}

TEST_F(EnhManage, InventoryRingsByUsableLockedDragAndCombine) {
    stock(3, 20);
    stock(30, 20);  // locked, past the 25 usable
    EXPECT_EQ(manageInventoryRing(&c, 3, nullptr), kEnhRingNormal);
    EXPECT_EQ(manageInventoryRing(&c, 30, nullptr), kEnhRingLocked);
    EXPECT_EQ(manageInventoryRing(&c, 4, dragInventory(3)), kEnhRingHighlighted);
    EXPECT_EQ(manageInventoryRing(&c, 31, dragSlotted(1, 0, 0)), kEnhRingLocked);
    // Combine mode choosing a second: a partner is normal, an empty usable slot unavailable.
    Boost* first = slot(0, 20);
    combineSpecEnterCombineMode(power, 0, 0);
    combineState().state = kCombineChooseFirst;
    ASSERT_TRUE(combineChooseFirst(&c, first, 0, 0, 1));
    combineEvaluate(&c);
    ASSERT_EQ(combineState().state, kCombineChooseSecond);
    EXPECT_EQ(manageInventoryRing(&c, 3, nullptr), kEnhRingNormal);
    EXPECT_EQ(manageInventoryRing(&c, 4, nullptr), kEnhRingUnavailable);
    EXPECT_EQ(manageInventoryRing(&c, 40, nullptr), kEnhRingLocked);
    ASSERT_TRUE(combineChooseSecond(&c, c.boosts[3], 0, 0, 1, true));
    EXPECT_EQ(manageInventoryRing(&c, 3, nullptr), kEnhRingShownElsewhere);
}

TEST_F(EnhManage, ALockedSlotMovesOnlyIntoAnEmptyUsableOne) {
    stock(30, 20);
    stock(5, 10);
    EXPECT_EQ(manageDropOnInventory(&c, dragInventory(30), 5), kDropRefused);
    EXPECT_TRUE(nothingSent());
    EXPECT_FALSE(managetest::g_dragging);  // the drag ends either way
    EXPECT_EQ(manageDropOnInventory(&c, dragInventory(30), 6), kDropSwapped);
    ASSERT_NE(c.boosts[6], nullptr);
    EXPECT_EQ(c.boosts[30], nullptr);
    // 45 packed from width 1: 1, 11, 1111, then 26 in 8 bits; 30: 1, 11, 1111, 11; 6: 1, 11, 2 in 4.
    expectBits({{1, 1}, {2, 3}, {4, 15}, {8, 26}, {1, 1}, {2, 3}, {4, 15}, {8, 11}, {1, 1}, {2, 3}, {4, 2}});
}

TEST_F(EnhManage, DropsOnAPowerSlotAskTheirQuestion) {
    // The slotted ones carry two combines, so that none of them combines with the dropped 25.
    struct Case {
        const char* what;
        int slotted, combines;  // level index in the slot (-1 empty) and its combines
        bool setPiece;
        int option37;
        int result;
    } cases[] = {
        {"empty slot", -1, 0, false, 0, kDropPlaceAsked},
        {"empty slot, never asked", -1, 0, false, 1, kDropPlaced},
        {"30 replaced by 25", 29, 2, false, 0, kDropBadReplaceAsked},
        {"30 replaced by 25, never asked", 29, 2, false, 1, kDropBadReplaceAsked},
        {"a set piece of lower level", 29, 2, true, 0, kDropReplaceAsked},
        {"the same set piece", 24, 0, true, 1, kDropBadReplaceAsked},
        {"a set piece, never asked", 29, 2, true, 1, kDropPlaced},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        managetest::g_options[kOptionHidePlacePrompt] = k.option37;
        if (k.slotted >= 0) slot(2, k.slotted, k.setPiece ? &setPiece : &dmg, k.combines);
        stock(7, 24, k.setPiece ? &setPiece : &dmg);
        EXPECT_EQ(manageDropOnPowerSlot(&c, 1, 0, 2, dragInventory(7), 100, 100, 20), k.result) << k.what;
        EXPECT_FALSE(managetest::g_dragging) << k.what;
        const bool asked = dialogFront() != nullptr;
        EXPECT_EQ(asked, k.result != kDropPlaced) << k.what;
        if (k.result != kDropPlaced) continue;
        ASSERT_NE(power->ppSlots[2], nullptr) << k.what;
        EXPECT_EQ(power->ppSlots[2]->iLevel, 24) << k.what;
        EXPECT_EQ(c.boosts[7], nullptr) << k.what;
        Packet* p = sentPacket();
        EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_SET_POWER_BOOST)) << k.what;
        for (uint32_t v : {1u, 0u, 7u, 2u}) EXPECT_EQ(pktGetBitsPack(p, 1), v) << k.what;
        pktFree(p);
    }
}

TEST_F(EnhManage, ACombinableDropStartsCombineModeInsteadOfAsking) {
    slot(1, 20);
    stock(8, 22);
    EXPECT_EQ(manageDropOnPowerSlot(&c, 1, 0, 1, dragInventory(8), 120, 90, 20), kDropCombine);
    EXPECT_EQ(dialogFront(), nullptr);
    const CombineState& g = combineState();
    EXPECT_EQ(g.mode, 1);
    EXPECT_EQ(g.power, &bolt);
    EXPECT_EQ(g.state, kCombineChooseSecond);
    ASSERT_NE(g.first, nullptr);
    ASSERT_NE(g.second, nullptr);
    EXPECT_TRUE(combineSameBoost(g.first, power->ppSlots[1]));
    EXPECT_TRUE(combineSameBoost(g.second, c.boosts[8]));
    EXPECT_NE(g.first, power->ppSlots[1]);  // copies
    EXPECT_TRUE(nothingSent());
}

TEST_F(EnhManage, APlacementAnsweredAfterTheInventoryChangedPlacesNothing) {
    stock(7, 24);
    ASSERT_EQ(manageDropOnPowerSlot(&c, 1, 0, 3, dragInventory(7), 0, 0, 0), kDropPlaceAsked);
    EXPECT_TRUE(managePlacementAsked());
    boost_Destroy(c.boosts[7]);
    c.boosts[7] = nullptr;
    stock(7, 12);  // the server put another one there
    dialogAnswerYesNo(true);
    EXPECT_EQ(power->ppSlots[3], nullptr);
    ASSERT_NE(c.boosts[7], nullptr);
    EXPECT_TRUE(nothingSent());
}

TEST_F(EnhManage, UnslotMovesTheEnhancementIntoTheTargetSlot) {
    hold(&unslotter, 1);
    slot(4, 20);
    EXPECT_EQ(manageDropOnInventory(&c, dragSlotted(1, 0, 4), 9), kDropUnslotAsked);
    EXPECT_TRUE(nothingSent());
    dialogAnswerYesNo(true);
    EXPECT_EQ(power->ppSlots[4], nullptr);
    ASSERT_NE(c.boosts[9], nullptr);  // where the server puts it too
    EXPECT_EQ(c.boosts[9]->iLevel, 20);
    EXPECT_EQ(c.boosts[9]->ppowParent, nullptr);
    EXPECT_EQ(c.boosts[9]->idx, 9);
    Packet* p = sentPacket();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_UNSLOT_POWER_BOOST));
    for (uint32_t v : {1u, 0u, 4u, 9u}) EXPECT_EQ(pktGetBitsPack(p, 1), v);
    pktFree(p);
}

TEST_F(EnhManage, UnslotQuestionsActOnlyOnWhatTheyNamed) {
    struct Case {
        const char* what;
        void (*change)(ManageFixture* f);
    } cases[] = {
        {"the slot emptied", [](ManageFixture* f) { f->power->ppSlots[4] = (boost_Destroy(f->power->ppSlots[4]), nullptr); }},
        {"another level there", [](ManageFixture* f) { f->power->ppSlots[4]->iLevel = 9; }},
        {"combined meanwhile", [](ManageFixture* f) { f->power->ppSlots[4]->iNumCombines = 1; }},
        {"another kind there", [](ManageFixture* f) { f->power->ppSlots[4]->ppowBase = &f->setPiece; }},
        {"the unslotter used up", [](ManageFixture* f) { character_InventoryFree(&f->c); }},
        {"the target filled", [](ManageFixture* f) { f->c.boosts[9] = boost_Create(&f->dmg, 9, nullptr, 3, 0, nullptr, 0, nullptr, 0); }},
    };
    for (const Case& k : cases) {
        TearDown();
        SetUp();
        hold(&unslotter, 1);
        slot(4, 20);
        ASSERT_EQ(manageDropOnInventory(&c, dragSlotted(1, 0, 4), 9), kDropUnslotAsked) << k.what;
        k.change(this);
        const Boost* before = c.boosts[9];
        dialogAnswerYesNo(true);
        EXPECT_TRUE(nothingSent()) << k.what;
        EXPECT_EQ(c.boosts[9], before) << k.what;
    }
    // Without an unslotter nothing is asked at all.
    TearDown();
    SetUp();
    slot(4, 20);
    EXPECT_EQ(manageDropOnInventory(&c, dragSlotted(1, 0, 4), 9), kDropRefused);
    EXPECT_EQ(dialogFront(), nullptr);
}

TEST_F(EnhManage, DeletesAskUnlessSilencedAndActOnlyOnWhatTheyNamed) {
    stock(2, 15);
    EXPECT_EQ(manageDropOnTrash(&c, dragInventory(2)), kDropDeleteAsked);
    c.boosts[2]->iNumCombines = 1;  // not the one the question named any more
    dialogAnswerYesNo(true);
    EXPECT_NE(c.boosts[2], nullptr);
    EXPECT_TRUE(nothingSent());

    managetest::g_options[kOptionHideDeletePrompt] = 1;
    EXPECT_EQ(manageDropOnTrash(&c, dragInventory(2)), kDropDeleted);
    EXPECT_EQ(c.boosts[2], nullptr);
    Packet* p = sentPacket();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_REMOVE_INVENTORY_BOOST));
    EXPECT_EQ(pktGetBitsPack(p, 1), 2u);
    pktFree(p);
    commNewInputPacket();

    slot(5, 18);
    EXPECT_EQ(manageDropOnTrash(&c, dragSlotted(1, 0, 5)), kDropDeleted);
    EXPECT_EQ(power->ppSlots[5], nullptr);
    p = sentPacket();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_REMOVE_POWER_BOOST));
    for (uint32_t v : {1u, 0u, 5u}) EXPECT_EQ(pktGetBitsPack(p, 1), v);
    pktFree(p);
}

TEST_F(EnhManage, PowerSlotsAcceptByLevelAndKind) {
    stock(7, 24);
    EXPECT_EQ(managePowerSlotRing(&c, power, 0, dragInventory(7), 0), kEnhRingHighlighted);
    dmg.iMinSlotLevel = 35;  // above the character's level
    EXPECT_EQ(managePowerSlotRing(&c, power, 0, dragInventory(7), 0), kEnhRingUnavailable);
    dmg.iMinSlotLevel = 0;
    eaiDestroy(&bolt.pBoostsAllowed);  // the power takes no damage enhancements
    EXPECT_EQ(managePowerSlotRing(&c, power, 0, dragInventory(7), 0), kEnhRingUnavailable);
    EXPECT_EQ(manageDropOnPowerSlot(&c, 1, 0, 0, dragInventory(7), 0, 0, 0), kDropRefused);
}

}  // namespace
