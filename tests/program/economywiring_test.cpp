// The info window through the program's installs: the info commands ask the map server for the
// player's or the target's pages (command 69), the server's reply 92 fills the window to its last
// bit, and the menus and chat links open their subjects in it; start-up loads the store data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/character.h"
#include "character/powerdefs.h"
#include "character/itemdict.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "economy/auctioncat.h"
#include "economy/auctionhouse.h"
#include "economy/econhooks.h"
#include "frontend/quit.h"
#include "hud/eventqueue.h"
#include "hud/traywindow.h"
#include "protocol/playercmds.h"
#include "economy/infowin.h"
#include "economy/storedata.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/tray.h"
#include "hud/contextmenus.h"
#include "hud/hudhooks.h"
#include "hud/targeting.h"
#include "program.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "protocol/socialcmds.h"
#include "social/friendwindow.h"
#include "social/socialhooks.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "app/mainloop.h"
#include "ui/uimenu.h"
#include "ui/uiart.h"
#include "widgets/uitooltip.h"

namespace {

// The head of a reply about the player: no badges owned, no alignment values; its pages follow.
void sendBlankInfoHead(Packet* p) {
    pktSendBitsPack(p, 1, SERVER_SEND_PLAYER_INFO);
    pktSendBits(p, 1, 1);
    pktSendBits(p, 1, 1);
    for (int i = 0; i < kInfoBadgeWords; ++i) pktSendBits(p, 32, 0);
    pktSendBits(p, 1, 0);
    for (int i = 0; i < kInfoAlignmentValues; ++i) pktSendBitsAuto(p, 0);
}

using namespace clienttest;

class EconomyWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        me_ = enterGame(server);  // Veraviri, of database id 4711
        ASSERT_NE(me_, nullptr);
        critter_ = entCreate();
        ASSERT_NE(critter_, nullptr);
        entTypes[critter_->slot].kind = kEntKindCritter;
        critter_->serverId = 41;
        critter_->uniqueId = 9;
        entCopyField(critter_->name, kEntNameSize, "Quillan Drone");
        info_Clear();
    }
    void TearDown() override {
        targetResetForTests();
        info_Clear();
        leave();
        Program::TearDown();
    }
    // The entity id and tab of the single request for information the map server received
    // since the last call.
    std::pair<uint32_t, uint32_t> request() {
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        for (const maptest::ClientCommand& c : commandsSince(server, seen_))
            if (c.id == CLIENTINP_REQUEST_PLAYER_INFO && c.values.size() == 2) asked.emplace_back(c.values[0], c.values[1]);
        return asked.size() == 1 ? asked[0] : std::pair<uint32_t, uint32_t>{~0u, ~0u};
    }

    // Game frames, a second of game time each, until the info window stands open (forty at most).
    static void serveUntilTheInfoWindowOpens() {
        const float step = TIMESTEP;
        for (int i = 0; i < 40 && windowGetMode(kInfoWindow) != kWdwOpen; ++i) {
            maptest::TestClock::advanceMs(kFrameMs);
            TIMESTEP = 1;
            serve_menus();
        }
        TIMESTEP = step;
    }

    maptest::MapServer server;
    static constexpr uint32_t kMe = kOwnServerId;
    Entity* me_ = nullptr;
    Entity* critter_ = nullptr;
    size_t seen_ = 0;
};

TEST_F(EconomyWiring, TheInfoCommandsAskForTheTabOfPlayersAndTabZeroOfCritters) {
    struct Case {
        const char* line;
        Entity* target;
        uint32_t entity, tab;
    } cases[] = {
        {"info_tab 3", nullptr, kMe, 2},  // no target: the player
        {"info_tab 3", critter_, 41, 0},  // critters always tab 0
        {"info_self_tab 2", critter_, kMe, 1},
        {"info", critter_, 41, 0},
        {"info_self", critter_, kMe, 0},
    };
    for (const Case& c : cases) {
        targetResetForTests();
        if (c.target) targetSetEntity(c.target);
        cmdParse(c.line, 0, 0);
        EXPECT_EQ(request(), std::make_pair(c.entity, c.tab)) << c.line;
        EXPECT_EQ(infoState().name, c.entity == kMe ? "Veraviri" : "Quillan Drone") << c.line;
        EXPECT_TRUE(infoState().framedPortrait);
    }
}

