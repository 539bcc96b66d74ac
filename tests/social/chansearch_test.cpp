// The channel search window: the 6-second throttle, an answer replacing the list with the old
// selection kept, names cut or dropped, descriptions cut to 126, the default list from the
// message keys, the buttons each state offers and what they send.
#include "social/chansearch.h"

#include <gtest/gtest.h>

#include <string>

#include "app/input.h"
#include "core/stashtable.h"
#include "font/smfutil.h"
#include "social/chatmembers.h"
#include "social/profanity.h"
#include "socialfixture.h"

namespace {

using chattest::serverLines;

// Drives the channel search by its button, selection and key entry points, then checks the
// "shardcomm" lines collected in serverLines() and the result list. Time is g_now, handed to the
// search through a clock hook, so it moves only when a test adds to it. An answer is played by
// calling channelLineCreate once per row after chatChannelFind. SetUp logs in to chat and installs
// a one-word profanity list; TearDown takes both the list and the search state down again.
uint32_t g_now = 1000;

class ChannelSearch : public socialtest::SocialFixture {
protected:
    StashTable words = nullptr;
    void SetUp() override {
        SocialFixture::SetUp();
        channelSearchResetForTests();
        channelSearchSetClockForTests([] { return g_now; });
        g_now = 1000;
        chatLogin();
        // Drops whatever the login sent, so searches() and back() judge only what the test itself
        // causes.
        serverLines().clear();
        profanityResetForTests();
        // The copy-keys flag matters because the words are read from a string local to SetUp,
        // while the table is used until TearDown.
        words = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__, __LINE__);
        std::string list = "zorbly\n";
        profanityReadWords(words, list.data());
        profanitySetWordSet(words);
    }
    void TearDown() override {
        // The filter lets go of the set before the table is destroyed, so it is never left
        // pointing at freed memory.
        profanitySetWordSet(nullptr);
        stashTableDestroy(words);
        channelSearchResetForTests();
        SocialFixture::TearDown();
    }
    static int searches() {
        int n = 0;
        // rfind with position 0 matches only at the start of the line, and the resulting bool adds
        // 0 or 1 to the count.
        for (const std::string& l : serverLines()) n += l.rfind("shardcomm ChanFind", 0) == 0;
        return n;
    }
};

// Presses fall at 1000, 1003 and 1006. The second is swallowed and must not restart the wait, or
// the third, only three seconds after it, would be swallowed too.
TEST_F(ChannelSearch, ClicksThreeSecondsApartSendOne) {
    channelSearchPress("TopChannels");
    g_now += 3;
    channelSearchPress("TopChannels");
    EXPECT_EQ(searches(), 1);
    EXPECT_EQ(serverLines().back(), "shardcomm ChanFind \"substring\" \"\"");
    g_now += 3;  // six seconds after the first
    channelSearchPress("ChanMine");
    EXPECT_EQ(searches(), 2);
    EXPECT_EQ(serverLines().back(), "shardcomm ChanFind \"memberof\" \"\"");
    // With neither text nor mode the last search goes again.
    g_now += 6;
    chatChannelFind(nullptr, nullptr);
    EXPECT_EQ(serverLines().back(), "shardcomm ChanFind \"memberof\" \"\"");
}

TEST_F(ChannelSearch, AnAnswerReplacesTheListAndKeepsTheSelection) {
    chatChannelFind("a", "substring");
    channelLineCreate("Harbour", "boats", 10, 2);
    channelLineCreate("Docks", "", 3, 1);
    channelSearchSelect(channelSearchResults()[1]);
    // Ten seconds get past the throttle, so the second search really goes out and its rows start a
    // new list.
    g_now += 10;
    chatChannelFind("b", "substring");
    for (int i = 0; i < 40; ++i) channelLineCreate(("Plaza" + std::to_string(i)).c_str(), "", i, 0);
    channelLineCreate("Docks", "again", 3, 1);
    // 40 Plaza rows plus the new Docks; Harbour and the first Docks are gone.
    EXPECT_EQ(channelSearchResults().size(), 41u);
    windowState(kChannelSearchWindow)->base.mode = kWdwOpen;
    channelSearchWindow();  // the rows reselect the remembered name
    ASSERT_NE(channelSearchSelected(), nullptr);
    // The old description was empty, so "again" proves the selection points at the new row and not
    // at the replaced one.
    EXPECT_EQ(channelSearchSelected()->description, "again");
    windowState(kChannelSearchWindow)->base.mode = kWdwModeNone;
}

