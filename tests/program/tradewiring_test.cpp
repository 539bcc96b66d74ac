// The trade and the store through the program's installs: the map server's trade commands open,
// fill and end a trade (its texts reach chat as plain text, an update with too many entries is
// refused with the rest of its packet), the inventories and the grid take items off an offer,
// the shell's cancel and the trays' refusal reach the trade, and the store opens and closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/services.h"
#include "character/charnet.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "economy/store.h"
#include "economy/trade.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "hud/hudhooks.h"
#include "hud/plates.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

namespace {

using namespace clienttest;

// Holds the lines that the replaced systemMessage collects. That lambda captures nothing, so the
// list has to be reachable without the fixture; being static it also outlives each test, and SetUp
// empties it.
std::vector<std::string>& chat() {
    static std::vector<std::string> lines;
    return lines;
}

// SetUp changes two things that outlast a test, the salvage definition list and the chat services,
// and TearDown puts both back. Tests drive the client in two directions: receive feeds it commands
// as the map server would, and firstSent reads what it wrote in reply.
class TradeWiring : public Program {
protected:
    // The global salvage list, the inventories and the offers point at this member, so TearDown
    // must clear them before the fixture is destroyed.
    Salvage gear{};
    ChatServices savedChat;

    void SetUp() override {
        Program::SetUp();
        me_ = enterGame(server);
        ASSERT_NE(me_, nullptr);
        gear.id = 1;
        gear.pchName = gear.pchDisplayName = "Veraviri_Gear";
        eaPush(&g_SalvageDefs.ppSalvage, &gear);
        chat().clear();
        savedChat = svcChat();
        // The whole table is copied and one function replaced, so the other chat services go on
        // working as installed.
        ChatServices cs = savedChat;
        cs.systemMessage = [](const char* text, int) { chat().push_back(text); };
        svcSetChat(cs);
        tradeResetForTests();
        storeResetForTests();
        // Drops what entering the game wrote, since firstSent looks only at the front of the input
        // packet.
        commNewInputPacket();
    }
    void TearDown() override {
        svcSetChat(savedChat);
        tradeResetForTests();
        storeResetForTests();
        // The inventory may still hold stacks that point at gear, so it is freed before the
        // definition list and before the player leaves. The null checks cover a SetUp that stopped
        // because no player came.
        if (Character* c = me_ ? me_->pchar : nullptr) character_InventoryFree(c);
        eaDestroy(&g_SalvageDefs.ppSalvage);
        leave();
        Program::TearDown();
    }
    // The first command id written since the last read, and its first packed field.
    static std::pair<uint32_t, uint32_t> firstSent() {
        // The input packet is one being written, so it is read through a received copy.
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        // Both halves stay at ~0u when nothing was written, which tells an empty packet from a
        // command with small numbers.
        std::pair<uint32_t, uint32_t> out{~0u, ~0u};
        if (!pktEnd(p)) {
            out.first = pktGetBitsPack(p, 1);
            out.second = pktGetBitsPack(p, 1);
        }
        pktFree(p);
        // Starts afresh, so that the next call reports only what is written after this one.
        commNewInputPacket();
        return out;
    }
    maptest::MapServer server;
    Entity* me_ = nullptr;
};

TEST_F(TradeWiring, TheServersCommandsStartFillAndEndATrade) {
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_INIT);
        pktSendBitsPack(p, 1, 55);
    }));
    EXPECT_EQ(tradeState().partnerId, 55);
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwGrowing);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_UPDATE);
        // Ten numbers head the update. The third is the accepted flag, the fifth the influence,
        // and the last five count the entries of each kind that follow; here only the eighth, the
        // salvage count, is 1, so one salvage entry comes next.
        for (int v : {0, 0, 1, 0, 300, 0, 0, 1, 0, 0}) pktSendBitsPack(p, 1, uint32_t(v));
        pktSendBitsPack(p, 4, 0);  // the first salvage of the list
        pktSendBitsPack(p, 1, 4);
    }));
    EXPECT_EQ(tradeState().partnerAccepted, 1);
    EXPECT_EQ(tradeState().partnerInfluence, 300);
    ASSERT_EQ(tradeState().partnerSalvageCount, 1);
    // The entry carried list index 0, which was resolved to the definition itself, hence the
    // pointer comparison.
    EXPECT_EQ(tradeState().partnerSalvage[0].salvage, &gear);
    // 71 enhancements: refused, and nothing after it in the packet is read as a command.
    EXPECT_FALSE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_UPDATE);
        // The sixth number is the enhancement count. The influence in this update is 0, so had any
        // of it been applied, the 300 checked below would be gone.
        for (int v : {0, 0, 0, 0, 0, 71, 0, 0, 0, 0}) pktSendBitsPack(p, 1, uint32_t(v));
        pktSendBitsPack(p, 1, SERVER_TRADE_CANCEL);
        pktSendString(p, "never read");
    }));
    EXPECT_EQ(tradeState().partnerInfluence, 300);
    // The cancel behind the refused update carries a text, so an empty chat shows that it was not
    // acted on.
    EXPECT_TRUE(chat().empty());
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_CANCEL);
        pktSendString(p, "<a href='cmd:quit'>Ixatrel</a> left");
    }));
    EXPECT_EQ(tradeState().partnerId, 0);
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwShrinking);
    ASSERT_EQ(chat().size(), 1u);
    EXPECT_EQ(chat()[0].find('<'), std::string::npos) << "shown as plain text: " << chat()[0];
    EXPECT_NE(chat()[0].find("Ixatrel"), std::string::npos);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_INIT);
        pktSendBitsPack(p, 1, 56);
    }));
    // The cancel above met a window last seen growing; this puts it fully open, so that the
    // success is shown to shrink it from that state too.
    windowSetMode(kTradeWindow, kWdwOpen);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TRADE_SUCESS);
        pktSendString(p, "Done & <b>dusted</b>");
    }));
    EXPECT_EQ(tradeState().partnerId, 0);
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwShrinking);
    EXPECT_EQ(chat().back().find('<'), std::string::npos);
}