// Golden bits of a player's reply: the badge words, the skipped word, 28 alignment values and two
// pages, read to the last bit by the protocol and the window together.
TEST_F(EconomyWiring, APlayersReplyFillsBadgesAlignmentAndPages) {
    cmdParse("info_self", 0, 0);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_PLAYER_INFO);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 1);
        for (int i = 0; i < kInfoBadgeWords; ++i) pktSendBits(p, 32, i == 262 ? 0x80000001u : uint32_t(i));
        pktSendBits(p, 1, 1);
        pktSendBits(p, 32, 0xDEADBEEF);  // skipped
        for (int i = 0; i < kInfoAlignmentValues; ++i) pktSendBitsAuto(p, uint32_t(i * 3));
        pktSendBits(p, 16, 2);
        pktSendBits(p, 1, 0);
        pktSendString(p, "Badges");
        pktSendString(p, "badge");
        pktSendBits(p, 1, 1);
        pktSendString(p, "Stats");
        pktSendString(p, "line one\n\tindented");
    }));
    EXPECT_EQ(infoState().badges[1], 1u);
    EXPECT_EQ(infoState().badges[262], 0x80000001u) << "badge 8415 owned";
    EXPECT_EQ(infoAlignmentStats()[27], 81);
    ASSERT_EQ(infoState().pages.size(), 2u);
    EXPECT_EQ(infoState().selectedPage, 1);
    EXPECT_EQ(infoPageKind(infoState().pages[0].text.c_str()), 1);
    EXPECT_EQ(infoState().pages[1].text, "line one\n<br>\t&nbsp;&nbsp;&nbsp;&nbsp;indented");

    // A page count the packet cannot hold: the pages it holds arrive and reading stops at its end.
    EXPECT_FALSE(receive([](Packet* p) {
        sendBlankInfoHead(p);
        pktSendBits(p, 16, 65535);
        pktSendBits(p, 1, 1);
        pktSendString(p, "Veraviri");
        pktSendString(p, "one page");
    }));
    EXPECT_EQ(infoState().pages.back().name, "Veraviri");
    EXPECT_LE(infoState().pages.size(), size_t(kInfoMaxPages));

    // A reply without the skipped word, cut in the middle of the badge words: the window reports
    // what it read and the protocol stops there.
    EXPECT_FALSE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_PLAYER_INFO);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 1);
        for (int i = 0; i < 10; ++i) pktSendBits(p, 32, 7);
    }));
}

// The alignment page the map server sends for the player draws the side the player stands
// on, with its tool tip, in the game menu's window pass.
TEST_F(EconomyWiring, TheAlignmentPageDrawsThePlayersStanding) {
    ASSERT_NE(me_->pchar, nullptr);
    uiArtSetLookup(&flatWhiteArt);
    serve_menus();  // the game menu's first pass sets its windows up
    cmdParse("info_self", 0, 0);
    ASSERT_TRUE(receive([](Packet* p) {
        sendBlankInfoHead(p);
        pktSendBits(p, 16, 1);
        pktSendBits(p, 1, 1);
        pktSendString(p, "Alignment");
        pktSendString(p, "alignment");
    }));
    const int before = toolTipCount();
    serveUntilTheInfoWindowOpens();
    ASSERT_EQ(windowGetMode(kInfoWindow), kWdwOpen);
    serve_menus();
    EXPECT_EQ(toolTipCount(), before + 1) << "the standing block's tool tip";
    windowSetMode(kInfoWindow, kWdwClosed);
    friendWindowReset();  // the window pass drew the friends window's tabs
    uiArtSetLookup(nullptr);
}

