// The inventory windows' ways into a running trade: a click on an enhancement, inspiration or
// salvage cell and their context menus' move rows, with window 19 open or closed, under a
// front-end menu, and the updates (68) they write.
#include "economy/trade.h"

#include "tradefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/enhwindow.h"
#include "economy/insptray.h"
#include "economy/uienhancement.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

using tradetest::chat;

constexpr int kAuctionHouseWindow = 113;

// Each test feeds input through the real cell and menu functions, then reads the result from
// tradeState(), sentTrades(), the dialog queue or the chat. SetUp leaves a trade begun with 77 and
// a fresh packet, so a test only has to set the windows it needs. An offer and its update are
// separate results: the first is the state here, the second is what was written.
class InventoryTrade : public tradetest::TradeFixture {
protected:
    // Copied after the base SetUp and before boostFreeDisplay is replaced, so TearDown puts back
    // exactly what the base fixture left.
    CharServices savedChars{};
    void SetUp() override {
        TradeFixture::SetUp();
        CharServices chars = charServices();
        savedChars = chars;
        chars.boostFreeDisplay = &uiEnhancementFreeBoostDisplay;  // as the economy's install does
        charSetServices(chars);
        tradeBegin(77);
        // Drops what beginning the trade may have written, so that sentTrades() counts from the
        // test's own actions.
        commNewInputPacket();
    }
    void TearDown() override {
        inspTrayResetForTests();
        TradeFixture::TearDown();
        // Put back last: the base teardown still runs with the services the test used.
        charSetServices(savedChars);
    }
    // The trade and the auction house opened or closed; the windows' own state sent is dropped.
    static void windows(bool trade, bool auction = false, bool baseStorage = false) {
        // A window left out of the call is closed, so one case cannot inherit an open window from
        // the case before.
        windowSetMode(kTradeWindow, trade ? kWdwOpen : kWdwClosed);
        windowSetMode(kAuctionHouseWindow, auction ? kWdwOpen : kWdwClosed);
        windowSetMode(kBaseStorageWindow, baseStorage ? kWdwOpen : kWdwClosed);
        commNewInputPacket();
    }
    // Only supplies the event for this frame. A cell reacts when it is drawn under that point, so
    // the matching draw call has to follow.
    static void click(int x, int y, bool right = false) {
        widgettest::mouseFrame(x, y, {right ? widgettest::rightEvent(x, y, kMouseClick)
                                            : widgettest::leftEvent(x, y, kMouseClick)});
    }
    // The state of the open menu's row with that text (its own or its callback's); -1 when none.
    static int rowState(const std::string& text) {
        ContextMenu* m = contextMenu_openMenu();
        // -1 stands for a missing menu as well as a missing row, which keeps both apart from
        // CM_HIDDEN, where the row exists but is not shown.
        if (!m) return -1;
        for (ContextMenuElement* e : m->elements) {
            const std::string shown = e->textCallback ? e->textCallback(e->textData) : e->text;
            // A row without a visibility callback counts as available. The callback is asked now,
            // not when the menu was opened, so the window state at this moment decides.
            if (shown == text) return e->visible ? e->visible(e->visibleData) : CM_AVAILABLE;
        }
        return -1;
    }
    // Runs the row's code directly and does not look at its visibility; a test that cares checks
    // rowState() first. The menu stays open afterwards, so two rows can be chosen from one
    // opening.
    static void choose(const std::string& text) {
        ContextMenu* m = contextMenu_openMenu();
        // A fatal assertion leaves only this helper; the calling test goes on and fails in its own
        // checks.
        ASSERT_NE(m, nullptr);
        for (ContextMenuElement* e : m->elements) {
            const std::string shown = e->textCallback ? e->textCallback(e->textData) : e->text;
            // Returning here ends the walk at the first match and skips the failure below. A row
            // with the right text but no code is passed over.
            if (shown == text && e->code) return e->code(e->codeData);
        }
        ADD_FAILURE() << "no row " << text;
    }
    // The offered salvage as (slot, amount) pairs.
    static std::vector<std::pair<int, int>> offeredSalvage() {
        std::vector<std::pair<int, int>> out;
        for (int i = 0; i < tradeState().mySalvageCount; ++i)
            out.push_back({tradeState().mySalvage[i].first, tradeState().mySalvage[i].amount});
        return out;
    }
};

