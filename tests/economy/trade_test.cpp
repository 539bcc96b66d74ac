// The trade record over invented goods: offers with their limits, refusals and amounts, the
// combined-enhancement question, command 68 bit by bit, command 49 replacing the partner's side
// (and refused whole when its counts or its length are wrong), and the influence field's text.
#include "economy/trade.h"

#include "tradefixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "character/charnet.h"
#include "character/powerdict.h"
#include "core/stashtable.h"
#include "support/packetcopy.h"
#include "widgets/uidialog.h"

namespace {

using tradetest::chat;
using tradetest::SentTrade;

// Adds to the base fixture a running trade with partner 77 and a power dictionary that knows just
// five invented powers. Updates can then name powers by id, and ids outside the five are collected
// in reported.
class Trade : public tradetest::TradeFixture {
protected:
    StashTable savedCrcs = nullptr;
    std::vector<int> reported;

    void SetUp() override {
        TradeFixture::SetUp();
        tradeBegin(77);
        savedCrcs = g_PowerDictionary.haPowerCRCs;
        // The global table is swapped for a private one and put back in TearDown, so that the
        // invented ids do not leak into other tests.
        g_PowerDictionary.haPowerCRCs = stashTableCreateInt(16, __FILE__, __LINE__);
        // The powers get the ids 1001 to 1005, in the order of the list below.
        int crc = 1000;
        for (BasePower* p : {&spark, &bound, &lens, &gift, &own}) {
            p->crcFullName = ++crc;
            stashIntAddPointer(g_PowerDictionary.haPowerCRCs, p->crcFullName, p, true);
        }
        static Trade* self = nullptr;
        self = this;
        // Clears what earlier tests reported, so that an unknown id is reported afresh in each
        // test.
        charnet_ResetUnknownPowerReports();
        charnet_SetUnknownPowerSink([](int, int, int crc) { self->reported.push_back(crc); });
        // Drops whatever starting the trade put into the packet, so that a test counts only its
        // own commands.
        commNewInputPacket();
    }
    void TearDown() override {
        charnet_SetUnknownPowerSink(nullptr);
        stashTableDestroy(g_PowerDictionary.haPowerCRCs);
        g_PowerDictionary.haPowerCRCs = savedCrcs;
        TradeFixture::TearDown();
    }
    // Bits read one at a time after the command id.
    static std::string bodyBits() {
        Packet* p = sentCopy();
        EXPECT_EQ(pktGetBitsPack(p, 1), uint32_t(CLIENTINP_TRADE_UPDATE));
        std::string bits;
        while (!pktEnd(p)) bits += pktGetBits(p, 1) ? '1' : '0';
        pktFree(p);
        commNewInputPacket();
        return bits;
    }
    // Passes a written update through a received copy, as if it had come from the server, and
    // returns whether the trade took it. The data pointer goes to the writer unchanged.
    bool receiveUpdate(void (*write)(Packet*, void*), void* data) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        write(out, data);
        Packet* in = vtrtest::receivedCopy(out);
        const bool taken = tradeReceiveUpdate(in);
        pktFree(in);
        pktFree(out);
        return taken;
    }
};

TEST_F(Trade, AnItemOfferedTwiceIsOneEntryAndAmountsAddUpToWhatIsHeld) {
    inspiration(0, 1, &spark);
    tradeAddInspiration(0, 1, me);
    // The repeat changes nothing and sends nothing, which is why eight calls in this test give
    // only seven updates.
    tradeAddInspiration(0, 1, me);
    EXPECT_EQ(tradeState().myInspirationCount, 1);
    EXPECT_TRUE(tradeIsInspirationOffered(0, 1));
    hold(3, &gear, 6);
    tradeAddSalvage(me, 3, 2);
    tradeAddSalvage(me, 3, 5);
    ASSERT_EQ(tradeState().mySalvageCount, 1);
    // 2 and 5 would be 7, but the slot holds 6.
    EXPECT_EQ(tradeState().mySalvage[0].amount, 6);
    hold(4, &coil, 9);
    tradeAddSalvage(me, 4, 0);
    EXPECT_EQ(tradeState().mySalvage[1].amount, 9) << "0 offers everything in the slot";
    // Adding this to the 9 already offered would overflow an int, so the limit has to be applied
    // without forming the plain sum.
    tradeAddSalvage(me, 4, INT_MAX);  // the sum is held at what the slot holds
    EXPECT_EQ(tradeState().mySalvage[1].amount, 9);
    holdRecipe(0, &blueprint, 3);
    // The 1 is the recipe's own id, not its place in the inventory, which is 0. The offer of 1 and
    // then 5 is held at the 3 in stock.
    tradeAddRecipe(me, 1, 1);
    tradeAddRecipe(me, 1, 5);
    ASSERT_EQ(tradeState().myRecipeCount, 1);
    EXPECT_EQ(tradeState().myRecipes[0].amount, 3);
    const std::vector<SentTrade> sent = sentTrades();
    ASSERT_EQ(sent.size(), 7u) << "every change, the last one unchanged in amount, goes out whole";
    EXPECT_EQ(sent.back().partner, 77u);
    EXPECT_EQ(sent.back().salvage, (std::vector<std::vector<uint32_t>>{{3, 0, 6}, {4, 0, 9}}));
    EXPECT_TRUE(chat().empty());
}