// A page the server sends again replaces the old one by name: its tab leaves the strip, the new
// tab comes last, and the drawn strip keeps showing the page the player was reading.
TEST_F(EconomyWiring, APageSentAgainReplacesItsTabAndTheStripKeepsThePageShown) {
    struct Page {
        int select;
        const char* name;
        const char* text;
    };
    const auto reply = [this](std::vector<Page> pages) {
        return receive([&pages](Packet* p) {
            sendBlankInfoHead(p);
            pktSendBits(p, 16, uint32_t(pages.size()));
            for (const Page& page : pages) {
                pktSendBits(p, 1, uint32_t(page.select));
                pktSendString(p, page.name);
                pktSendString(p, page.text);
            }
        });
    };
    const auto names = [] {
        std::vector<std::string> out;
        for (const InfoPage& page : infoState().pages) out.push_back(page.name);
        return out;
    };
    const auto shown = [] {
        const int i = infoState().selectedPage;
        return i >= 0 && size_t(i) < infoState().pages.size() ? infoState().pages[size_t(i)].name : std::string("-");
    };
    uiArtSetLookup(&flatWhiteArt);
    serve_menus();
    cmdParse("info_self", 0, 0);
    ASSERT_TRUE(reply({{0, "Veraviri_Notes", "first"}, {1, "Veraviri_Stats", "numbers"}, {0, "Veraviri_Deeds", "deeds"}}));
    serveUntilTheInfoWindowOpens();
    ASSERT_EQ(windowGetMode(kInfoWindow), kWdwOpen);
    serve_menus();
    EXPECT_EQ(shown(), "Veraviri_Stats");

    struct Case {
        Page again;
        std::vector<std::string> order;
        std::string shown;  // after a frame of the strip
    } cases[] = {
        // The page before the one shown: the shown one stays, though the strip's places move.
        {{0, "Veraviri_Notes", "second"}, {"Veraviri_Stats", "Veraviri_Deeds", "Veraviri_Notes"}, "Veraviri_Stats"},
        // Sent selected: it is shown from its new place at the end.
        {{1, "Veraviri_Deeds", "more deeds"}, {"Veraviri_Stats", "Veraviri_Notes", "Veraviri_Deeds"}, "Veraviri_Deeds"},
        // The shown page itself, unselected: its tab was the last, so the one before it is shown.
        {{0, "Veraviri_Deeds", "fewer"}, {"Veraviri_Stats", "Veraviri_Notes", "Veraviri_Deeds"}, "Veraviri_Notes"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(reply({c.again})) << c.again.name;
        serve_menus();
        EXPECT_EQ(names(), c.order) << c.again.name;
        EXPECT_EQ(shown(), c.shown) << c.again.name;
    }
    EXPECT_EQ(infoState().pages.back().text, "fewer");
    windowSetMode(kInfoWindow, kWdwClosed);
    friendWindowReset();
    uiArtSetLookup(nullptr);
}

TEST_F(EconomyWiring, ACrittersDropsAndAnEmptyAnswerReachTheWindow) {
    Salvage known{};
    known.id = 3;
    known.pchName = known.pchDisplayName = "Veraviri_Shard";
    ItemDefHeader*** byId = &g_SalvageDefs.index.ppById;
    for (int i = 0; i < 3; ++i) eaPush(byId, nullptr);
    eaPush(byId, reinterpret_cast<ItemDefHeader*>(&known));
    cmdParse("info", 0, 0);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_PLAYER_INFO);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 0);
        pktSendBitsPack(p, 5, 2);
        pktSendBitsPack(p, 9, 3);
        pktSendBitsPack(p, 9, 400);  // names no salvage: reported and skipped
        pktSendBits(p, 16, 1);
        pktSendBits(p, 1, 1);
        pktSendString(p, "Drops");
        pktSendString(p, "salvage_drops");
    }));
    ASSERT_EQ(infoState().drops.size(), 1u);
    EXPECT_EQ(infoState().drops[0], &known);
    EXPECT_EQ(infoState().useless.size(), 1u);
    EXPECT_EQ(infoPageKind(infoState().pages.at(0).text.c_str()), 3);

    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_SEND_PLAYER_INFO);
        pktSendBits(p, 1, 0);
    }));
    EXPECT_EQ(infoState().description, "InfoDataUnavailable");
    eaDestroy(byId);
}

TEST_F(EconomyWiring, MenusTheDockAndChatLinksOpenTheirSubjects) {
    ASSERT_NE(entMenuHooks().infoOpen, nullptr);
    entMenuHooks().infoOpen(critter_);
    EXPECT_EQ(infoState().entity, critter_);
    EXPECT_EQ(infoState().entityRef, 9u);

    ASSERT_NE(uiEconomyHooks().infoShowSelf, nullptr);
    uiEconomyHooks().infoShowSelf();
    EXPECT_EQ(infoState().entityRef, 4711u | 0x80000000u);

    BasePower power{};
    power.pchName = power.pchDisplayName = "Veraviri_Lance";
    power.pchDisplayHelp = "Veraviri_Lance_Help";
    ASSERT_NE(socialInfoHooks().showPower, nullptr);
    socialInfoHooks().showPower(&power);
    EXPECT_EQ(infoState().name, "Veraviri_Lance");
    ASSERT_EQ(infoState().pages.size(), 2u);
    EXPECT_EQ(infoState().pages[0].name, "PowerDescription");
    EXPECT_EQ(windowGetMode(kInfoWindow), 1) << "opened growing";

    Salvage shard{};
    shard.pchName = shard.pchDisplayName = "Veraviri_Shard";
    shard.flags = kSalvageFlag_NoTrade;
    socialInfoHooks().showSalvage(&shard);
    EXPECT_EQ(infoState().second, "SalvageIsNoTrade");

    // A tray power the character does not hold shows nothing.
    info_Clear();
    TrayObj obj{};
    obj.type = kTrayItemType_Power;
    obj.iset = 4;
    obj.ipow = 0;
    ASSERT_NE(hudHooks().infoOpen, nullptr);
    hudHooks().infoOpen(&obj);
    EXPECT_TRUE(infoState().name.empty());
}

