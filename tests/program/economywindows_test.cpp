// The costume slot, title select, badge and inspiration windows through the program's installs:
// the map server's commands reach them, the player model's badges reach the badge window, and
// the grid's updates and the HUD's hooks reach the inspiration tray.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "core/earray.h"
#include "economy/badgewin.h"
#include "economy/costumeselect.h"
#include "economy/enhwindow.h"
#include "economy/enhconvert.h"
#include "economy/insptray.h"
#include "entity/entcharnet.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "hud/hudhooks.h"
#include "movement/badges.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "social/titles.h"
#include "social/titleselect.h"
#include "support/packetcopy.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"

namespace {

using namespace clienttest;

// Feeds server packets, grid updates and hook calls into the running client and reads the
// resulting state of the economy and title windows. A test first calls enter, which puts a player
// in the game with an inspiration grid of the wanted size, then sends its input through the same
// path the client uses. Window state is global, so the fixture resets the costume and inspiration
// state on both sides of a test, and the titles and badges afterwards, before leaving the game.
class EconomyWindows : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        costumeSelectResetForTests();
        inspTrayResetForTests();
    }
    // In the game with an inspiration grid of that many columns and rows.
    void enter(int columns = 0, int rows = 0) {
        me_ = enterGameWithCharacter(server, columns, rows);
        ASSERT_NE(me_, nullptr);
    }
    void TearDown() override {
        costumeSelectResetForTests();
        inspTrayResetForTests();
        titlesResetForTests();
        titleSelectResetForTests();
        resetBadgesKeepingHooks();
        leave();
        Program::TearDown();
    }
    maptest::MapServer server;
    Entity* me_ = nullptr;
};

TEST_F(EconomyWindows, TheEmoteListAndTheNewTitleCommandReachTheirWindows) {
    enter();
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_COSTUME_CHANGE_EMOTE_LIST);
        pktSendString(p, "EmoteSpin");
        pktSendString(p, "");
        pktSendString(p, "@");
        pktSendString(p, "");
    }));
    // The single named emote is expected at index 1 of two entries, not at the front of the list.
    ASSERT_EQ(costumeSelectState()->emotes.size(), 2u);
    EXPECT_EQ(costumeSelectState()->emotes[1].code, "EmoteSpin");

    // The title definitions are read in before the command arrives, so the window has an origin to
    // work with when it opens.
    ASSERT_TRUE(titlesReadText(titleList(kTitlesHero),
                               "Origin Base\n{\n Titles \"\" \"The\"\n ChooseList \"-\" \"The\"\n Gender undefined male\n"
                               " AttachArticle No No\n}\n",
                               "titles.def"));
    // The two bits after the command are the origin and the veteran permission, in that order: 1
    // and 0 here give originAllowed true and veteranAllowed false.
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_NEW_TITLE);
        pktSendBits(p, 1, 1);
        pktSendBits(p, 1, 0);
    }));
    EXPECT_EQ(windowGetMode(kTitleSelectWindow), kWdwOpen);
    EXPECT_TRUE(titleSelectState()->originAllowed);
    EXPECT_FALSE(titleSelectState()->veteranAllowed);
}

TEST_F(EconomyWindows, ThePlayersBadgesReachTheBadgeWindow) {
    enter();
    BadgeDef a{};
    a.index = 5;
    a.name = "Padrovi";
    a.category = 1;
    BadgeDef** list = nullptr;
    eaPush(&list, &a);
    badgeDefSetBuild(&badgeDefs(), list, kBadgeMax);
    badgeWindowResetForTests();
    badgeSelectCategory(badgeCategoryValue(0, 1));
    EXPECT_TRUE(badgeWindowList().empty());  // only the client's defined bit: not listed
    // The word's position is the badge's index, 5. The owned bit is added to the bits already
    // there, and that alone makes the badge appear in its category.
    badgeState().words[5] |= kBadgeOwned;
    // The pair is the badge index and the time: the recent category then lists badge 5 with
    // timeEarned 77.
    badgeState().recent[0] = {5, 77};
    const auto rows = badgeWindowList();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].word, kBadgeOwned);
    badgeSelectCategory(badgeCategoryValue(0, kBadgeCategoryRecent));
    ASSERT_EQ(badgeWindowList().size(), 1u);
    EXPECT_EQ(badgeWindowList()[0].timeEarned, 77u);
    // The window and the definition set are cleared before the list goes, since all of them lead
    // back to the local badge definition.
    badgeWindowResetForTests();
    badgeDefSetClear(&badgeDefs());
    eaDestroy(&list);
}