TEST_F(Trade, TheListsFullRefuseSilently) {
    // The cases keep pointers to the counts inside this record, so they rely on tradeBegin
    // resetting it in place.
    TradeState& t = tradeState();
    inspiration(1, 1, &spark);
    hold(5, &gear, 2);
    holdRecipe(0, &blueprint, 2);
    enhancement(4);
    struct Case {
        const char* what;
        int* count;
        int limit;
        void (*offer)(Entity*);
    };
    const Case cases[] = {
        {"71st enhancement", &t.myEnhancementCount, kTradeMaxEnhancements, [](Entity* e) { tradeOfferEnhancement(e, 4); }},
        {"21st inspiration", &t.myInspirationCount, kTradeMaxInspirations, [](Entity* e) { tradeAddInspiration(1, 1, e); }},
        {"41st salvage", &t.mySalvageCount, kTradeMaxSalvage, [](Entity* e) { tradeAddSalvage(e, 5, 1); }},
        {"41st recipe", &t.myRecipeCount, kTradeMaxRecipes, [](Entity* e) { tradeAddRecipe(e, 1, 1); }},
        {"41st power", &t.myPowerCount, kTradeMaxPowers, [](Entity* e) { tradeAddPower(e, 0, 0); }},
    };
    for (const Case& k : cases) {
        tradeBegin(77);
        // Filled with entries that name nothing the player offers now.
        *k.count = k.limit;
        // The entries start at 100 so that none matches the offer under test. A match would be
        // treated as already offered, or would add to an amount, and would not reach the check for
        // a full list.
        const std::pair<TradeOfferItem*, int> lists[] = {{t.myEnhancements, kTradeMaxEnhancements},
                                                         {t.myInspirations, kTradeMaxInspirations},
                                                         {t.mySalvage, kTradeMaxSalvage},
                                                         {t.myRecipes, kTradeMaxRecipes},
                                                         {t.myPowers, kTradeMaxPowers}};
        for (const auto& [list, size] : lists)
            for (int i = 0; i < size; ++i) list[i] = TradeOfferItem{100 + i, 100 + i, 1};
        // Clears the packet after the setup, so that an empty result speaks for the offer alone.
        commNewInputPacket();
        k.offer(me);
        EXPECT_EQ(*k.count, k.limit) << k.what;
        EXPECT_TRUE(sentTrades().empty()) << k.what;
        EXPECT_TRUE(chat().empty()) << k.what;
    }
}

TEST_F(Trade, ItemsThatMayNotChangeHandsAreRefusedInChat) {
    inspiration(0, 0, &bound);
    hold(1, &pack, 2);  // no trade
    holdRecipe(0, &sealed, 1);
    Boost* b = enhancement(2);
    lens.bBoostTradeable = false;
    tradeOfferEnhancement(me, 2);
    tradeAddInspiration(0, 0, me);
    tradeAddSalvage(me, 1, 1);
    tradeAddRecipe(me, 2, 1);
    tradeAddPower(me, 0, 1);
    // One message for each refusal, in the order of the calls above.
    EXPECT_EQ(chat(), (std::vector<std::string>{"CannotTradeEnhancement", "CannotTradeInspiration", "CannotTradeSalvage",
                                                "CannotTradeRecipe", "PowerNotTradeable"}));
    EXPECT_TRUE(sentTrades().empty());
    // Counts are not negative, so a sum of 0 means that all five lists are empty.
    EXPECT_EQ(tradeState().myEnhancementCount + tradeState().myInspirationCount + tradeState().mySalvageCount +
                  tradeState().myRecipeCount + tradeState().myPowerCount,
              0);
    (void)b;
}