// Start-up's "Loading items.. " step loads the store data (none in the test's data folders).
TEST_F(EconomyWiring, TheStartUpStepLoadsTheStores) {
    storeClearAll();
    ASSERT_FALSE(store_IsLoaded());
    svcEconomy().loadStores();
    EXPECT_TRUE(store_IsLoaded());
    EXPECT_EQ(store_FindByName("Arvi_Market"), nullptr);
    storeClearAll();
}

// "Creating Auction Data..." builds the catalogue through its builder, and the map server's item
// status (163) reaches it through the game commands.
TEST_F(EconomyWiring, TheAuctionCatalogueIsBuiltAtStartUpAndFollowsTheServer) {
    AuctionHooks h = auctionHooks();
    const AuctionHooks saved = h;
    h.buildCatalog = [](std::vector<AuctionCatalogItem>* out) {
        AuctionCatalogItem item;
        item.kind = kAuctionKindSalvage;
        item.displayName = "Veraviri Shard";
        item.id = "11 Veraviri_Shard 0";
        out->push_back(item);
    };
    auctionSetHooks(h);
    svcEconomy().auctionInitCatalog();
    ASSERT_EQ(auctionCatalog().size(), 1u);
    EXPECT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_AUCTION_ITEMSTATUS);
        pktSendString(p, "11 veraviri_shard 0");
        pktSendBitsAuto(p, 12);
        pktSendBitsAuto(p, 3);
    }));
    EXPECT_EQ(auctionCatalog()[0].forSale, 12);
    EXPECT_EQ(auctionCatalog()[0].bidding, 3);
    auctionCatalogClear();
    auctionSetHooks(saved);
}

// The auction house through the installs: "ah" inside a queued event only says so, otherwise
// it toggles window 113; the server's command 126 opens and closes it; the way back to the
// login screen empties its fields; a tray drag reaches its drop through the HUD.
TEST_F(EconomyWiring, TheAuctionHouseOpensFromItsCommandsAndTakesTheTrayDrag) {
    static std::vector<std::string> lines;
    lines.clear();
    ChatServices chat = svcChat();
    const ChatServices savedChat = chat;
    chat.systemMessage = [](const char* text, int type) { lines.push_back(std::to_string(type) + " " + text); };
    svcSetChat(chat);
    windowSetMode(kAuctionWindow, kWdwClosed);
    eventQueue().queued = true;
    cmdParse("ah", 0, 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"15 RemoteAuctionUnavailable"}));
    EXPECT_EQ(windowGetMode(kAuctionWindow), kWdwClosed);
    eventQueue().queued = false;
    cmdParse("auctionhouse", 0, 0);
    EXPECT_NE(windowGetMode(kAuctionWindow), kWdwClosed);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_AUCTION_OPEN);
        pktSendBits(p, 1, 0);
    }));
    EXPECT_TRUE(windowGetMode(kAuctionWindow) == kWdwShrinking || windowGetMode(kAuctionWindow) == kWdwClosed);

    auctionSearch().text = "Veraviri";
    ASSERT_NE(quitResetHooks().auctionFieldsClear, nullptr);
    quitResetHooks().auctionFieldsClear();
    EXPECT_EQ(auctionSearch().text, "");

    EXPECT_EQ(economyHooks().trayDragged(), nullptr);
    trayDrag().dragging = true;
    trayDrag().obj.type = kTrayItemType_Inspiration;
    ASSERT_NE(economyHooks().trayDragged(), nullptr);
    EXPECT_EQ(economyHooks().trayDragged()->type, kTrayItemType_Inspiration);
    economyHooks().trayDragEnd();
    EXPECT_FALSE(trayDrag().dragging);
    svcSetChat(savedChat);
    windowSetMode(kAuctionWindow, kWdwClosed);
}

}  // namespace

