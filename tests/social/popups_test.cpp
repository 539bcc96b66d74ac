// The rich-text pop-up's queue through the plaque command, the new features fetch and its
// version check, and the script panel's flag through its command and the map server's bit.
#include "social/smfpopup.h"

#include <gtest/gtest.h>

#include <string>

#include "../protocol/gamecmdwriter.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/servertext.h"
#include "social/newfeatures.h"
#include "social/scriptuiflag.h"
#include "social/socialinstall.h"
#include "gamecmdrun.h"
#include "socialfixture.h"
#include "support/packetcopy.h"
#include "system/timing.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"

namespace {

using namespace gcw;

// Hooks and commands run against the social modules while three globals stand in for what the game
// would supply. The hooks that SetUp writes are functions without captures, so they reach a test
// through g_player, g_received and g_pageOpens. A test can thus take the player away, keep the
// fetch's callback and answer it later, or choose whether the page opens. Results are read from
// the dialog list, the window modes and the outgoing packet. The service tables outlive a test, so
// TearDown puts the saved copies back.
Entity* g_player = nullptr;
void (*g_received)(int, const char*) = nullptr;
bool g_pageOpens = false;

class Popups : public socialtest::SocialFixture {
protected:
    GameCmdServices savedGame{};
    UiChatHooks savedUi{};
    EntMovementServices savedMovement{};

