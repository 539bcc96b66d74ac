// Card packs, reward choices, the classic body step and the load power customisation screen
// through the program's installs: the start-up's card load reads the game folder's card file,
// the map server's results (225) and reward choices (129) reach their windows through the
// protocol's members, an accepted choice goes out as 95, and the load screen's folder watch
// (the file layer's inotify) lists a file saved while the game runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "program.h"

#include "charcreate/costumefile.h"
#include "charcreate/genderscreen.h"
#include "charcreate/loadpowercust.h"
#include "economy/cardpack.h"
#include "economy/rewardchoice.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "protocol/mapcmds.h"
#include "support/textparser/databin.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"

namespace {

using namespace clienttest;

const char kCards[] =
    "Set\n\tName Veraviri\n\tDisplayName VeraviriPackTitle\n\tCardBack back.tga\n\tSalvage Veraviri_Pack\n"
    "\tCard\n\t\tProduct KOVUMANE\n\t\tRarity Rare\n\t\tTitle CardA\n\t\tDisplayCount 1\n\t\tNumber 1\n"
    "\t\tCount 1\n\tEnd\n"
    "End\n";

class CardPackWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        // The card file as the data tool leaves it: its bin.
        game.write("data/defs/Cards/Cards.def", kCards);
        FolderCacheSetMode(kPigModeSemiProduction);
        ASSERT_TRUE(vtrtest::writeDataBin<CardSetList>(ParseCardSetList, "defs/Cards", "Cards.def",
                                                       game.path() + "/data/bin/" + kCardsBin));
        fileResetForTests();
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        cardPackResetForTests();
        rewardChoiceResetForTests();
        // Only the two windows the tests open: the start-up's window registrations stay.
        windowSetMode(kWindowCardPack, kWdwClosed);
        windowSetMode(kWindowRewardChoiceId, kWdwClosed);
        commNewInputPacket();
    }
    void TearDown() override {
        cardPackResetForTests();
        rewardChoiceResetForTests();
        loadPowerCustResetForTests();
        costumeFileSetBaseForTests(nullptr);
        fileResetForTests();
        commNewInputPacket();
        Program::TearDown();
    }
};

TEST_F(CardPackWiring, TheStartUpsCardLoadAndTheServersResultsShowTheCardInWindow125) {
    ASSERT_NE(svcEconomy().loadSalvageCards, nullptr);
    svcEconomy().loadSalvageCards();
    ASSERT_NE(cardIndexFind("Veraviri KOVUMANE 1 Rare"), nullptr);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_OPEN_SALVAGE_RESULTS);
        pktSendString(p, "Veraviri_Pack");
        pktSendBitsAuto(p, 2);
        pktSendString(p, "KOVUMANE_LONGER_CODE");  // matched on its first 8 characters
        pktSendBitsAuto(p, 1);
        pktSendBitsAuto(p, 3);  // "Rare"
        pktSendString(p, "NOCARD");
        pktSendBitsAuto(p, 1);
        pktSendBitsAuto(p, 1);
    }));
    ASSERT_EQ(cardPack().count, 1);
    EXPECT_STREQ(cardPack().cards[0].card->title, "CardA");
    EXPECT_EQ(windowGetMode(kWindowCardPack), kWdwGrowing);
}

TEST_F(CardPackWiring, AReceivedChoiceIsAcceptedAsNinetyFiveWithTheServersIndex) {
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_REWARD_CHOICE);
        pktSendString(p, "PickOne");
        pktSendBits(p, 1, 0);
        pktSendBitsPack(p, 3, 3);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 0);
        pktSendString(p, "RewardShield");
        pktSendBits(p, 1, 0);  // absent
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 0);
        pktSendString(p, "RewardCape");
    }));
    ASSERT_EQ(rewardChoiceState().choices.size(), 3u);
    EXPECT_EQ(rewardChoiceState().selected, -1);
    EXPECT_EQ(windowGetMode(kWindowRewardChoiceId), kWdwGrowing);
    ASSERT_TRUE(rewardChoiceSelect(2));
    commNewInputPacket();
    ASSERT_TRUE(rewardChoiceAccept());
    Packet* sent = vtrtest::receivedCopy(commInputPacket());
    EXPECT_EQ(pktGetBitsPack(sent, 1), uint32_t(CLIENTINP_REWARDCHOICE));
    EXPECT_EQ(pktGetBitsPack(sent, 3), 2u);
    EXPECT_TRUE(pktEnd(sent));
    pktFree(sent);
}

TEST_F(CardPackWiring, TheScreensAreTheMenusHandlersAndTheWatchListsANewFile) {
    EXPECT_EQ(menuHandler(MENU_GENDER), &genderMenu);
    EXPECT_EQ(menuHandler(MENU_LOAD_POWER_CUST), &powerCustLoadMenu);
    costumeFileSetBaseForTests(game.path().c_str());
    FolderCacheSetUpdates(true);
    powerCustWatchFolder();
    powerCustScanFolder();
    EXPECT_TRUE(loadPowerCust().files.empty());
    // A list with no entries fits every character.
    std::ofstream(std::string(powerCust_GetDir()) + "/Saved.powerCust") << "\n";
    bool listed = false;
    for (int i = 0; i < 100 && !listed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FolderCacheProcessChanges();
        FolderCacheDoCallbacks();
        listed = !loadPowerCust().files.empty();
    }
    ASSERT_TRUE(listed);
    EXPECT_EQ(loadPowerCust().files[0].fileName, "Saved.powerCust");
}

}  // namespace
