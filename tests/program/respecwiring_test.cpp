// The respecification through the program's installs: the menu's handler, the server's open
// (125, refused below level index 2 with 96 and "TooLowForRespec"), its level-up open (84, for
// the player's level only), the answer (128) consumed and ignored while nothing is pending, the
// map link's reset clearing the record without a cancel, and the menu leaving when the link is
// lost.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "character/character.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/respec.h"
#include "movement/badges.h"
#include "program.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

using namespace clienttest;

// Plays the map server against the client's respecification code: a test writes a command into a
// packet, receive passes it through the installed handlers, and the outcome is read in the
// requested menu, the dialog queue and the first command waiting to be sent. The pending and
// levelUp flags carry the state from one command to the next. These places outlive a single test,
// so set-up and tear-down both clear them. The last test sends a table of command sequences the
// same way and can also write them to files.
class RespecWiring : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        // Entities of earlier tests go before the game is entered, so me is one that this test
        // made.
        entResetForTests();
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        respecResetForTests();
        dialogClearQueue(0);
        // Starts a new outgoing packet, so firstSent does not report what entering the game wrote.
        commNewInputPacket();
        start_menu(MENU_GAME);  // no request of an earlier test stays
    }
    void TearDown() override {
        respecResetForTests();
        dialogClearQueue(0);
        leave();
        // Comes after leave, so that nothing written up to then is carried into the next test.
        commNewInputPacket();
        Program::TearDown();
    }
    static bool open() {
        return receive([](Packet* p) { pktSendBitsPack(p, 1, SERVER_RESPEC_OPEN); });
    }
    // The payload is one bit, sent here as 1, and then the level. The handler has to read both,
    // even when it refuses the level.
    static bool levelUpOpen(int level) {
        return receive([=](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_LEVEL_UP_RESPEC);
            pktSendBits(p, 1, 1);
            pktSendBitsPack(p, 4, uint32_t(level));
        });
    }
    static bool answer(bool success) {
        return receive([=](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_VALIDATE_RESPEC);
            pktSendBits(p, 1, success ? 1 : 0);
        });
    }
    // Gives the id of the first command waiting to be sent, or -1 if there is none. It reads a
    // copy, so the outgoing packet keeps its contents and can be asked again. Commands after the
    // first are not seen.
    static int firstSent() {
        Packet* p = vtrtest::receivedCopy(commInputPacket());
        const int id = pktEnd(p) ? -1 : int(pktGetBitsPack(p, 1));
        pktFree(p);
        return id;
    }
    maptest::MapServer server;
    Entity* me = nullptr;
};

TEST_F(RespecWiring, TheScreenIsTheMenusHandler) { EXPECT_EQ(menuHandler(MENU_RESPEC), &respecMenu); }

TEST_F(RespecWiring, TheServersOpenChecksTheLevelThroughTheInstalledService) {
    struct Case {
        int level;
        // The limit lies between 1 and 2. Level 0 is the lowest index, and 30 shows that nothing
        // stops higher levels.
        bool entered;
    } cases[] = {{0, false}, {1, false}, {2, true}, {30, true}};
    for (const Case& k : cases) {
        start_menu(MENU_GAME);
        dialogClearQueue(0);
        commNewInputPacket();
        // Both flags are set beforehand, so finding them false shows that the open clears them on
        // refusal as well as on entry.
        respecFlags().levelUp = true;
        respecFlags().pending = true;
        me->pchar->level = k.level;
        ASSERT_TRUE(open()) << k.level;
        EXPECT_EQ(menuRequested(), k.entered ? MENU_RESPEC : MENU_GAME) << k.level;
        EXPECT_EQ(dialogInQueue(localizedPrintf("TooLowForRespec"), nullptr), !k.entered) << k.level;
        // Entering sends nothing yet, hence -1. A refusal answers the server with a cancel.
        EXPECT_EQ(firstSent(), k.entered ? -1 : int(CLIENTINP_RESPEC_CANCEL)) << k.level;
        EXPECT_FALSE(respecFlags().levelUp) << k.level;
        EXPECT_FALSE(respecFlags().pending) << k.level;
    }
}

TEST_F(RespecWiring, TheLevelUpOpenIsForThePlayersLevelOnly) {
    me->pchar->level = 7;
    // Level 6 is offered to a character at 7: a dialog appears, and the flag and the menu stay as
    // they were.
    ASSERT_TRUE(levelUpOpen(6));
    EXPECT_TRUE(dialogInQueue(localizedPrintf("BadLocalCharacter"), nullptr));
    EXPECT_FALSE(respecFlags().levelUp);
    EXPECT_EQ(menuRequested(), MENU_GAME);
    // Set by hand, to show that an accepted level-up open drops an answer still awaited.
    respecFlags().pending = true;
    ASSERT_TRUE(levelUpOpen(7));
    EXPECT_TRUE(respecFlags().levelUp);
    EXPECT_FALSE(respecFlags().pending);
    EXPECT_EQ(menuRequested(), MENU_RESPEC);
}

TEST_F(RespecWiring, TheAnswerIsReadToItsBitAndIgnoredWhileIdle) {
    ASSERT_TRUE(answer(true)) << "the bit is consumed";
    EXPECT_EQ(firstSent(), -1);
    EXPECT_EQ(menuRequested(), MENU_GAME);
    respecFlags().pending = true;
    // Starts from the respec menu, so that the return to the game menu below is a real change.
    start_menu(MENU_RESPEC);
    ASSERT_TRUE(answer(false));
    EXPECT_FALSE(respecFlags().pending);
    EXPECT_EQ(firstSent(), int(CLIENTINP_RESPEC_CANCEL));
    EXPECT_TRUE(dialogInQueue(localizedPrintf("RespecFailed"), nullptr));
    EXPECT_EQ(menuRequested(), MENU_GAME);
}