TEST_F(InventoryTrade, AnEnhancementClickedWhileTheTradeIsOpenIsOfferedWithItsChecks) {
    struct Case {
        const char* what;
        bool trade, auction, frontEnd, tradeable;
        int combines;
        int offered;  // slot, -1 none
        bool asked;
        std::vector<std::string> chat;
    } cases[] = {
        {"trade closed", false, false, false, true, 0, -1, false, {}},
        {"trade open", true, false, false, true, 0, 2, false, {}},
        {"trade before the auction house", true, true, false, true, 0, 2, false, {}},
        {"under a front-end menu", true, false, true, true, 0, -1, false, {}},
        {"combined: asked first", true, false, false, true, 2, -1, true, {}},
        {"not tradeable", true, false, false, false, 0, -1, false, {"CannotTradeEnhancement"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        menu(k.frontEnd ? MENU_COMBINE_SPEC : MENU_GAME);
        // A new trade per case: slot 2 offered by an earlier case would otherwise still be counted
        // where myEnhancementCount must be 0.
        tradeBegin(77);
        // Also starts a new packet, so the single update expected below can only come from the
        // click.
        windows(k.trade, k.auction);
        lens.bBoostTradeable = k.tradeable;
        chat().clear();
        enhancement(2, k.combines);
        click(200, 200);
        // Drawn at the very point of the click, which makes this call the one that handles it.
        enhDrawSlot(&c, c.boosts[2], 200, 200, 10, 1, 0xFFFFFFFFu, 2);
        const std::vector<tradetest::SentTrade> sent = sentTrades();
        // With trade and auction house both open, the click on slot 2 must write one update
        // listing {2}; a second message would mean the click was used twice.
        if (k.offered >= 0) {
            ASSERT_EQ(sent.size(), 1u) << "one update, and no auction listing after it";
            EXPECT_EQ(sent[0].enhancements, (std::vector<uint32_t>{uint32_t(k.offered)}));
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(tradeState().myEnhancementCount, 0);
        }
        // For the enhancement combined twice the question is queued while nothing is sent or
        // offered yet.
        EXPECT_EQ(dialogQueueList().size(), k.asked ? 1u : 0u);
        EXPECT_EQ(chat(), k.chat);
        // Removes the unanswered question, or the next case would find one dialog too many.
        dialogClearQueue(0);
    }
    menu(MENU_GAME);
}

TEST_F(InventoryTrade, TheEnhancementMenuMovesToTheTradeOnlyWhileItIsOpenInTheGame) {
    enhancement(4);
    struct Case {
        const char* what;
        bool trade, frontEnd;
        int state;
    } cases[] = {
        {"trade open", true, false, CM_AVAILABLE},
        {"trade closed", false, false, CM_HIDDEN},
        {"the management screen's menu", true, true, CM_HIDDEN},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        menu(k.frontEnd ? MENU_COMBINE_SPEC : MENU_GAME);
        windows(k.trade);
        enhOpenContextMenu(4, 200, 200);
        // CM_HIDDEN rather than -1 shows that the move row is built in each of these cases and
        // that its visibility callback does the hiding.
        EXPECT_EQ(rowState("CMMoveToTrade"), k.state);
        EXPECT_EQ(rowState("CMSellFor"), CM_HIDDEN) << "no store window";
        // Closes this case's menu so that the next rowState() cannot read its rows.
        contextMenuResetForTests();
    }
    menu(MENU_GAME);
    windows(true);
    enhOpenContextMenu(4, 200, 200);
    choose("CMMoveToTrade");
    const std::vector<tradetest::SentTrade> sent = sentTrades();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].enhancements, (std::vector<uint32_t>{4}));
}

TEST_F(InventoryTrade, TheInspirationMenuMovesToTheTradeWhileItIsOpen) {
    inspiration(1, 0, &spark);
    inspTrayStep(&c, 0);
    // Cell (1, 0): 36 wide from x 100, 32 high up to y 200.
    for (const bool trade : {false, true}) {
        SCOPED_TRACE(trade ? "trade open" : "trade closed");
        windows(trade);
        // The middle of the cell: 100 + 36 / 2 = 118 across and 200 - 32 / 2 = 184 down.
        click(118, 184, true);
        inspDrawCell(me, &c, 1, 0, 100, 200, 10, 1, true);
        EXPECT_EQ(rowState("CMMoveToTrade"), trade ? CM_AVAILABLE : CM_HIDDEN);
        // Chosen only in the second pass, after windows(true) has begun a new packet, hence the
        // one update expected at the end.
        if (trade) choose("CMMoveToTrade");
        contextMenuResetForTests();
    }
    EXPECT_TRUE(tradeIsInspirationOffered(1, 0));
    const std::vector<tradetest::SentTrade> sent = sentTrades();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].inspirations, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 0}}));
}