    void SetUp() override {
        SocialFixture::SetUp();
        // The three tables are copied before the install calls below can change them; copying
        // later would make TearDown restore the test's own entries.
        savedGame = commGameCmdServices();
        savedUi = uiChatHooks();
        savedMovement = entSvcMovement();
        smfPopupClear();
        newFeaturesResetForTests();
        serverTextInstallHandlers();
        socialInstallMailAndPopups();
        g_player = self;
        EntMovementServices m = savedMovement;
        m.playerPtr = [] { return g_player; };
        entSvcSetMovement(m);
        g_received = nullptr;
        g_pageOpens = false;
        NewFeaturesHooks h;
        // The fetch reports that it started and keeps the callback, so no answer arrives until a
        // test calls g_received itself.
        h.fetch = [](void (*received)(int, const char*)) {
            g_received = received;
            return true;
        };
        h.openPage = [] { return g_pageOpens; };
        newFeaturesSetHooks(h);
        g_gameVars.scriptWindow = 0;
        // Read afresh instead of reusing savedGame, which was taken before the install calls and
        // would undo any entries they set.
        GameCmdServices game = commGameCmdServices();
        game.newFeatureVersion = [](int* version) {
            if (!g_player || !g_player->pl) return false;
            *version = g_player->pl->newFeatureVersion;
            return true;
        };
        commSetGameCmdServices(game);
    }
    void TearDown() override {
        smfPopupClear();
        newFeaturesResetForTests();
        newFeaturesSetHooks(NewFeaturesHooks{});
        entSvcSetMovement(savedMovement);
        commSetGameCmdServices(savedGame);
        uiSetChatHooks(savedUi);
        g_gameVars.scriptWindow = 0;
        for (int w : {kSmfPopupWindow, kNewFeaturesWindow}) windowState(w)->base.mode = kWdwModeNone;
        SocialFixture::TearDown();
    }
    static bool runCommands(const std::vector<Command>& commands) { return socialtest::runGameCommands(commands); }
    static int dialogs() { return int(dialogQueueList().size()); }
};

TEST_F(Popups, ThePlaqueTwiceShowsOnce) {
    ASSERT_TRUE(runCommands({plaque("The Veraviri fountain"), plaque("The Veraviri fountain")}));
    EXPECT_EQ(smfPopupQueued().size(), 1u);
    EXPECT_EQ(dialogs(), 1);
    EXPECT_STREQ(dialogFront()->text, "The Veraviri fountain");
}

TEST_F(Popups, TabbedTextsOpenTheWindowAndOkShowsTheNext) {
    // The words outside the tab tags, "skip" and "between", belong to no section: two sections
    // result, A with "first" and B with "second".
    ASSERT_TRUE(smfPopupQueue("skip<tab name=A>first</tab> between <tab name=B>second</tab>"));
    ASSERT_TRUE(smfPopupQueue("plain text"));
    EXPECT_EQ(windowGetMode(kSmfPopupWindow), kWdwOpen);
    ASSERT_EQ(smfPopupShownSections().size(), 2u);
    EXPECT_EQ(smfPopupShownSections()[0].name, "A");
    EXPECT_EQ(smfPopupShownSections()[1].content, "second");
    EXPECT_EQ(smfPopupSelectedTab(), 0);
    EXPECT_EQ(dialogs(), 0) << "the plain text waits its turn";
    // OK closes the window and moves the queue on, so the plain text now becomes a dialog;
    // answering that empties the queue.
    smfPopupOk();
    EXPECT_EQ(windowGetMode(kSmfPopupWindow), kWdwClosed);
    ASSERT_EQ(dialogs(), 1);
    answerFirst();
    EXPECT_TRUE(smfPopupQueued().empty());
    EXPECT_FALSE(smfPopupIsTabbed("<tab name=A>no end"));
}

TEST_F(Popups, TheQueueIsCapped) {
    // The texts must differ, since a text already waiting is not queued again.
    for (int i = 0; i < kSmfPopupQueueMax; ++i) EXPECT_TRUE(smfPopupQueue(("text " + std::to_string(i)).c_str()));
    EXPECT_FALSE(smfPopupQueue("one too many"));
    EXPECT_EQ(int(smfPopupQueued().size()), kSmfPopupQueueMax);
    EXPECT_EQ(dialogs(), 1) << "only the first is shown";
}

TEST_F(Popups, NewFeaturesOpenOnlyForANewerVersion) {
    self->pl->newFeatureVersion = 4;
    uiHookCall<&UiChatHooks::newFeaturesStart>(uiChatHooks());
    EXPECT_EQ(newFeaturesState(), kNewFeaturesWaiting);
    ASSERT_NE(g_received, nullptr);
    // The callback stores the answer, and the next advance or tick compares versions. Here 4 meets
    // the player's 4, so the window stays shut and no command goes out.
    g_received(4, "Nothing new");
    uiHookCall<&UiChatHooks::newFeaturesAdvance>(uiChatHooks());
    EXPECT_EQ(newFeaturesState(), kNewFeaturesIdle);
    EXPECT_NE(windowGetMode(kNewFeaturesWindow), kWdwGrowing);
    EXPECT_EQ(commInputPacket()->stream.bitLength, 0u) << "nothing sent for the same version";

    // Without a player the answer waits.
    newFeaturesRequest();
    g_received(5, "Veraviri flight");
    g_player = nullptr;
    newFeaturesTick();
    EXPECT_EQ(newFeaturesState(), kNewFeaturesReceived);
    g_player = self;
    // The answer survived the tick without a player, so this one finds 5 above the stored 4,
    // records it, opens the window and sends the command.
    newFeaturesTick();
    EXPECT_EQ(self->pl->newFeatureVersion, 5);
    EXPECT_EQ(windowGetMode(kNewFeaturesWindow), kWdwGrowing);
    EXPECT_GT(commInputPacket()->stream.bitLength, 0u) << "command 196 sent";
    EXPECT_EQ(newFeaturesText(), "Veraviri flight");

    // A page that cannot be opened says so.
    newFeaturesClick();
    ASSERT_NE(dialogFront(), nullptr);
    EXPECT_NE(std::string(dialogFront()->text).find("NewFeaturesNotAvailable"), std::string::npos);

    // Answers are kept to 64 KB on a character boundary.
    std::string big(kNewFeaturesTextMax - 1, 'a');
    // The letter after the a's takes two bytes, C3 A9, and its first would be byte number
    // kNewFeaturesTextMax. Cutting there would split it, so the text ends one byte short of the
    // limit.
    big += "\xC3\xA9 tail";
    newFeaturesReceived(6, big.c_str());
    EXPECT_EQ(newFeaturesText().size(), kNewFeaturesTextMax - 1);
}

TEST_F(Popups, AFetchWithoutAnswerIsAbandonedAfterSixtySeconds) {
    timerSetDebugOffset(0);
    newFeaturesRequest();
    timerSetDebugOffset(60);
    newFeaturesTick();
    EXPECT_EQ(newFeaturesState(), kNewFeaturesWaiting);
    timerSetDebugOffset(62);
    newFeaturesTick();
    EXPECT_EQ(newFeaturesState(), kNewFeaturesIdle);
    timerSetDebugOffset(0);
}

TEST_F(Popups, TheScriptPanelFlag) {
    // The console row stores its integer, then the command's case runs.
    g_gameVars.scriptWindow = 7;
    CmdGameIdHandler handler = cmdGameHandler(548);
    ASSERT_NE(handler, nullptr);
    // The handler gets no arguments here; it takes the 7 from g_gameVars and folds it to 1.
    handler(nullptr, nullptr);
    EXPECT_EQ(g_gameVars.scriptWindow, 1) << "any nonzero value stores 1";
    ASSERT_TRUE(runCommands({{SERVER_DETACH_SCRIPT_UI, {bits(1, 0)}}}));
    EXPECT_EQ(g_gameVars.scriptWindow, 0);
    // The bit is a value to store, not a toggle, so sending 1 twice leaves the flag set.
    ASSERT_TRUE(runCommands({{SERVER_DETACH_SCRIPT_UI, {bits(1, 1)}}, {SERVER_DETACH_SCRIPT_UI, {bits(1, 1)}}}));
    EXPECT_TRUE(scriptUiDetached());
    scriptUiSetDetached(0);
    EXPECT_FALSE(scriptUiDetached());
}

}  // namespace