TEST_F(ChannelSearch, ResultsAreCutOrDropped) {
    chatChannelFind("", "substring");
    channelLineCreate("", "nameless", 1, 1);
    // The word list holds "zorbly" in a case-sensitive table, yet the capitalised name must still
    // be caught.
    channelLineCreate("Zorbly", "profane", 1, 1);
    channelLineCreate("An unusually long channel name", std::string(200, 'd').c_str(), 5, 5);
    ASSERT_EQ(channelSearchResults().size(), 1u);
    // The name is cut to 20 characters.
    EXPECT_EQ(channelSearchResults()[0]->name, "An unusually long ch");
    EXPECT_EQ(channelSearchResults()[0]->description.size(), size_t(kChannelLineDescMax));
}

// The default keys stop at the first one without a translation, even when a later one has one.
TEST_F(ChannelSearch, DefaultChannelsFromTheMessageKeys) {
    // DefaultChannel3 is missing, so the walk ends after Docks and never reaches "Never". The
    // shard keys are a separate run starting again at 1, so Market still joins the list.
    msLoadFromMemory(store, "\"DefaultChannel1\", \"Harbour\"\r\n\"DefaultChannel2\", \"Docks\"\r\n"
                            "\"DefaultChannel4\", \"Never\"\r\n\"DefaultShardChannel1\", \"Market\"\r\n");
    EXPECT_EQ(channelSearchDefaultList(), "Harbour,Docks,Market");
    channelSearchDefaults();
    EXPECT_EQ(serverLines().back(), "shardcomm ChanFind \"list\" \"Harbour,Docks,Market\"");
}

TEST_F(ChannelSearch, ButtonsFollowTheSelectedChannel) {
    // Only Harbour is joined, which is why its row later offers leaving while the Docks row offers
    // joining.
    ChatChannel* harbour = joined("Harbour");
    chatChannelFind("", "substring");
    channelLineCreate("Harbour", "boats", 10, 2);
    channelLineCreate("Docks", "", 3, 1);
    const std::vector<std::string> base = {"ChanMine", "ChanDefaults", "TopChannels", "SearchString"};
    EXPECT_EQ(channelSearchButtons(), base);
    channelSearchSelect(channelSearchResults()[1]);  // Docks: not joined
    auto plus = [&](std::initializer_list<const char*> more) {
        std::vector<std::string> v = base;
        v.insert(v.end(), more.begin(), more.end());
        return v;
    };
    EXPECT_EQ(channelSearchButtons(), plus({"JoinChannel"}));
    channelSearchPress("JoinChannel");
    EXPECT_TRUE(lineSent("shardcomm join \"Docks\""));
    EXPECT_EQ(notices->pendingNames.back(), "Docks") << "the current tab shows it once joined";
    channelSearchSelect(channelSearchResults()[0]);
    EXPECT_EQ(channelSearchButtons(), plus({"LeaveChannelButton"}));
    // The operator flag on the player's own membership brings the description, MOTD and mode
    // buttons; the join flag on the channel itself makes the mode button offer "private".
    harbour->self.mode = kChatModeMayJoin | kChatModeOp;
    harbour->mode = kChatModeMayJoin;  // a public channel
    EXPECT_EQ(channelSearchButtons(), plus({"LeaveChannelButton", "ChanSetDescription", "ChanSetMOTD",
                                            "MakeChannelPrivate"}));
    serverLines().clear();
    channelSearchPress("ChanSetDescription");
    // The description button only asks; the line goes out once the dialog is answered.
    answerFirst("new words");
    EXPECT_EQ(serverLines().back(), "shardcomm chandesc \"Harbour\" \"new words\"");
    channelSearchPress("MakeChannelPrivate");
    EXPECT_EQ(serverLines().back(), "shardcomm chanmode \"Harbour\" \"-join\"");
}

TEST_F(ChannelSearch, TheFieldKeysAndTheClosedWindow) {
    channelSearchSetFieldText("harb");
    channelSearchFieldKey(INP_RETURN);
    EXPECT_EQ(serverLines().back(), "shardcomm ChanFind \"substring\" \"harb\"");
    channelSearchFieldKey(INP_ESCAPE);
    std::string text;
    // Without the chat service the window closes.
    windowState(kChannelSearchWindow)->base.mode = kWdwOpen;
    chatClientResetForTests();
    // Drawing the window is what notices the missing chat service, and it starts the shrinking
    // animation instead of closing at once.
    channelSearchWindow();
    EXPECT_EQ(windowGetMode(kChannelSearchWindow), kWdwShrinking);
    windowState(kChannelSearchWindow)->base.mode = kWdwModeNone;
}

}  // namespace
