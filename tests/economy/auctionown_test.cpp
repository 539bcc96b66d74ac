// The player's auction holdings: the list mirrored from the auction inventory every frame, the
// tabs and their counts, posting with its checks and the large-fee question, the editing holding
// kept by id across rebuilds, claims against the influence limit, taking items back, and drops.
#include "auctionfixture.h"

#include <string>
#include <vector>

#include "character/boost.h"
#include "character/defsets.h"
#include "character/genericinv.h"
#include "character/invnet.h"
#include "entity/tray.h"
#include "protocol/clientcmds.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "widgets/uiamountprompt.h"

namespace {

using auctiontest::AuctionFixture;
using auctiontest::chatLines;
using auctiontest::clock;
using auctiontest::defs;
using auctiontest::player;

int& optionValue(int id) {
    static int values[128] = {};
    return values[id];
}

class AuctionOwnTest : public AuctionFixture {
protected:
    void SetUp() override {
        AuctionFixture::SetUp();
        g_AuctionConfig = AuctionConfig{0.05f, 0.0f, 10};
        for (int i = 0; i < 128; ++i) optionValue(i) = 0;
        UiFrontendHooks f = uiFrontendHooks();
        f.optionGet = [](int id) { return id >= 0 && id < 128 ? optionValue(id) : 0; };
        uiSetFrontendHooks(f);
        inv = AuctionInventory{};
        inv.inventorySize = 20;
        player().aucInv = &inv;
        player().auctionSlots = 20;
    }
    void TearDown() override {
        for (AucInvItem* a : held) delete a;
        eaDestroy(&inv.items);
        player().aucInv = nullptr;
        uiSetFrontendHooks(UiFrontendHooks{});
        amountPromptResetForTests();
        g_AuctionConfig = AuctionConfig{};
        AuctionFixture::TearDown();
    }
    AucInvItem* hold(int id, int item, int status, int stored, int storedInf = 0, int other = 0, int price = 0,
                     int cancelled = 0) {
        auto* a = new AucInvItem{id, item, status, cancelled, stored, storedInf, other, price, 0, 0, 0};
        held.push_back(a);
        eaPush(&inv.items, a);
        inv.present = true;
        return a;
    }
    AuctionInventory inv{};
    std::vector<AucInvItem*> held;
};

TEST_F(AuctionOwnTest, TheListMirrorsTheInventoryEveryFrameAndAsksForItEveryThirtySeconds) {
    hold(7, 0, kAuctionStatusStored, 3);
    hold(8, 2, kAuctionStatusForSale, 2, 0, 1, 500);
    hold(9, 99, kAuctionStatusStored, 1);  // no such catalogue item: left out
    auctionOwnRefresh(&player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"149"}));
    ASSERT_EQ(auctionOwn().entries.size(), 2u);
    EXPECT_EQ(auctionOwn().entries[1].item, "12 Ovaren_Plan 20");
    clock() += 29;
    auctionOwnRefresh(&player());
    EXPECT_TRUE(sent().empty());
    clock() += 1;
    auctionOwnRefresh(&player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"149"}));
    // Tabs: a for-sale holding with sales counts as sold too, and shows a second row on tab 0.
    EXPECT_EQ(auctionOwnTabCount(kAuctionStatusStored), 1);
    EXPECT_EQ(auctionOwnTabCount(3), 1);
    const auto rows = auctionOwnRows(0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].entry, 1);
    EXPECT_EQ(rows[2].asStatus, 3);
    EXPECT_EQ(auctionOwnRows(3).size(), 1u);
}

TEST_F(AuctionOwnTest, PostingChecksTheTotalTheFeeAndTheBar) {
    hold(7, 0, kAuctionStatusStored, 4);
    auctionOwnRefresh(&player());
    auctionOwnAddEntry("11 Veraviri_Shard 0", 7, kAuctionStatusStored, 0, 4, 0, 0, 0, 0, true);
    auctionOwnRefresh(&player());  // the rebuild drops the local entry; editing stays by id
    sent();
    ASSERT_EQ(auctionOwnEditing(), &auctionOwn().entries[0]);
    struct Case {
        const char* price;
        int influence;
        bool allowed;
    } cases[] = {
        {"100", 50000, true},                 // total 400, fee 20
        {"250000", 50000, true},              // total 1e6, fee 50000: exactly the influence
        {"250020", 50000, false},             // fee 50004
        {"500000000", 2000000000, true},      // total 2e9
        {"500000001", 2000000000, false},     // total over 2e9
    };
    for (const Case& c : cases) {
        auctionOwn().priceText = c.price;
        player().influence = c.influence;
        EXPECT_EQ(auctionPostAllowed(auctionOwn().entries[0], &player()), c.allowed) << c.price;
    }
    // 64 bits: 2147483647 x 4 neither wraps nor posts.
    auctionOwn().priceText = "2147483647";
    EXPECT_EQ(auctionPostTotal(auctionOwn().entries[0]), 8589934588LL);
    player().influence = 2000000000;
    EXPECT_FALSE(auctionPostAllowed(auctionOwn().entries[0], &player()));
    setBanned(true);
    auctionOwn().priceText = "100";
    EXPECT_FALSE(auctionPostAllowed(auctionOwn().entries[0], &player()));
    auctionPost(&player());  // Enter goes through the same checks
    EXPECT_TRUE(sent().empty());
    setBanned(false);
    auctionPost(&player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"153 7 100 2"}));
    EXPECT_EQ(auctionOwnEditing(), nullptr);
}