TEST_F(Trade, ACombinedEnhancementAsksAndYesAddsItWhileTheInventoryKeepsItsCombines) {
    // The second argument is the number of combines. Any other than 0 makes the offer ask first,
    // and the entry is added only by the answer.
    Boost* b = enhancement(2, 3);
    tradeOfferEnhancement(me, 2);
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_EQ(tradeState().myEnhancementCount, 0);
    Dialog* d = dialogQueueList().front();
    dialogAnswer(d, d->onButton2);  // no
    EXPECT_EQ(tradeState().myEnhancementCount, 0);
    EXPECT_TRUE(sentTrades().empty());
    tradeOfferEnhancement(me, 2);
    d = dialogQueueList().front();
    dialogAnswer(d, d->onButton1);  // yes
    ASSERT_EQ(tradeState().myEnhancementCount, 1);
    EXPECT_EQ(tradeState().myEnhancements[0].first, 2);
    EXPECT_EQ(b->iNumCombines, 3) << "the client's inventory copy is left as the server has it";
    EXPECT_EQ(sentTrades().size(), 1u);
    // A yes that comes after the slot changed hands acts on nothing.
    tradeRemoveEnhancement(2);
    // Removing the entry sent an update of its own. Reading it here empties the packet for the
    // check at the end.
    sentTrades();
    tradeOfferEnhancement(me, 2);
    // Another enhancement is put into slot 2 while the question is still open. The answer must
    // notice that the slot no longer holds what was asked about, instead of offering whatever is
    // there now.
    enhancement(2, 1);
    d = dialogQueueList().front();
    dialogAnswer(d, d->onButton1);
    EXPECT_EQ(tradeState().myEnhancementCount, 0);
    EXPECT_TRUE(sentTrades().empty());
}

TEST_F(Trade, RemovingTheMiddleEntryKeepsTheOthersInOrderAndTheServersChangesCutOffers) {
    for (int s : {1, 2, 3}) hold(s, &gear, 4);
    for (int s : {1, 2, 3}) tradeAddSalvage(me, s, 2);
    // Reducing to 0 removes the entry, and the later ones move up without changing order: 1, 2, 3
    // becomes 1, 3.
    tradeReduceSalvage(2, 0);
    ASSERT_EQ(tradeState().mySalvageCount, 2);
    EXPECT_EQ(tradeState().mySalvage[0].first, 1);
    EXPECT_EQ(tradeState().mySalvage[1].first, 3);
    tradeReduceSalvage(1, 1);
    EXPECT_EQ(tradeState().mySalvage[0].amount, 1);
    // The server lowers slot 3 to 1, then empties slot 1.
    c.salvageInv[3]->amount = 1;
    // The offer of 2 is cut to the 1 that is left in the slot. The hook only tells the trade that
    // the slot changed; the new amount is read from the inventory.
    tradeSalvageChanged(me, 3);
    EXPECT_EQ(tradeState().mySalvage[1].amount, 1);
    c.salvageInv[1]->amount = 0;
    // With nothing left in the slot, the entry goes entirely, and slot 3 becomes the first one.
    tradeSalvageChanged(me, 1);
    ASSERT_EQ(tradeState().mySalvageCount, 1);
    EXPECT_EQ(tradeState().mySalvage[0].first, 3);
    // Recipes alike; an inspiration the server takes away leaves the offer.
    holdRecipe(0, &blueprint, 4);
    // An amount of 0 offers all 4, so the drop to 2 has something to cut.
    tradeAddRecipe(me, 1, 0);
    c.recipeInv[0]->amount = 2;
    tradeRecipeChanged(1, me);
    EXPECT_EQ(tradeState().myRecipes[0].amount, 2);
    inspiration(1, 0, &spark);
    tradeAddInspiration(1, 0, me);
    tradeRemoveInspiration(1, 0);
    EXPECT_FALSE(tradeIsInspirationOffered(1, 0));
}

