// What the server connections queue as dialogs reaches the interface's queue through the
// program's own installs: shown by the frame step, answered by the console commands.
#include <gtest/gtest.h>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "font/smfutil.h"
#include "program.h"
#include "protocol/chatclient.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "protocol/offers.h"
#include "support/packetcopy.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

#include <string>
#include <vector>

namespace {

using namespace clienttest;

// Queues dialogs the way the server connections do and checks how they are shown, answered and
// worded. The answer callbacks are lambdas without captures, passed as plain function pointers, so
// they can only report through these two global counters. The fixture zeroes the counters and
// empties the dialog queue before each test, and empties the queue again afterwards so that no
// dialog outlives its test.
int g_yes = 0, g_no = 0;

class Dialogs : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        menuSetGame();
        dialogResetForTests();
        g_yes = g_no = 0;
    }
    void TearDown() override {
        dialogResetForTests();
        Program::TearDown();
    }
};

TEST_F(Dialogs, AServerQuestionIsShownByTheFrameAndAnsweredByTheConsole) {
    MapDialog d{kMapDialogTwoButtons, "Veraviri invites you", "First", +[] { ++g_yes; }, kMapDialogFlagKeep};
    d.secondButton = "Second";
    d.onNo = +[] { ++g_no; };
    gcmdQueueDialog(d);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "Veraviri invites you");
    // The dialog is at the front of the queue at once, but its window changes over several frames,
    // so the steps are repeated before the mode is read.
    for (int i = 0; i < 12; ++i) serve_menus();
    EXPECT_EQ(windowGetMode(kWdwDialog), kWdwOpen) << "the frame step shows it";

    cmdParseDefault("dialog_yes");
    EXPECT_EQ(g_yes + g_no, 0) << "two labelled buttons: no yes answer";
    // The answer is matched to the label "Second" without regard to case and runs onNo. The dialog
    // leaves the queue immediately; the window is closed only after further frame steps.
    cmdParseDefault("dialog_answer second");
    EXPECT_EQ(g_no, 1);
    EXPECT_EQ(dialogFront(), nullptr);
    serve_menus();
    serve_menus();
    EXPECT_EQ(windowGetMode(kWdwDialog), kWdwClosed);
}

TEST_F(Dialogs, EnteringTheGameClearsBothClasses) {
    MapDialog kept{kMapDialogYesNo, "kept", nullptr, +[] { ++g_yes; }, kMapDialogFlagKeep};
    kept.onNo = +[] { ++g_no; };
    MapDialog plain{kMapDialogOk, "plain", nullptr, +[] { ++g_yes; }, 0};
    // Both dialogs count a positive answer in g_yes, so a value of exactly 1 after clearing shows
    // that the notice's callback ran and the question's did not.
    gcmdQueueDialog(kept);
    gcmdQueueDialog(plain);
    gameStartServices().dialogsClear();
    EXPECT_EQ(dialogQueueList().size(), 0u);
    EXPECT_EQ(g_no, 1) << "the question's negative answer";
    EXPECT_EQ(g_yes, 1) << "the notice's only answer";
}

// A name is plain text wherever the server pastes it into a question: tags and entities in it
// show as written instead of formatting the box.
TEST_F(Dialogs, NamesFromTheServerShowLiterallyInTheQueuedText) {
    // A small store with just the two templates used here, so the expected texts do not depend on
    // any language data.
    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, "\"OfferTrade\", \"{Name} wants to trade\"\r\n"
                            "\"OfferGlobalFriend\", \"{Name} asks to be friends\"\r\n");
    msReadTypesFromMemory(store, "\"OfferTrade\" {Name, %s}\n\"OfferGlobalFriend\" {Name, %s}\n");
    localizedSetMainStore(store);
    const std::string name = "<b>Vera</b>&";

    Packet* sent = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(sent, 1, SERVER_TRADE_OFFER);
    pktSendBits(sent, 32, 31);
    pktSendString(sent, name.c_str());
    pktSendBitsPack(sent, 1, 0);
    // The packet was built for writing; the copy stands as one that has arrived, which is what the
    // receiving code reads.
    Packet* p = vtrtest::receivedCopy(sent);
    p->id = 1;
    pktFree(sent);
    EXPECT_TRUE(commReceiveCommands(p, -1));
    pktFree(p);
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_STREQ(dialogFront()->text, "&lt;b&gt;Vera&lt;/b&gt;&amp; wants to trade");
    EXPECT_EQ(smfDecodeEntities(dialogFront()->text), name + " wants to trade") << "shown as written";
    EXPECT_STREQ(offerPending()->inviter, name.c_str()) << "the answer names the inviter itself";

    std::vector<std::string> words = {"FriendReq", name};
    // The chat receiver takes an array of writable C strings. These point into words, which must
    // therefore stay alive and unchanged during the call.
    std::vector<char*> pointers;
    for (std::string& w : words) pointers.push_back(w.data());
    ASSERT_TRUE(chatReceiveMessage(pointers.data(), int(pointers.size())));
    // The trade question has not been answered and is still queued, so the friend request is the
    // second entry, at the back.
    ASSERT_EQ(dialogQueueList().size(), 2u);
    EXPECT_STREQ(dialogQueueList().back()->text, "&lt;b&gt;Vera&lt;/b&gt;&amp; asks to be friends");

    // The offer is marked as no longer pending, and the store is detached before it is destroyed,
    // so that no later text lookup uses freed memory.
    offerPending()->id = 0;
    localizedSetMainStore(nullptr);
    destroyMessageStore(store);
}

}  // namespace