TEST_F(AuctionOwnTest, ALargeFeeAsksFirstUnlessHidden) {
    hold(7, 0, kAuctionStatusStored, 1);
    hold(8, 1, kAuctionStatusStored, 1);
    auctionOwnRefresh(&player());
    player().influence = 1000000;
    auctionOwnAddEntry("11 Veraviri_Shard 0", 7, kAuctionStatusStored, 0, 1, 0, 0, 0, 0, true);
    auctionOwnRefresh(&player());
    sent();
    auctionOwn().priceText = "2000020";  // fee 100001
    auctionPost(&player());
    EXPECT_TRUE(sent().empty());
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "LargePostingFee");
    ASSERT_NE(dialogFront()->checkBoxes, nullptr);
    EXPECT_STREQ(dialogFront()->checkBoxes[0].optionName, "HideFeeWarning");
    // Editing moves to the other holding before the answer: the price still goes to holding 7.
    auctionEditNext(1);
    EXPECT_EQ(auctionOwn().editingId, 8);
    auctionOwn().priceText = "2000020";
    dialogAnswerYesNo(true);
    EXPECT_EQ(sent(), (std::vector<std::string>{"153 7 2000020 2"}));
    // Hidden warning: straight away; a fee of exactly 100000 never asks.
    optionValue(kOptionHideFeeWarning) = 1;
    auctionOwnAddEntry("11 Quillan_Dust 0", 8, kAuctionStatusStored, 0, 1, 0, 0, 0, 0, true);
    auctionOwn().priceText = "2000020";
    auctionPost(&player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"153 8 2000020 2"}));
    optionValue(kOptionHideFeeWarning) = 0;
    auctionOwnAddEntry("11 Quillan_Dust 0", 8, kAuctionStatusStored, 0, 1, 0, 0, 0, 0, true);
    auctionOwn().priceText = "2000000";
    auctionPost(&player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"153 8 2000000 2"}));
}

TEST_F(AuctionOwnTest, TabCyclesTheStoredHoldings) {
    hold(1, 0, kAuctionStatusStored, 1);
    hold(2, 1, kAuctionStatusForSale, 1, 0, 0, 9);
    hold(3, 2, kAuctionStatusStored, 1);
    auctionOwnRefresh(&player());
    auctionEditNext(1);
    EXPECT_EQ(auctionOwn().editingId, 1);
    auctionEditNext(1);
    EXPECT_EQ(auctionOwn().editingId, 3);
    auctionEditNext(1);
    EXPECT_EQ(auctionOwn().editingId, 1);
    auctionEditNext(-1);
    EXPECT_EQ(auctionOwn().editingId, 3);
}

TEST_F(AuctionOwnTest, ClaimsPastTheLimitAreRefusedAndChangeNothing) {
    hold(4, 2, 3, 0, 1000, 2, 500);
    hold(5, 1, kAuctionStatusForSale, 1, 300, 1, 300);
    hold(6, 0, 3, 0, 200, 1, 200);
    auctionOwnRefresh(&player());
    player().influence = 2147483000;
    sent();
    EXPECT_FALSE(auctionClaimInf(0, &player()));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(auctionOwn().entries.size(), 3u);
    EXPECT_EQ(auctionOwn().entries[0].storedInf, 1000);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "CannotClaimInf");
    dialogAnswerYesNo(true);
    // Within the limit, last first; a holding with items left stays.
    player().influence = 0;
    auctionClaimAllInf(&player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"154 6", "154 5", "154 4"}));
    ASSERT_EQ(auctionOwn().entries.size(), 1u);
    EXPECT_EQ(auctionOwn().entries[0].id, 5);
    EXPECT_EQ(auctionOwn().entries[0].storedInf, 0);
    auctionTakeItems(0);
    EXPECT_EQ(sent(), (std::vector<std::string>{"155 5"}));
    EXPECT_TRUE(auctionOwn().entries.empty());
}

