// The level-up power choice over the invented class: which column may choose by the powers
// bought, the pool help shown once, Finish buying and sending the power and filling a tray
// unless the power is automatic, Cancel's answer, the buy-set button, and the level judged one
// up without ever being written.
#include "levelfixture.h"

#include <vector>

#include "entity/tray.h"
#include "economy/econhooks.h"
#include "protocol/clientcmds.h"

namespace {

using namespace leveltest;

std::vector<TrayObj>& trayed() {
    static std::vector<TrayObj> added;
    return added;
}

class LevelPower : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        trayed().clear();
        EconomyHooks hooks;
        hooks.trayAddFirstEmpty = [](const TrayObj* o) { trayed().push_back(*o); };
        hooks.trayAddPreferLast = [](const TrayObj* o) {
            trayed().push_back(*o);
            trayed().back().slotNum = 9;  // marks the last-slot form
        };
        economySetHooks(hooks);
    }
    void TearDown() override {
        economySetHooks(EconomyHooks{});
        LevelFixture::TearDown();
    }
    static void frame(int x = 0, int y = 0, bool click = false) {
        pointer(x, y, click);
        levelPowerMenu();
    }
    // Power rows of the first owned set of a column: heading at y 130, rows from 165, 50 apart.
    static int rowY(int row) { return 165 + 50 * row; }
    static constexpr int kPrimaryX = 56 + 100, kSecondaryX = 392 + 100;
};

TEST_F(LevelPower, ThePowersBoughtDecideWhichColumnChooses) {
    struct Case {
        int bought;
        bool primary, secondary;
    } cases[] = {{0, true, false}, {1, false, true}};
    for (const Case& k : cases) {
        levelPowerResetForTests();
        if (k.bought) buy(primary, "Vera_Blast.Spark.Spark_Bolt");
        at(2, 2);
        frame();
        frame(kPrimaryX, rowY(1), true);  // Spark_Arc
        EXPECT_EQ(levelPower().choice.power == power("Vera_Blast.Spark.Spark_Arc"), k.primary) << k.bought;
        levelPower().choice = LevelUpChoice{};
        frame(kSecondaryX, rowY(1), true);  // Shell_Wall
        EXPECT_EQ(levelPower().choice.power == power("Vera_Ward.Shell.Shell_Wall"), k.secondary) << k.bought;
    }
    // A click on an owned power changes nothing.
    levelPower().choice = LevelUpChoice{};
    frame(kPrimaryX, rowY(0), true);
    EXPECT_EQ(levelPower().choice.power, nullptr);
}

TEST_F(LevelPower, TheFirstPoolHelpShowsOnceAtThePoolLevel) {
    struct Case {
        int level;
        bool shown;
    } cases[] = {{4, false}, {5, true}};
    for (const Case& k : cases) {
        levelPowerResetForTests();
        dialogClearQueue(0);
        at(k.level, k.level);
        frame();
        EXPECT_EQ(dialogShown("FirstPowerPoolHelp"), k.shown) << k.level;
    }
    // Back from the pool and epic set screen: not again.
    dialogClearQueue(0);
    powerList().poolEpicCategory = kListPool;
    levelPoolEpicMenu();
    levelPower().entered = true;
    frame();
    EXPECT_FALSE(dialogShown("FirstPowerPoolHelp"));
}

TEST_F(LevelPower, FinishBuysSendsAndTraysAllButAutomaticPowers) {
    buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    struct Case {
        const char* power;
        bool trayed;
    } cases[] = {{"Vera_Ward.Shell.Shell_Skin", false}, {"Vera_Ward.Shell.Shell_Wall", true}};
    for (const Case& k : cases) {
        trayed().clear();
        commNewInputPacket();
        at(1, 1);
        levelPower().choice = LevelUpChoice{secondary, nullptr, power(k.power)};
        ASSERT_TRUE(levelPowerFinish(c)) << k.power;
        const Power* bought = character_OwnsPower(c, power(k.power));
        ASSERT_NE(bought, nullptr) << k.power;
        Packet* p = sent();
        EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_LEVEL_BUY_POWER));
        EXPECT_EQ(pktGetBitsAuto(p), uint32_t(secondary->iIndex));
        EXPECT_EQ(pktGetBitsAuto(p), uint32_t(bought->iIndex));
        EXPECT_EQ(pktGetBitsPack(p, 1), 0u);
        EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
        EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(kContactFinish));
        EXPECT_TRUE(pktEnd(p));
        pktFree(p);
        ASSERT_EQ(trayed().size(), k.trayed ? 1u : 0u) << k.power;
        if (k.trayed) {
            EXPECT_EQ(trayed()[0].type, kTrayItemType_Power);
            EXPECT_EQ(trayed()[0].iset, secondary->iIndex);
            EXPECT_EQ(trayed()[0].ipow, bought->iIndex);
        }
        EXPECT_EQ(menuRequested(), MENU_GAME);
        EXPECT_EQ(levelPower().choice.power, nullptr);
        menuSetGame();
    }
}

