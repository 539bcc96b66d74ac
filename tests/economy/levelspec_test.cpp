// The level-up slot placement over the invented class: one slot placed and taken back, the rules
// that answer "FullString", the slot message always carrying the level's count of pairs, the
// level judged without being written, and Finish moving the character one level up.
#include "levelfixture.h"

#include <cstdlib>

#include "character/charlevel.h"
#include "protocol/clientcmds.h"

namespace {

using namespace leveltest;

class LevelSpec : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        bolt = buy(primary, "Vera_Blast.Spark.Spark_Bolt");
        eaiPush(&const_cast<BasePower*>(bolt->pDefinition)->pBoostsAllowed, 1);
        wall = buy(secondary, "Vera_Ward.Shell.Shell_Wall");
        eaiPush(&const_cast<BasePower*>(wall->pDefinition)->pBoostsAllowed, 1);
    }
    void TearDown() override {
        eaiDestroy(&const_cast<BasePower*>(bolt->pDefinition)->pBoostsAllowed);
        eaiDestroy(&const_cast<BasePower*>(wall->pDefinition)->pBoostsAllowed);
        LevelFixture::TearDown();
    }
    // A frame of the screen with the pointer at (x, y), clicking when asked.
    static void frame(int x = 0, int y = 0, bool click = false) {
        pointer(x, y, click);
        levelSpecMenu();
    }
    // The name bar of the first power of the primary column: (16 + 50, 77 + 65).
    static constexpr int kBoltX = 120, kBoltY = 142;
    Power* bolt = nullptr;
    Power* wall = nullptr;
};

TEST_F(LevelSpec, OneSlotPlacedEnablesFinishAndTakenBackDisablesIt) {
    at(2, 2);  // two slots granted up to level index 2, one of them bought
    bolt->iExtraSlots = 1;
    frame();
    ASSERT_EQ(levelSpec().slotsLeft, 1);
    // Finish is locked while a slot is left: a click sends nothing.
    frame(980, 740, true);
    EXPECT_TRUE(nothingSent());
    frame(kBoltX, kBoltY, true);
    ASSERT_EQ(levelSpec().records.size(), 1u);
    EXPECT_EQ(levelSpec().records[0]->power, bolt);
    EXPECT_EQ(levelSpec().slotsLeft, 0);
    // The new ring is 36 right of x + 48 and 20 below the row; its click marks it for removal.
    frame(16 + 48 + 36, kBoltY + 20, true);
    EXPECT_EQ(levelSpec().records[0]->removal[0], 1);
    for (int i = 0; i < 20; ++i) levelSpecUpdate(1);
    EXPECT_EQ(levelSpec().records[0]->added, 0);
    EXPECT_EQ(levelSpec().slotsLeft, 1);
    commNewInputPacket();  // the hovered rows asked for their information
    frame(980, 740, true);
    EXPECT_TRUE(nothingSent()) << "Finish is locked again";
}

TEST_F(LevelSpec, FullPowersAnswerFullString) {
    struct Case {
        const char* name;
        int slots, bought, added;
        bool noTypes, full;
    } cases[] = {
        {"free slots", 1, 0, 0, false, false},
        {"six of MaxBoosts 6", 6, 0, 0, false, true},
        {"five placed now reach MaxBoosts", 1, 0, 5, false, true},
        {"five bought", 2, 5, 0, false, true},
        {"four bought and one placed", 2, 4, 1, false, true},
        {"no enhancement types", 1, 0, 0, true, true},
    };
    for (const Case& k : cases) {
        levelSpecClearSlotChoices();
        eaSetSize(&bolt->ppSlots, k.slots);
        bolt->iExtraSlots = k.bought;
        levelSpec().slotsLeft = k.added;
        for (int i = 0; i < k.added; ++i) levelSpecAddSlot(bolt);
        if (k.noTypes) eaiSetSize(&const_cast<BasePower*>(bolt->pDefinition)->pBoostsAllowed, 0);
        EXPECT_EQ(levelSpecPowerFull(bolt), k.full) << k.name;
        if (k.noTypes) eaiPush(&const_cast<BasePower*>(bolt->pDefinition)->pBoostsAllowed, 1);
    }
    // Through the screen: a click on a full power leaves the red fading text and places nothing.
    levelSpecClearSlotChoices();
    eaSetSize(&bolt->ppSlots, 6);
    bolt->iExtraSlots = 0;
    at(2, 2);
    frame();
    ASSERT_GT(levelSpec().slotsLeft, 0);
    const int left = levelSpec().slotsLeft;
    frame(kBoltX, kBoltY, true);
    ASSERT_EQ(fadingTextCount(), 1);
    EXPECT_STREQ(fadingTextGet(0)->text, "FullString");
    EXPECT_EQ(fadingTextGet(0)->colourTop & 0xFFFFFF00u, 0xFF000000u) << "red";
    EXPECT_EQ(levelSpec().slotsLeft, left);
    EXPECT_TRUE(levelSpec().records.empty());
}