TEST_F(AuctionOwnTest, DropsStoreItemsOrSayWhyNot) {
    BasePower insp = defs().luck;
    insp.bBoostTradeable = 0;
    player().inspirations[1 * kInspirationRowsMax + 2] = &insp;
    TrayObj obj{};
    obj.type = kTrayItemType_Inspiration;
    obj.iset = 1;
    obj.ipow = 2;
    auctionDropObject(&obj, &player());
    EXPECT_EQ(chatLines(), (std::vector<std::string>{"15 CannotTradeInspiration"}));
    insp.bBoostTradeable = 1;
    insp.pchFullName = defs().luck.pchFullName;
    auctionDropObject(&obj, &player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"151 2 Inspirations.Small.Luck 0 65538 1 0 1 3"}));
    ASSERT_NE(auctionOwnEditing(), nullptr);
    EXPECT_EQ(auctionOwn().tab, kAuctionStatusStored);

    // A combined enhancement.
    Boost* b = boost_Create(&defs().acc, 0, nullptr, 9, 1, nullptr, 0, nullptr, 0);
    player().boosts[3] = b;
    obj = TrayObj{};
    obj.type = kTrayItemType_Enhancement;
    obj.itemIndex = 3;
    chatLines().clear();
    auctionDropObject(&obj, &player());
    EXPECT_EQ(chatLines(), (std::vector<std::string>{"15 CantAuctionCombined"}));
    b->iNumCombines = 0;
    auctionDropObject(&obj, &player());
    EXPECT_EQ(sent(), (std::vector<std::string>{"151 5 Boosts.Plain.Science_Acc 9 3 1 0 1 4"}));
    player().boosts[3] = nullptr;
    boost_Destroy(b);

    // Eleven salvage held: the slider offers ten.
    GenericInvItem shards{&defs().shard, 11}, token{&defs().token, 2};
    eaPush(&player().salvageInv, &shards);
    eaPush(&player().salvageInv, &token);
    obj = TrayObj{};
    obj.type = kTrayItemType_Salvage;
    obj.itemIndex = 0;
    auctionDropObject(&obj, &player());
    EXPECT_EQ(auctionDropSliderMax(), 10);
    auctionDropAmountChosen(11);  // past the slider's end: nothing
    EXPECT_TRUE(sent().empty());
    auctionDropAmountChosen(10);
    EXPECT_EQ(sent(), (std::vector<std::string>{"151 11 Veraviri_Shard 0 0 10 0 1 0"}));
    EXPECT_EQ(auctionOwnEditing()->storedCount, 10);
    obj.itemIndex = 1;
    chatLines().clear();
    auctionDropObject(&obj, &player());
    EXPECT_EQ(chatLines(), (std::vector<std::string>{"15 CannotTradeSalvage"}));
    eaDestroy(&player().salvageInv);
}

// The bits of the commands, by hand: packed integers of start width 1 are all-ones groups of
// widths 1, 2, 4, 8, 16 while the rest does not fit, then the rest low bit first (153 = 1+3+15
// then 134 in eight bits); self-sized integers a 2-bit width choice (2, 10, 24, 32) then the
// value; strings their bytes low bit first and a zero byte.
std::string text(const char* s) {
    std::string out;
    for (const char* p = s;; ++p) {
        out += vtrtest::fieldBits(uint8_t(*p), 8);
        if (!*p) break;
    }
    return out;
}

TEST_F(AuctionOwnTest, GoldenBitsOfStoringPostingAndAskingForCounts) {
    auto bits = [] {
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        const std::string out = vtrtest::bitString(p, p->stream.bitLength);
        pktFree(p);
        commNewInputPacket();
        return out;
    };
    // 151: eleven shards dropped, ten stored from position 0 as catalogue item 0.
    GenericInvItem shards{&defs().shard, 11};
    eaPush(&player().salvageInv, &shards);
    TrayObj obj{};
    obj.type = kTrayItemType_Salvage;
    auctionDropObject(&obj, &player());
    auctionDropAmountChosen(10);
    EXPECT_EQ(bits(), "1111111" "00100001" + text("11 Veraviri_Shard 0") + "0" "1110110" "0" "100" "0");
    eaDestroy(&player().salvageInv);
    // 153: holding 7 put up for 5 each.
    hold(7, 0, kAuctionStatusStored, 1);
    auctionOwnRefresh(&player());
    bits();
    auctionOwnAddEntry("11 Veraviri_Shard 0", 7, kAuctionStatusStored, 0, 1, 0, 0, 0, 0, true);
    auctionOwn().priceText = "5";
    auctionPost(&player());
    EXPECT_EQ(bits(), "1111111" "01100001" "1111100" "1111000" "110");
    // 156: a batch of 1000 from 0; 157: catalogue items 0 and 1 by index.
    uiNet_sendAuctionBatchReqItemstatus(0, 1000);
    EXPECT_EQ(bits(), "1111111" "10010001" "0" "111111111111111" "0110101101000000");
    auctionResults().lowest = 0;
    auctionResults().highest = 1;
    auctionStatusRefresh({0, 1}, true);
    clock() += 5;
    auctionStatusRefresh({0, 1}, false);
    EXPECT_EQ(bits(), "1111111" "01010001" "0001" "0000" "0010");
}

}  // namespace