TEST_F(EconomyWindows, GridUpdatesAndTheHudReachTheTray) {
    enter(2, 2);
    Character* c = charEntCharacter(me_);
    ASSERT_NE(c, nullptr);
    // The click makes the cell wait for the server; the HUD's hook then has to bring it back to
    // idle without any reply.
    inspUseClick(c, 0, 0);
    ASSERT_NE(hudHooks().clearPendingInspirations, nullptr);
    hudHooks().clearPendingInspirations();
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspIdle);

    inspUseClick(c, 0, 0);
    // The update names cell 0, 0 and ends with a 0 bit, meaning that the cell is now empty. After
    // the second click this shows the clicked cell as used, and the one above it in the same
    // column starts to fall.
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 3, 0);
    pktSendBitsPack(out, 3, 0);
    pktSendBits(out, 1, 0);
    Packet* in = vtrtest::receivedCopy(out);
    character_ReceiveInspiration(in, c);
    pktFree(in);
    pktFree(out);
    EXPECT_EQ(inspTrayCell(0, 0)->state, kInspUsed);
    EXPECT_EQ(inspTrayCell(0, 1)->state, kInspFalling);
}

TEST_F(EconomyWindows, TheConversionResultReachesTheConverter) {
    enter();
    Character* c = charEntCharacter(me_);
    ASSERT_NE(c, nullptr);
    // The reply identifies powers by these numbers. It carries 31 and 47, so the result must be
    // the enhancement in slot 1, whose base power has 47.
    BasePower from{}, to{};
    from.crcFullName = 31;
    to.crcFullName = 47;
    Boost a{}, b{};
    a.ppowBase = &from;
    b.ppowBase = &to;
    c->boosts[0] = &a;
    c->boosts[1] = &b;
    enhConverterReset();
    ASSERT_TRUE(enhConverterTake(c, 0));
    enhConverterPrepare(nullptr);
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_CONVERT_ENHANCEMENT_RESULT);
        pktSendBitsAuto(p, 31);
        pktSendBitsAuto(p, 47);
    }));
    ASSERT_NE(enhConverterState()->result, nullptr);
    EXPECT_EQ(enhConverterState()->result->ppowBase, &to);
    // The converter lets go of the enhancements first, then the character's slots are emptied,
    // because both point to locals of this test.
    enhConverterReset();
    c->boosts[0] = c->boosts[1] = nullptr;
}

TEST_F(EconomyWindows, TheRunningClientDrawsEachWindowThroughItsOwnRoutine) {
    enter(2, 1);
    windowInitAll(true);
    struct Case {
        int id;
        WindowDrawFn draw;
    } cases[] = {{kEnhWindow, &enhancementWindow},        {kInspTrayWindow, &inspirationWindow},
                 {kEnhConverterWindow, &convertEnhancementWindow}, {kBadgeWindow, &badgeWindow},
                 {kTitleSelectWindow, &titleSelectWindow},    {kCostumeSelectWindow, &costumeSelectWindow}};
    for (const Case& c : cases) EXPECT_EQ(windowState(c.id)->drawFunction, c.draw) << c.id;

    // The tray's installed routine draws the player's grid: a back ring and a ring for each of
    // its cells, in the art the interface has (here its white stand-in).
    ASSERT_NE(charEntCharacter(me_), nullptr);
    windowSetMode(kInspTrayWindow, kWdwOpen);
    windowSetDims(kInspTrayWindow, 100, 300, 88, 52);
    // Emptying the sprite list first makes the count below belong to this one draw. The grid is 2
    // by 1, so two cells with two rings each give at least 4 sprites.
    spriteListReset();
    windowState(kInspTrayWindow)->drawFunction();
    EXPECT_GE(spriteListCount(), 4);
    windowSetMode(kInspTrayWindow, kWdwClosed);
}

}  // namespace