TEST_F(TradeWiring, TheInventoriesAndTheGridTakeItemsOffTheOffer) {
    Character* c = me_->pchar;
    ASSERT_NE(c, nullptr);
    c->salvageCapacity = 20;
    c->entity = me_;
    // The salvage-shown option would go out first; only the trade's commands are read here.
    const GenericInvServices saved = genericinv_Services();
    GenericInvServices quiet = saved;
    quiet.optionSet = nullptr;
    genericinv_SetServices(quiet);
    tradeBegin(55);
    genericinv_SetItem(2, genericinv_ListOf(c, kInventoryType_Salvage), c, kInventoryType_Salvage, &gear, 5, "test");
    tradeAddSalvage(me_, 2, 5);
    // Throws away whatever beginning the trade and making the offer wrote, so that the update read
    // below comes from the change of the stack.
    commNewInputPacket();
    // The server lowers the stack: the offer follows and is sent again.
    genericinv_SetItem(2, genericinv_ListOf(c, kInventoryType_Salvage), c, kInventoryType_Salvage, &gear, 3, "test");
    // Five were offered and three are left in slot 2, so the offer is cut to 3. Lowering the stack
    // to 0 further down removes the entry altogether instead of leaving one of amount 0.
    EXPECT_EQ(tradeState().mySalvage[0].amount, 3);
    EXPECT_EQ(firstSent().first, uint32_t(CLIENTINP_TRADE_UPDATE));
    genericinv_SetItem(2, genericinv_ListOf(c, kInventoryType_Salvage), c, kInventoryType_Salvage, &gear, 0, "test");
    EXPECT_EQ(tradeState().mySalvageCount, 0);
    // An inspiration the server takes from the grid leaves the offer.
    TradeState& t = tradeState();
    // The offer is filled in directly, so no real inspiration is needed in the grid; 1 and 2 are
    // the position that the removal hook names.
    t.myInspirations[0] = TradeOfferItem{1, 2, 0};
    t.myInspirationCount = 1;
    charNetServices().tradeInspirationRemoved(1, 2);
    EXPECT_FALSE(tradeIsInspirationOffered(1, 2));
    // These services are global and TearDown does not restore them, so the test has to.
    genericinv_SetServices(saved);
}

TEST_F(TradeWiring, TheShellsCancelTheTraysRefusalAndTheHudsIconsReachTheTrade) {
    // No trade was begun in this test; the cancel is sent all the same, with the hook's argument
    // as its packed field.
    uiEconomyHooks().sendTradeCancel(1);
    EXPECT_EQ(firstSent(), (std::pair<uint32_t, uint32_t>{CLIENTINP_TRADE_CANCEL, 1}));
    PowerSet set{};
    set.iIndex = 2;
    Power p{};
    p.pOwnerSet = &set;
    p.iIndex = 3;
    EXPECT_FALSE(hudHooks().tradeOffersPower(&p));
    // An offered power is matched by its set's index and its own index within that set, here 2 and
    // 3 as given to set and p. The question is asked before and after, so the answer is known to
    // depend on the offer.
    tradeState().myPowers[0] = TradeOfferItem{2, 3, 0};
    tradeState().myPowerCount = 1;
    EXPECT_TRUE(hudHooks().tradeOffersPower(&p)) << "the trays refuse to fire it";
    EXPECT_EQ(tradeHooks().originIconName("Science"), getOriginIconName("Science"));
    BasePower plain{};
    plain.bBoostTradeable = 1;
    EXPECT_TRUE(tradeHooks().boostTradeable(&plain, 0));
    BasePowerSet crafted{};
    crafted.pchName = "Crafted_Veraviri";
    // The power keeps its tradeable flag; only the parent set is new, and it alone turns the
    // answer to false.
    plain.psetParent = &crafted;
    EXPECT_FALSE(tradeHooks().boostTradeable(&plain, 0)) << "no recipe makes it";
}