TEST_F(InventoryTrade, ASalvageCellClickedPutsOneUnitOnTheTrade) {
    // The crate takes slot 0, so the gear sits in slot 1 and an offer that wrongly used the
    // default index would show.
    hold(0, &crate, 1);
    hold(1, &gear, 3);
    windows(false);
    salvageCellClicked(item(&gear));
    EXPECT_EQ(tradeState().mySalvageCount, 0) << "no trade open";
    windows(true);
    salvageCellClicked(item(&gear));
    // The second click raises the existing entry to 2 units instead of adding another entry for
    // slot 1.
    salvageCellClicked(item(&gear));
    // A cell of personal storage names no slot of the salvage inventory.
    genericinv_SetItem(0, genericinv_ListOf(&c, kInventoryType_StoredSalvage), &c, kInventoryType_StoredSalvage, &gear,
                       4, "test");
    salvageCellClicked(item(&gear, kInventoryType_StoredSalvage));
    EXPECT_EQ(offeredSalvage(), (std::vector<std::pair<int, int>>{{1, 2}}));
    const std::vector<tradetest::SentTrade> sent = sentTrades();
    // Two, not four: neither the click with the trade closed nor the one on stored salvage wrote
    // anything. The second update carries the new total of 2, not the one unit just added.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].salvage, (std::vector<std::vector<uint32_t>>{{1, 0, 2}}));
}

TEST_F(InventoryTrade, TheSalvageMoveRowsOfferAndTakeBackWithoutAStorageBin) {
    hold(0, &gear, 5);
    // The host window decides the direction of the rows: from the salvage window they offer, from
    // the trade window they take back. A null label is not checked, while an empty one must really
    // be empty.
    struct Case {
        const char* what;
        int host;
        bool trade, base;
        int state;
        const char* one;
        const char* stack;
    } cases[] = {
        {"salvage window, trade open", kSalvageWindow, true, false, CM_AVAILABLE, "CMSalvageMoveOneToTrade",
         "CMSalvageMoveStackToTrade"},
        {"salvage window, nothing open", kSalvageWindow, false, false, CM_HIDDEN, "", ""},
        {"salvage window, trade and storage open", kSalvageWindow, true, true, CM_HIDDEN, nullptr, nullptr},
        {"the trade window's own", kTradeWindow, true, false, CM_AVAILABLE, "CMSalvageMoveOneToInventory",
         "CMSalvageMoveStackToInventory"},
        {"storage open without a bin", kSalvageWindow, false, true, CM_HIDDEN, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        windows(k.trade, false, k.base);
        salvageContextMenuOpen(item(&gear), 10, 10, k.host);
        ContextMenu* m = contextMenu_openMenu();
        ASSERT_NE(m, nullptr);
        // The two move rows are the last code rows before the give entries.
        std::vector<ContextMenuElement*> moves;
        for (ContextMenuElement* e : m->elements)
            if (e->textCallback && e->code) moves.push_back(e);
        // Later checks index moves[0] as the single unit and moves[1] as the stack, so another row
        // with both a text callback and code would have to be filtered out above.
        ASSERT_EQ(moves.size(), 2u);
        EXPECT_EQ(moves[0]->visible(moves[0]->visibleData), k.state);
        EXPECT_EQ(moves[1]->visible(moves[1]->visibleData), k.state);
        if (k.one) {
            EXPECT_STREQ(moves[0]->textCallback(nullptr), k.one);
        }
        if (k.stack) {
            EXPECT_STREQ(moves[1]->textCallback(nullptr), k.stack);
        }
        contextMenuResetForTests();
    }
    windows(true);
    salvageContextMenuOpen(item(&gear), 10, 10, kSalvageWindow);
    choose("CMSalvageMoveOneToTrade");
    EXPECT_EQ(offeredSalvage(), (std::vector<std::pair<int, int>>{{0, 1}}));
    choose("CMSalvageMoveStackToTrade");
    // The stack row sets the amount to the 5 held; it does not add 5 to the unit already offered,
    // which would give 6.
    EXPECT_EQ(offeredSalvage(), (std::vector<std::pair<int, int>>{{0, 5}})) << "the stack: all that is held";
    contextMenuResetForTests();
    // The same item opened from the trade window now gets the rows that take back: one unit leaves
    // 4, and the stack row then removes the entry.
    salvageContextMenuOpen(item(&gear), 10, 10, kTradeWindow);
    choose("CMSalvageMoveOneToInventory");
    EXPECT_EQ(offeredSalvage(), (std::vector<std::pair<int, int>>{{0, 4}}));
    choose("CMSalvageMoveStackToInventory");
    EXPECT_TRUE(offeredSalvage().empty());
    const std::vector<tradetest::SentTrade> sent = sentTrades();
    // One update for each of the four choices. Each describes the whole offer as it then stands,
    // so the last one is empty.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1].salvage, (std::vector<std::vector<uint32_t>>{{0, 0, 5}}));
    EXPECT_TRUE(sent[3].salvage.empty());
}

}  // namespace