TEST_F(Trade, AnOfferedPowerIsKnownToTheTraysAndClearsThePendingPick) {
    static int cleared = 0;
    cleared = 0;
    TradeHooks h;
    // Counts the calls in a static, since the hook has no captures. It is set to 0 above so that a
    // repeated run starts fresh.
    h.clearPendingPlacement = [] { ++cleared; };
    tradeSetHooks(h);
    tradeAddPower(me, 0, 0);
    tradeAddPower(me, 0, 0);
    tradeAddPower(me, 0, 5);  // no such power
    EXPECT_EQ(tradeState().myPowerCount, 1);
    // Three calls, but only the first adds a power. The repeat and the missing power leave the
    // pending pick alone.
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(tradeIsPowerOffered(&giftPower));
    EXPECT_FALSE(tradeIsPowerOffered(&ownPower));
    tradeSetHooks(TradeHooks{});
}

TEST_F(Trade, AnEmptyOfferIsEightPackedValuesAndSalvageEndsWithSlotZeroAmount) {
    tradeBegin(5);
    tradeSend();
    // 5 at start width 1: 1, then 11, then 1 in four bits; then seven packed zeros.
    EXPECT_EQ(bodyBits(), "111" "1000" "0000000");
    hold(2, &gear, 3);
    tradeAddSalvage(me, 2, 3);
    // 5; accepted 0, influence 0, counts 0 and 0; salvage 1 (1, 00); powers and recipes 0;
    // slot 2 (1, 10); 0; amount 3 (1, 01).
    EXPECT_EQ(bodyBits(), "1111000" "0000" "100" "00" "110" "0" "101");
}

TEST_F(Trade, RecipesGoBeforePowersAndTheCountsStandInTheirOwnOrder) {
    holdRecipe(0, &blueprint, 2);
    enhancement(3);
    inspiration(1, 1, &spark);
    tradeAddPower(me, 0, 0);
    tradeAddRecipe(me, 1, 2);
    tradeOfferEnhancement(me, 3);
    tradeAddInspiration(1, 1, me);
    // Accepting comes last, so that the final update carries the flag together with all four kinds
    // of offer.
    tradeSetAccepted(true);
    const std::vector<SentTrade> sent = sentTrades();
    // Four offers and the acceptance, each sent as a complete update. The enhancement has no
    // combines and so asks nothing.
    ASSERT_EQ(sent.size(), 5u);
    const SentTrade& last = sent.back();
    EXPECT_EQ(last.accepted, 1u);
    EXPECT_EQ(last.enhancements, (std::vector<uint32_t>{3}));
    EXPECT_EQ(last.inspirations, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 1}}));
    EXPECT_EQ(last.recipes, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}}));
    EXPECT_EQ(last.powers, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
}