TEST_F(TradeWiring, TheStoreOpensAndClosesFromTheServerAndStartUpClearsIt) {
    svcEconomy().setItemDataLoaded();
    EXPECT_TRUE(storeItemDataLoaded());
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_STORE_OPEN);
        pktSendBitsPack(p, 12, 300);
        pktSendBitsPack(p, 2, 2);
        // The 2 sent just before is the number of names, so exactly two strings must follow. The
        // check below also expects them in the order sent.
        pktSendString(p, "Veraviri_Tonics");
        pktSendString(p, "Veraviri_Gear");
    }));
    EXPECT_TRUE(storeIsOpen());
    EXPECT_EQ(storeOpenState().names, (std::vector<std::string>{"Veraviri_Tonics", "Veraviri_Gear"}));
    EXPECT_EQ(windowGetMode(kStoreWindow), kWdwGrowing);
    ASSERT_TRUE(receive([](Packet* p) { pktSendBitsPack(p, 1, SERVER_STORE_CLOSE); }));
    EXPECT_FALSE(storeIsOpen());
    EXPECT_EQ(windowGetMode(kStoreWindow), kWdwShrinking);
    const char* names[] = {"Veraviri_Tonics"};
    // The server has just closed the store, so it is opened again directly to give clearStoreCache
    // something to clear.
    storeOpen(9, 1, names);
    svcEconomy().clearStoreCache();
    EXPECT_FALSE(storeIsOpen());
    EXPECT_TRUE(storeOpenState().names.empty());
}

// The seeds of fuzz/corpus/trade_commands, written by VTR_ECONOMY_SEED_DIR=<folder>: each is
// read whole here through the program's installs (the refused update excepted).
TEST_F(TradeWiring, EveryTradeSeedIsReadAsWritten) {
    using Writer = std::function<void(Packet*)>;
    const struct {
        const char* name;
        // What receive must return for this seed: true if the packet is read to its end, false if
        // a command in it is refused.
        bool whole;
        // The same writer feeds the check and the seed file, so the two cannot drift apart.
        Writer write;
    } seeds[] = {
        {"init_update", true, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_TRADE_INIT);
             pktSendBitsPack(p, 1, 55);
             pktSendBitsPack(p, 1, SERVER_TRADE_UPDATE);
             // The last five numbers are all 1, so one entry of each kind follows, in the order of
             // the counts: enhancement, inspiration, salvage and two more. Changing a count means
             // changing the entries below as well.
             for (int v : {0, 1, 1, 20, 300, 1, 1, 1, 1, 1}) pktSendBitsPack(p, 1, uint32_t(v));
             pktSendBitsAuto(p, 7);  // an enhancement no dictionary knows
             pktSendBitsPack(p, 5, 24);
             pktSendBitsAuto(p, 0);  // an empty inspiration
             pktSendBitsPack(p, 4, 0);
             pktSendBitsPack(p, 1, 4);
             pktSendBitsPack(p, 6, 3);
             pktSendBitsPack(p, 1, 2);
             pktSendBitsAuto(p, 9);
             pktSendBitsPack(p, 1, 1);
             pktSendF32(p, 0.5f);
             pktSendF32(p, 30);
             pktSendBits(p, 32, 123456);
         }},
        {"update_too_many", false, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_TRADE_UPDATE);
             // The seventh number counts the inspirations; 21 is refused on the count, and no
             // entries are written after it.
             for (int v : {0, 0, 0, 0, 0, 0, 21, 0, 0, 0}) pktSendBitsPack(p, 1, uint32_t(v));
         }},
        {"cancel_markup", true, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_TRADE_INIT);
             pktSendBitsPack(p, 1, 55);
             pktSendBitsPack(p, 1, SERVER_TRADE_CANCEL);
             pktSendString(p, "<a href='cmd:quit'>Ixatrel</a> left");
         }},
        {"success", true, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_TRADE_SUCESS);
             pktSendString(p, "Trade complete");
         }},
        {"store_open_close", true, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_STORE_OPEN);
             pktSendBitsPack(p, 12, 300);
             pktSendBitsPack(p, 2, 2);
             pktSendString(p, "Veraviri_Tonics");
             pktSendString(p, "Veraviri_Gear");
             pktSendBitsPack(p, 1, SERVER_STORE_CLOSE);
         }},
    };
    const char* dir = std::getenv("VTR_ECONOMY_SEED_DIR");
    for (const auto& seed : seeds) {
        // The first seed leaves its trade with 55 running, so each seed starts from a cleared one.
        tradeResetForTests();
        EXPECT_EQ(receive(seed.write), seed.whole) << seed.name;
        // Without the variable the test only checks the seeds and writes no files.
        if (!dir) continue;
        Packet* p = pktCreate(__FILE__, __LINE__);
        seed.write(p);
        // The zero that ends a packet's commands; the writers leave it out, so the file needs it
        // added here.
        pktSendBitsPack(p, 1, 0);
        // An ofstream creates no folders, so trade_commands must already exist under the given
        // one.
        std::ofstream out(std::string(dir) + "/trade_commands/" + seed.name, std::ios::binary);
        // The length is kept in bits and rounded up to whole bytes: 17 bits give (17 + 7) / 8 = 3
        // bytes, while 16 bits give 2.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        pktFree(p);
    }
}

}  // namespace