TEST_F(LevelPower, ANewSetIsOwnedAtFinishAndTheRestPowerJoinsATrayAtLevelTwo) {
    buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    buy(secondary, "Vera_Ward.Shell.Shell_Skin");
    PowerSet* inherent = own("inherent.inherent");
    buy(inherent, "inherent.inherent.Rest");
    at(1, 2);  // two bought: the level-up is applied here, to level index 2
    levelPower().choice = LevelUpChoice{nullptr, set("Vera_Pool.Flight"), power("Vera_Pool.Flight.Hover")};
    ASSERT_TRUE(levelPowerFinish(c));
    EXPECT_NE(character_FindPowerSet(c, set("Vera_Pool.Flight")), nullptr);
    EXPECT_NE(character_OwnsPower(c, power("Vera_Pool.Flight.Hover")), nullptr);
    EXPECT_EQ(c->level, 2);
    ASSERT_EQ(trayed().size(), 2u);
    EXPECT_EQ(trayed()[1].slotNum, 9) << "the rest power prefers a last slot";
    EXPECT_EQ(trayed()[1].iset, inherent->iIndex);
}

TEST_F(LevelPower, CancelAnswersThreeAndTakesTheQueuedHelpAway) {
    at(5, 5);
    frame();
    ASSERT_TRUE(dialogShown("FirstPowerPoolHelp"));
    commNewInputPacket();
    frame(40, 740, true);
    EXPECT_FALSE(dialogShown("FirstPowerPoolHelp"));
    EXPECT_EQ(menuRequested(), MENU_GAME);
    Packet* p = sent();
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_CONTACT_DIALOG_RESPONSE));
    EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(kContactCancel));
    EXPECT_TRUE(pktEnd(p));
    pktFree(p);
}

TEST_F(LevelPower, TheBuySetButtonsFollowTheSchedules) {
    struct Case {
        int level;
        bool pool, epic;
    } cases[] = {{4, false, false}, {5, true, false}, {7, true, true}};
    for (const Case& k : cases) {
        at(k.level, k.level);
        EXPECT_EQ(levelPowerPoolButtonShown(c, k.level), k.pool) << k.level;
        EXPECT_EQ(levelPowerEpicButtonShown(c, k.level), k.epic) << k.level;
    }
    // The pool button opens the pool and epic set screen on the pool, the epic choice cleared.
    at(5, 5);
    powerList().powerSetChoice[kListEpic] = powerList().powerChoice[kListEpic] = 1;
    frame();
    frame(848 + 100, 85, true);
    EXPECT_EQ(menuRequested(), MENU_LEVEL_POOL_EPIC);
    EXPECT_EQ(powerList().poolEpicCategory, kListPool);
    EXPECT_EQ(powerList().powerSetChoice[kListEpic], -1);
    EXPECT_EQ(powerList().powerChoice[kListEpic], -1);
}

TEST_F(LevelPower, TheLevelIsJudgedOneUpAndNeverWritten) {
    buy(primary, "Vera_Blast.Spark.Spark_Bolt");
    buy(secondary, "Vera_Ward.Shell.Shell_Skin");
    at(9, 10);  // two bought and the experience one level ahead: judged at 10
    EXPECT_EQ(levelPowerLevel(c), 10);
    // Spark_Storm opens at 10: choosable only at the judged level.
    EXPECT_TRUE(levelPowerSelectable(c, set("Vera_Blast.Spark"), 2, levelPowerLevel(c), false));
    EXPECT_FALSE(levelPowerSelectable(c, set("Vera_Blast.Spark"), 2, c->level, false));
    frame();
    EXPECT_EQ(c->level, 9);
    // The early ways out leave it too.
    frame(40, 740, true);
    EXPECT_EQ(c->level, 9);
    EXPECT_EQ(c->buildLevels[c->currentBuild], 9);
}

}  // namespace
