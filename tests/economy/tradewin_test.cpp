// The trade window over invented goods: the empty pane's hint, drops by kind (a stack of one
// without the amount prompt, a busy power refused), the accept area, the cancel sent once when
// the partner is gone, the window closed at once with a store open, and the inspiration tray's
// cells kept in step with the grid.
#include "economy/trade.h"

#include "tradefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/insptray.h"
#include "entity/tray.h"
#include "widgets/uiamountprompt.h"

namespace {

using tradetest::chat;

class TradeWindow : public tradetest::TradeFixture {
protected:
    Entity* partner = nullptr;
    TrayObj dragged{};
    bool dragging = false;

    void SetUp() override {
        TradeFixture::SetUp();
        partner = entCreate();
        ASSERT_NE(partner, nullptr);
        entTypes[partner->slot].kind = kEntKindPlayer;
        partner->serverId = 77;
        entFromServerId[77] = partner;
        entCopyField(partner->name, kEntNameSize, "Ixatrel");
        static TradeWindow* self = nullptr;
        self = this;
        EconomyHooks h = economyHooks();
        h.trayDragged = []() -> const TrayObj* { return self->dragging ? &self->dragged : nullptr; };
        h.trayDragEnd = [] { self->dragging = false; };
        economySetHooks(h);
        tradeBegin(77);
        open(kTradeWindow, 100, 100, 630, 480);
    }
    void TearDown() override {
        entFromServerId[77] = nullptr;
        tradeSetHooks(TradeHooks{});
        TradeFixture::TearDown();
    }
    void frame(int x = 0, int y = 0, std::vector<MouseEvent> events = {}) {
        uitest::artBook().printed.clear();
        widgettest::mouseFrame(x, y, events);
        tradeWindow();
    }
    // A drop on my pane, which starts 84 below the window's top, 15 in.
    void drop(const TrayObj& obj) {
        dragged = obj;
        dragging = true;
        frame(200, 300, {widgettest::leftEvent(200, 300, kMouseUp)});
    }
    int printedCount(const std::string& text) {
        int n = 0;
        for (const uitest::PrintedText& t : uitest::artBook().printed) n += t.text == text;
        return n;
    }
    // The trade cancels written since the last read, by their value.
    static std::vector<uint32_t> cancels() {
        Packet* p = sentCopy();
        std::vector<uint32_t> out;
        while (!pktEnd(p) && p->stream.errorFlags == 0) {
            const uint32_t id = pktGetBitsPack(p, 1);
            if (id != CLIENTINP_TRADE_CANCEL) break;
            out.push_back(pktGetBitsPack(p, 1));
        }
        pktFree(p);
        commNewInputPacket();
        return out;
    }
};

TEST_F(TradeWindow, AnEmptyOfferAsksForItemsOnMySideOnly) {
    frame();
    EXPECT_EQ(printedCount("DragItemsHere"), 1);
    EXPECT_EQ(printedCount("MyOffer"), 1);
    EXPECT_EQ(printedCount("ConsideringOffer"), 1);
    EXPECT_TRUE(cancels().empty()) << "the partner is here";
}

TEST_F(TradeWindow, DropsAreTakenByKind) {
    hold(2, &gear, 1);
    TrayObj salvage{};
    salvage.type = kTrayItemType_Salvage;
    salvage.invIndex = 2;
    drop(salvage);
    EXPECT_FALSE(dragging) << "the drag ends";
    ASSERT_EQ(tradeState().mySalvageCount, 1) << "a stack of one goes in without the prompt";
    EXPECT_EQ(tradeState().mySalvage[0].amount, 1);
    EXPECT_FALSE(windowIsOpen(kAmountPromptWindow));
    // A power that is recharging or running is refused.
    TradeHooks h;
    h.powerBusy = [](Entity*, int, int) { return true; };
    tradeSetHooks(h);
    TrayObj power{};
    power.type = kTrayItemType_Power;
    power.iset = 0;
    power.ipow = 0;
    drop(power);
    EXPECT_FALSE(dragging);
    EXPECT_EQ(tradeState().myPowerCount, 0);
    EXPECT_EQ(chat(), (std::vector<std::string>{"CannotTradeRechargeOrActivePow"}));
    tradeSetHooks(TradeHooks{});
    drop(power);
    EXPECT_EQ(tradeState().myPowerCount, 1);
    inspiration(1, 0, &spark);
    TrayObj insp{};
    insp.type = kTrayItemType_Inspiration;
    insp.iset = 1;
    insp.ipow = 0;
    drop(insp);
    EXPECT_TRUE(tradeIsInspirationOffered(1, 0));
    // With items offered the hint is gone; a click on a row takes it back.
    frame();
    EXPECT_EQ(printedCount("DragItemsHere"), 0);
}

TEST_F(TradeWindow, TheAcceptButtonAndItsCancelOnlyMoveMyAcceptFlag) {
    // My accept area: 310 by 44 at the window's left, 40 below its top.
    frame(255, 162, {widgettest::leftEvent(255, 162, kMouseClick)});
    EXPECT_EQ(tradeState().myAccepted, 1);
    EXPECT_EQ(printedCount("TradeOffered"), 0) << "drawn from the next frame";
    frame();
    EXPECT_EQ(printedCount("TradeOffered"), 1);
    // Its Cancel sits 50 in.
    frame(150, 162, {widgettest::leftEvent(150, 162, kMouseClick)});
    EXPECT_EQ(tradeState().myAccepted, 0);
    EXPECT_EQ(tradeState().partnerId, 77) << "the trade goes on";
    EXPECT_TRUE(windowIsOpen(kTradeWindow));
}

TEST_F(TradeWindow, TheInspirationTraysCellsFollowTheGridWhileTheTrayIsClosed) {
    inspTrayResetForTests();
    windowSetMode(kInspTrayWindow, kWdwClosed);
    inspiration(1, 1, &spark);
    frame();
    EXPECT_EQ(inspTrayCell(1, 1)->power, &spark);
    // A cell waiting for the server's answer to a use is left as it is.
    inspTrayCell(1, 1)->state = kInspPending;
    inspiration(1, 1, nullptr);
    frame();
    EXPECT_EQ(inspTrayCell(1, 1)->power, &spark);
    inspTrayResetForTests();
}

TEST_F(TradeWindow, AGonePartnerIsToldOnceAndAStoreClosesTheWindowAtOnce) {
    entFromServerId[77] = nullptr;
    frame();
    frame();
    frame();
    EXPECT_EQ(cancels(), (std::vector<uint32_t>{0}));
    EXPECT_EQ(printedCount("StatusDisconnected"), 1);
    EXPECT_EQ(printedCount("NoPartner"), 1);
    EXPECT_TRUE(windowIsOpen(kTradeWindow)) << "it stays until the server ends the trade";
    entFromServerId[77] = partner;
    windowSetMode(27, kWdwGrowing);
    commNewInputPacket();
    frame();
    EXPECT_EQ(windowGetMode(kTradeWindow), kWdwClosed);
    std::vector<uint32_t> sent = cancels();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], 0u);
    EXPECT_EQ(tradeState().partnerId, 77) << "the record waits for the server";
}

}  // namespace