TEST_F(LevelSpec, TheMessageCarriesTheLevelsCountOfPairsPaddedWithZeros) {
    at(4, 4);  // the schedule grants five slots up to level index 4
    ASSERT_EQ(character_CountAssignableBoosts(4, c), 5);
    bolt->iExtraSlots = 2;  // three left to place
    ASSERT_EQ(character_CountAssignableBoosts(4, c), 3);
    levelSpec().slotsLeft = 3;
    levelSpecAddSlot(bolt);
    levelSpecAddSlot(wall);
    const int boltSlots = eaSize(&bolt->ppSlots), wallSlots = eaSize(&wall->ppSlots);
    commNewInputPacket();
    struct Args {
        const Character* c;
        int level;
    } args{c, 4};
    uiNet_sendLevelAssignBoostSlot(
        [](Packet* p, const void* d) {
            const Args* a = static_cast<const Args*>(d);
            levelSpecSendSlots(p, a->c, a->level);
        },
        &args);
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_LEVEL_ASSIGN_BOOST_SLOT));
    EXPECT_EQ(pktGetBitsPack(p, 1), 3u) << "n";
    EXPECT_EQ(pktGetBitsPack(p, 1), 0u);
    const uint32_t pairs[3][2] = {{uint32_t(primary->iIndex), 0}, {uint32_t(secondary->iIndex), 0}, {0, 0}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(pktGetBitsPack(p, 1), pair[0]);
        EXPECT_EQ(pktGetBitsPack(p, 1), pair[1]);
    }
    EXPECT_TRUE(pktEnd(p));
    pktFree(p);
    EXPECT_EQ(bolt->iExtraSlots, 3);
    EXPECT_EQ(eaSize(&bolt->ppSlots), boltSlots + 1);
    EXPECT_EQ(eaSize(&wall->ppSlots), wallSlots + 1);
}

TEST_F(LevelSpec, WritingTheMessageLeavesTheCGeneratorAlone) {
    at(4, 4);
    levelSpec().slotsLeft = 1;
    levelSpecAddSlot(bolt);
    std::srand(11);
    const int expected = std::rand();
    std::srand(11);
    Packet* p = pktCreate(__FILE__, __LINE__);
    levelSpecSendSlots(p, c, 4);
    pktFree(p);
    EXPECT_EQ(std::rand(), expected);
}

TEST_F(LevelSpec, TheLevelIsJudgedOneUpButNeverWrittenUntilFinish) {
    at(3, 5);  // experience two levels ahead: the screen judges at level index 4
    EXPECT_EQ(levelSpecLevel(c), 4);
    frame();
    EXPECT_EQ(c->level, 3);
    EXPECT_EQ(levelSpec().slotsLeft, character_CountAssignableBoosts(4, c));
    // Cancel, an early way out, leaves the level as it was and answers 3.
    commNewInputPacket();
    frame(40, 740, true);
    EXPECT_EQ(c->level, 3);
    EXPECT_EQ(menuRequested(), MENU_GAME);
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(kContactCancel));
    pktFree(p);
    // Finish with every slot placed: the message, 99, and one level up with the build's level.
    menuSetGame();
    at(1, 1);
    levelSpecPrepare();
    frame();
    ASSERT_EQ(levelSpec().slotsLeft, 0);  // nothing granted up to level index 1
    levelSpec().slotsLeft = 0;
    commNewInputPacket();
    frame(980, 740, true);
    EXPECT_EQ(c->level, 2);
    EXPECT_EQ(c->buildLevels[c->currentBuild], 2);
    p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_LEVEL_ASSIGN_BOOST_SLOT));
    EXPECT_EQ(pktGetBitsPack(p, 1), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 1), 0u);
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(kContactFinish));
    pktFree(p);
}

TEST_F(LevelSpec, AMenuSwitchDropsThePlacementsAndTheScreenCountsAgain) {
    at(4, 4);
    frame();
    const int left = levelSpec().slotsLeft;
    ASSERT_GT(left, 0);
    frame(kBoltX, kBoltY, true);
    ASSERT_EQ(levelSpec().slotsLeft, left - 1);
    levelSpecClearSlotChoices();
    levelSpecPrepare();
    frame();
    EXPECT_TRUE(levelSpec().records.empty());
    EXPECT_EQ(levelSpec().slotsLeft, left);
}

}  // namespace