TEST_F(Trade, TheServersUpdateReplacesThePartnersSideAndReadsBackIdentically) {
    // Static so that the writer, a lambda without captures, can use it. The assignment below
    // resets it, as the initialiser runs only once.
    static TradeState sent{};
    sent = TradeState{};
    sent.myAccepted = 1;
    sent.partnerAccepted = 1;
    sent.myInfluence = 250;
    sent.partnerInfluence = 999;
    sent.partnerEnhancementCount = 1;
    sent.partnerEnhancements[0].ppowBase = &lens;
    sent.partnerEnhancements[0].iLevel = 24;
    sent.partnerInspirationCount = 2;
    sent.partnerInspirations[0] = &spark;
    sent.partnerInspirations[1] = &bound;
    sent.partnerSalvageCount = 1;
    sent.partnerSalvage[0] = {&coil, 7};
    sent.partnerRecipeCount = 1;
    sent.partnerRecipes[0] = {&blueprint, 2};
    sent.partnerPowerCount = 1;
    sent.partnerPowers[0].pDefinition = &gift;
    sent.partnerPowers[0].iChargesLeft = 3;
    sent.partnerPowers[0].fUsageLeft = 0.5f;
    sent.partnerPowers[0].fInGameAge = 12.25f;
    sent.partnerPowers[0].iCreatedAt = 123456789;
    tradeState().myInfluence = 40;  // the player typed something: the server's value wins
    ASSERT_TRUE(receiveUpdate([](Packet* p, void*) { tradetest::writeServerUpdate(p, sent); }, nullptr));
    const TradeState& t = tradeState();
    // The record being written has partner 0, yet 77 stays, because the partner's id is not part
    // of the update.
    EXPECT_EQ(t.partnerId, 77);
    EXPECT_EQ(t.myAccepted, 1);
    EXPECT_EQ(t.partnerAccepted, 1);
    EXPECT_EQ(t.myInfluence, 250);
    EXPECT_EQ(t.partnerInfluence, 999);
    EXPECT_EQ(t.partnerEnhancements[0].ppowBase, &lens);
    EXPECT_EQ(t.partnerEnhancements[0].iLevel, 24);
    EXPECT_EQ(t.partnerInspirations[1], &bound);
    EXPECT_EQ(t.partnerSalvage[0].salvage, &coil);
    EXPECT_EQ(t.partnerRecipes[0].recipe, &blueprint);
    EXPECT_EQ(t.partnerPowers[0].pDefinition, &gift);
    // 12.25 and the 0.5 above are exact in binary, so the age and the usage can also be compared
    // bit by bit below.
    EXPECT_FLOAT_EQ(t.partnerPowers[0].fInGameAge, 12.25f);
    EXPECT_EQ(t.partnerPowers[0].iCreatedAt, 123456789);
    // Written again from what was read: the same bits.
    Packet* a = pktCreate(__FILE__, __LINE__);
    Packet* b = pktCreate(__FILE__, __LINE__);
    tradetest::writeServerUpdate(a, sent);
    tradetest::writeServerUpdate(b, tradeState());
    // The lengths have to agree before the bytes are compared, or the comparison could run past
    // the shorter one. The byte count is rounded up to take in a last partial byte.
    ASSERT_EQ(a->stream.bitLength, b->stream.bitLength);
    EXPECT_EQ(0, std::memcmp(a->stream.data, b->stream.data, (a->stream.bitLength + 7) / 8));
    pktFree(a);
    pktFree(b);
    // Zero in every count empties the partner's side.
    static TradeState empty{};
    empty = TradeState{};
    ASSERT_TRUE(receiveUpdate([](Packet* p, void*) { tradetest::writeServerUpdate(p, empty); }, nullptr));
    EXPECT_EQ(tradeState().partnerEnhancementCount + tradeState().partnerInspirationCount +
                  tradeState().partnerSalvageCount + tradeState().partnerPowerCount + tradeState().partnerRecipeCount,
              0);
    // The entries are cleared along with the count, so no pointer from the earlier update remains
    // behind it.
    EXPECT_EQ(tradeState().partnerEnhancements[0].ppowBase, nullptr);
    EXPECT_EQ(tradeState().partnerAccepted, 0);
}

TEST_F(Trade, AnUpdateOverTheLimitsOrPastItsEndIsRefusedWholeAndAnUnknownPowerIsReported) {
    // A marker value: if a refused update had been applied even in part, the influence would no
    // longer be 12.
    tradeState().partnerInfluence = 12;
    struct Case {
        const char* what;
        void (*write)(Packet*, void*);
    };
    // An update starts with ten packed values, of which the sixth counts enhancements, the eighth
    // salvage and the tenth recipes. The first two cases go one over a limit in those places; the
    // third promises two salvage entries and ends after four bits.
    const Case cases[] = {
        {"71 enhancements", [](Packet* p, void*) {
             for (int i = 0; i < 5; ++i) pktSendBitsPack(p, 1, 1);
             pktSendBitsPack(p, 1, 71);
             for (int i = 0; i < 4; ++i) pktSendBitsPack(p, 1, 0);
         }},
        {"41 recipes", [](Packet* p, void*) {
             for (int i = 0; i < 9; ++i) pktSendBitsPack(p, 1, 0);
             pktSendBitsPack(p, 1, 41);
         }},
        {"a salvage entry cut short", [](Packet* p, void*) {
             for (int i = 0; i < 7; ++i) pktSendBitsPack(p, 1, i == 4 ? 500 : 0);
             pktSendBitsPack(p, 1, 2);
             pktSendBitsPack(p, 1, 0);
             pktSendBitsPack(p, 1, 0);
             pktSendBitsPack(p, 4, 1);
         }},
    };
    for (const Case& k : cases) {
        EXPECT_FALSE(receiveUpdate(k.write, nullptr)) << k.what;
        EXPECT_EQ(tradeState().partnerInfluence, 12) << k.what;
        // The cut case had already given a count of 2, so this shows that values are kept aside
        // until the whole update has been read.
        EXPECT_EQ(tradeState().partnerSalvageCount, 0) << k.what;
    }
    // A power id the dictionary does not know: no definition, and the server is told.
    static TradeState unknown{};
    unknown = TradeState{};
    unknown.partnerPowerCount = 1;
    static BasePower stranger{};
    // Not one of the ids 1001 to 1005 that SetUp registers.
    stranger.crcFullName = 4242;
    unknown.partnerPowers[0].pDefinition = &stranger;
    ASSERT_TRUE(receiveUpdate([](Packet* p, void*) { tradetest::writeServerUpdate(p, unknown); }, nullptr));
    // The power still takes its place in the list but has no definition, so code that walks the
    // partner's powers has to expect null.
    EXPECT_EQ(tradeState().partnerPowerCount, 1);
    EXPECT_EQ(tradeState().partnerPowers[0].pDefinition, nullptr);
    EXPECT_EQ(reported, (std::vector<int>{4242}));
}