TEST_F(RespecWiring, ThePatronIsTheFirstOwnedPatronBadge) {
    BadgeDef deep{}, iron{};
    deep.index = 5;
    deep.name = "DeepCurrentPatron";
    iron.index = 6;
    iron.name = "TheGoringPatron";
    BadgeDef** list = nullptr;
    eaPush(&list, &deep);
    eaPush(&list, &iron);
    // The set is built from pointers to the two local definitions, so it has to be cleared before
    // they go out of scope.
    badgeDefSetBuild(&badgeDefs(), list, kBadgeMax);
    EXPECT_EQ(respecFindPatron(), -1) << "defined, none owned";
    // Ownership is kept in the word at the badge's own index, so word 6 belongs to the badge
    // defined with index 6.
    badgeState().words[6] |= kBadgeOwned;
    EXPECT_EQ(respecFindPatron(), 3);
    badgeState().words[5] |= kBadgeOwned;
    // With both owned the result falls from 3 to 2: the lower place wins, whichever badge was
    // gained first.
    EXPECT_EQ(respecFindPatron(), 2);
    badgeDefSetClear(&badgeDefs());
    resetBadgesKeepingHooks();
    eaDestroy(&list);
}

TEST_F(RespecWiring, TheMapLinksResetClearsTheRecordWithoutACancel) {
    me->pchar->level = 5;
    respecInit();
    // Makes sure there is a record to clear, as the null check after the reset would otherwise
    // prove nothing.
    ASSERT_NE(respec().workingCharacter, nullptr);
    respecFlags().pending = true;
    commMapServices().respecClear();
    EXPECT_EQ(respec().workingCharacter, nullptr);
    EXPECT_FALSE(respec().initialised);
    EXPECT_FALSE(respecFlags().pending);
    EXPECT_EQ(firstSent(), -1);
}

TEST_F(RespecWiring, TheMenuLeavesWhenTheMapLinkIsLost) {
    me->pchar->level = 5;
    respecInit();
    start_menu(MENU_RESPEC);
    leave();  // the map link ends before the menu's frame
    ASSERT_FALSE(commIsConnected());
    // Runs a single frame of the menu by hand. TearDown calls leave a second time after this.
    respecMenu();
    EXPECT_EQ(respec().workingCharacter, nullptr);
    EXPECT_EQ(menuRequested(), MENU_GAME);
    EXPECT_EQ(firstSent(), -1) << "no cancel goes over a lost link";
}

// The seeds of fuzz/corpus/respec_commands, written by VTR_ECONOMY_SEED_DIR=<folder>: the
// level byte and the awaited flag, then commands each read whole here through the installs.
TEST_F(RespecWiring, EveryRespecSeedIsReadAsWritten) {
    using Writer = std::function<void(Packet*)>;
    const struct {
        const char* name;
        // One byte each, since these two values become the first two bytes of a seed file.
        uint8_t level, awaited;
        Writer write;
    } seeds[] = {
        {"open", 5, 0, [](Packet* p) { pktSendBitsPack(p, 1, SERVER_RESPEC_OPEN); }},
        {"open_too_low", 1, 0, [](Packet* p) { pktSendBitsPack(p, 1, SERVER_RESPEC_OPEN); }},
        {"level_up_open", 9, 0, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_LEVEL_UP_RESPEC);
             pktSendBits(p, 1, 1);
             pktSendBitsPack(p, 4, 9);
         }},
        {"level_up_other", 9, 0, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_LEVEL_UP_RESPEC);
             // The opposite of the row above: the bit is 0 and the level, 3, is not the
             // character's 9.
             pktSendBits(p, 1, 0);
             pktSendBitsPack(p, 4, 3);
         }},
        {"answer_idle", 5, 0, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_VALIDATE_RESPEC);
             pktSendBits(p, 1, 1);
         }},
        {"answer_agreed", 5, 1, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_VALIDATE_RESPEC);
             pktSendBits(p, 1, 1);
         }},
        {"answer_refused_then_open", 5, 1, [](Packet* p) {
             pktSendBitsPack(p, 1, SERVER_VALIDATE_RESPEC);
             pktSendBits(p, 1, 0);
             // A second command in the same packet. If the answer's bit were left unread, this id
             // would be read one bit out of place.
             pktSendBitsPack(p, 1, SERVER_RESPEC_OPEN);
         }},
    };
    // Without the variable the test only checks that the seeds are read, and writes no files.
    const char* dir = std::getenv("VTR_ECONOMY_SEED_DIR");
    for (const auto& seed : seeds) {
        respecResetForTests();
        me->pchar->level = seed.level;
        // Must follow the reset, which would clear the flag again.
        respecFlags().pending = seed.awaited != 0;
        EXPECT_TRUE(receive(seed.write)) << seed.name;
        if (!dir) continue;
        Packet* p = pktCreate(__FILE__, __LINE__);
        seed.write(p);
        // Writes a 0 where the next command id would stand.
        pktSendBitsPack(p, 1, 0);
        // The respec_commands folder must exist already, since opening a stream creates no
        // folders.
        std::ofstream out(std::string(dir) + "/respec_commands/" + seed.name, std::ios::binary);
        const char prefix[2] = {char(seed.level), char(seed.awaited)};
        out.write(prefix, 2);
        // Rounds the bit count up to whole bytes, so a last partial byte is kept: 8 bits give 1
        // byte, 9 bits give 2.
        out.write(reinterpret_cast<const char*>(p->stream.data), std::streamsize((p->stream.bitLength + 7) / 8));
        pktFree(p);
    }
}

}  // namespace