TEST_F(Trade, TypedInfluenceIsTakenInRangeHeldToWhatTheCharacterHasAndSentOnChange) {
    struct Case {
        const char* text;
        int expected;
        size_t sends;
    };
    // The cases build on each other. Text that is out of range leaves the 1200 from the first case
    // in place and sends nothing, while empty text means 0 and is a change. Commas inside a number
    // are skipped, so 1,200 is one run.
    const Case cases[] = {
        {"1,200", 1200, 1},
        {"1,200", 1200, 0},  // unchanged: nothing sent
        {"1,000,000,000", 1200, 0},
        {"99999999999999999999999999", 1200, 0},  // a long run does not wrap into range
        {"", 0, 1},
        {"x42y", 42, 1},
        {"-5", 5, 1},  // the first digit run
    };
    for (const Case& k : cases) {
        tradeInfluenceTyped(k.text);
        EXPECT_EQ(tradeState().myInfluence, k.expected) << k.text;
        EXPECT_EQ(sentTrades().size(), k.sends) << k.text;
    }
    // Text without a digit gives -1, a value no digit run can produce, so the caller can tell it
    // from a typed 0.
    EXPECT_EQ(tradeParseInfluence("no digits"), -1);
    // Typing accepts 9,000 although the character holds 5,000. The limit to what is held comes
    // only with the separate clamp, and each of the two changes sends an update.
    tradeInfluenceTyped("9,000");
    tradeInfluenceClamp(&c);
    EXPECT_EQ(tradeState().myInfluence, 5000) << "cut to what is held";
    const std::vector<SentTrade> sent = sentTrades();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back().influence, 5000u);
}

TEST_F(Trade, TheEndsCloseTheWindowAndClearTheRecord) {
    windowSetMode(kTradeWindow, kWdwOpen);
    inspiration(0, 0, &spark);
    tradeAddInspiration(0, 0, me);
    // Cancelling does three things: it prints the given text, starts closing the window and resets
    // the record, where partner 0 stands for no trade.
    tradeCancelled("TradeCancelledText");
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwShrinking);
    EXPECT_EQ(tradeState().partnerId, 0);
    EXPECT_EQ(tradeState().myInspirationCount, 0);
    EXPECT_EQ(chat(), (std::vector<std::string>{"TradeCancelledText"}));
    // Already closing: only the message and the clearing.
    tradeBegin(9);
    // Puts the window into the closing state by hand, as if the player had closed it just before
    // the cancellation arrived.
    windowSetMode(kTradeWindow, kWdwShrinking);
    tradeCancelled("Again");
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwShrinking);
    EXPECT_EQ(tradeState().partnerId, 0);
    tradeBegin(9);
    // A new trade reverses a window that is still shrinking, without waiting for it to close.
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwGrowing);
    tradeFinished();
    EXPECT_EQ(tradeState().partnerId, 0);
}

}  // namespace
