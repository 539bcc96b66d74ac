// The chat input line: what Enter does, sending per input channel, the history, keys, the
// channel commands and the channel label.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app/input.h"
#include "chatfixture.h"
#include "core/stringutil.h"
#include "font/smfutil.h"
#include "protocol/chatclient.h"
#include "social/chatinput.h"
#include "widgets/uidialog.h"
#include "widgets/uifocus.h"

namespace {

using chattest::ChatFixture;
using chattest::serverLines;

// Stands in for the window options. The optionGet hook below answers 0 for a name that is not in
// the map.
std::map<std::string, int>& options() {
    static std::map<std::string, int> o;
    return o;
}

// Joins the input line to two recorders: commands it runs go to serverLines(), and refusals show
// up as lines in the "Errors" tab.
class ChatInput : public ChatFixture {
protected:
    WindowHooks savedWindows{};
    ChatFilter* errors = nullptr;
    void SetUp() override {
        ChatFixture::SetUp();
        options().clear();
        // For this option -1 means no background tag, while 0 means black. Left at the default 0,
        // "hi" in local chat would be sent as "l <bgcolor #000000>hi" and the plain expectations
        // would fail.
        options()["ChatBubbleColor2"] = -1;
        savedWindows = windowHooks();
        WindowHooks w = savedWindows;
        w.optionGet = [](const char* name) {
            auto it = options().find(name);
            return it == options().end() ? 0 : it->second;
        };
        windowSetHooks(w);
        chatInputResetForTests();
        // The comma makes the lambda return 1 after push_back, which itself returns nothing. These
        // lines share a list with those sent over the map link.
        chatInputSetRunnerForTests([](const char* line) { return serverLines().push_back(line), 1; });
        chatInputCreate();
        errors = tabIn(4, "Errors", {kChatError});
    }
    // The input line and the dialogs go first, while the player and the store still exist.
    // Clearing both dialog queues keeps a dialog asked for in one test out of the next.
    void TearDown() override {
        chatInputSetRunnerForTests(nullptr);
        chatInputResetForTests();
        dialogClearQueue(0);
        dialogClearQueue(1);
        windowSetHooks(savedWindows);
        ChatFixture::TearDown();
    }
    static void enter(const char* text) {
        chatInputSetText(text);
        chatInputEnter();
    }
    // The fixture's store has no text for the error keys, so the key itself is looked for in the
    // tab. Clearing the lines means a later call sees only newer refusals.
    bool refused(const char* key) {
        const bool hit = anyLineHas(errors, key);
        errors->lines.clear();
        return hit;
    }
    static std::string lastServerLine() { return serverLines().empty() ? "" : serverLines().back(); }
};

// Covers the three routes of Enter: "/" runs the rest as a command, ";" turns into "e ", and other
// text gets the prefix of the input channel, "l " here. "$$" separates console commands, so a
// space is put between neighbouring dollar signs: "$$$" becomes "$ $ $".
TEST_F(ChatInput, EnterRunsCommandsEmotesAndChat) {
    chatSetInputChannelType(kChatLocal);
    struct Case {
        const char* typed;
        const char* sent;
    };
    const Case cases[] = {
        {"/who", "who"},
        {";waves", "e waves"},
        {"hi", "l hi"},
        // Typed chat never splits into console commands, nor does an emote.
        {"hi$$quit", "l hi$ $quit"},
        {";waves$$$quit", "e waves$ $ $quit"},
    };
    for (const Case& c : cases) {
        serverLines().clear();
        enter(c.typed);
        // Compares the whole list, so a second command split off the typed text would fail the
        // case too.
        EXPECT_EQ(serverLines(), std::vector<std::string>{c.sent}) << c.typed;
        EXPECT_TRUE(chatInputText().empty());
        EXPECT_FALSE(chatInputHasFocus());
    }
    // An empty line only drops the focus.
    serverLines().clear();
    chatInputFocus(true);
    chatInputEnter();
    EXPECT_TRUE(serverLines().empty());
    EXPECT_FALSE(chatInputHasFocus());
}

// Colours are read as RRGGBBAA and the last byte is dropped: 0x123456ff becomes #123456. A first
// colour of 0 adds no tag, but a second colour of 0 adds black; only -1 leaves the background tag
// out.
TEST_F(ChatInput, ChatTypesGetTheirPrefixAndBubbleColours) {
    struct Case {
        int type;
        int colour1, colour2;
        const char* sent;
    };
    const Case cases[] = {
        {kChatLocal, int(0xff000000u), -1, "l <color #ff0000>hi"},
        {kChatTeam, 0, -1, "g hi"},
        {kChatSuperGroup, 0, 0, "sg <bgcolor #000000>hi"},
        {kChatBroadcast, 0x00ff00ff, int(0x123456ffu), "b <color #00ff00><bgcolor #123456>hi"},
        {kChatRequest, 0, -1, "req hi"},
        {kChatFriend, 0, -1, "f hi"},
        {kChatHelp, 0, -1, "hc hi"},
        {29, 0, -1, "ac hi"},
        {30, 0, -1, "c hi"},
        {kChatLevelingPact, 0, -1, "lp hi"},
        {48, 0, -1, "ma hi"},
        {kChatLeague, 0, -1, "lc hi"},
        {51, 0, -1, "lfg hi"},
    };
    for (const Case& c : cases) {
        options()["ChatBubbleColor1"] = c.colour1;
        options()["ChatBubbleColor2"] = c.colour2;
        chatSetInputChannelType(c.type);
        serverLines().clear();
        chatSendInput("hi");
        EXPECT_EQ(lastServerLine(), c.sent) << c.type;
    }
}

// The prefix "l <color #ff0000>" takes 17 bytes and the text 400, so the 417 bytes have to be cut
// to fit the send buffer.
TEST_F(ChatInput, ALongLineIsCutOnACharacterWithinTheBuffer) {
    chatSetInputChannelType(kChatLocal);
    options()["ChatBubbleColor1"] = int(0xff000000u);
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xc3\xa9";  // two bytes each
    const std::string line = chatBuildTypedCommand(kChatLocal, text.c_str());
    // One byte of the buffer is kept for the terminating null.
    EXPECT_LE(line.size(), size_t(kChatSendBufferSize - 1));
    // A two-byte character that does not fit leaves at most one byte unused, so a shorter line
    // would mean that too much was cut.
    EXPECT_GE(line.size(), size_t(kChatSendBufferSize - 2));
    EXPECT_TRUE(utf8IsValid(line.c_str()));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(line.rfind("l <color #ff0000>", 0), 0u);
    // The channel form too.
    ChatChannel* foo = joined("Foo");
    chatSetInputChannelName("Foo");
    chatSetInputChannelType(kChatUserChannelInput);
    serverLines().clear();
    chatSendInput(text.c_str());
    ASSERT_EQ(serverLines().size(), 1u);
    EXPECT_LE(serverLines()[0].size(), size_t(kChatSendBufferSize - 1));
    EXPECT_TRUE(utf8IsValid(serverLines()[0].c_str()));
    (void)foo;
}

// Follows one tab through its states: not selected, selected without a default, then with a
// channel and with a chat type as its default. Attaching a channel is not enough to make it the
// default.
TEST_F(ChatInput, TheActiveTabAndUserChannelsSendTheirWay) {
    ChatChannel* foo = joined("Foo");
    ChatFilter* t = tabIn(0, "Veraviri");
    chatFilterAttachChannel(t, foo);
    chatSetInputChannelType(kChatActiveTabChannel);
    chatSendInput("hi");
    EXPECT_TRUE(refused("NoActiveTabError"));
    chatFilterSelect(t);
    chatSendInput("hi");
    EXPECT_TRUE(refused("NoDefaultChannelToSendInput"));
    t->defaultKind = kChatDefaultChannel;
    t->defaultChannel = foo;
    chatSendInput("hi");
    EXPECT_EQ(lastServerLine(), "send \"Foo\" hi");
    // The kind decides which default field is used. defaultChannel still points to Foo here but no
    // longer counts.
    t->defaultKind = kChatDefaultType;
    t->defaultType = kChatTeam;
    chatSendInput("hi");
    EXPECT_EQ(lastServerLine(), "g hi");
    // A user channel by name; one the player left is refused.
    chatSetInputChannelType(kChatUserChannelInput);
    chatSetInputChannelName("Elsewhere");
    serverLines().clear();
    chatSendInput("hi");
    EXPECT_TRUE(refused("DoNotBelongToChannelError"));
    EXPECT_TRUE(serverLines().empty());
}

TEST_F(ChatInput, WithNoTabsTheActiveTabAsksForOne) {
    // The errors tab is the only tab the fixture made, so destroying it leaves none. The pointer
    // is cleared with it because it would dangle.
    chatFilterDestroy(errors);
    errors = nullptr;
    ASSERT_TRUE(chatFilters().empty());
    chatSetInputChannelType(kChatActiveTabChannel);
    chatSendInput("hi");
    Dialog* asked = nullptr;
    for (Dialog* d : dialogQueueList())
        if (d->text && std::strcmp(d->text, "NoAvailableFilterToSendInput") == 0) asked = d;
    ASSERT_NE(asked, nullptr);
    // Its OK makes a nameless tab and edits it.
    asked->onButton1(asked->data);
    ASSERT_EQ(chatFilters().size(), 1u);
    EXPECT_EQ(chatTabOptionsEditedTab(), chatFilters()[0]);
    chatTabOptionsClose(false);
    // Makes the tab again so that refused() has a live one to read.
    errors = tabIn(4, "Errors", {kChatError});
}

TEST_F(ChatInput, TheHistoryKeepsNineAndRecallsBothWays) {
    chatSetInputChannelType(kChatLocal);
    for (int i = 0; i < 10; ++i) enter(("line " + std::to_string(i)).c_str());
    ASSERT_EQ(chatInputHistory().size(), 9u);
    EXPECT_EQ(chatInputHistory().front(), "line 9");
    EXPECT_EQ(chatInputHistory().back(), "line 1");
    chatInputFocus(true);
    const int up = INP_UP, down = INP_DOWN;
    chatInputKeys(&up, 1);
    EXPECT_EQ(chatInputText(), "line 9");
    chatInputKeys(&up, 1);
    EXPECT_EQ(chatInputText(), "line 8");
    chatInputKeys(&down, 1);
    chatInputKeys(&down, 1);  // past the newest: the oldest
    EXPECT_EQ(chatInputText(), "line 1");
    chatInputKeys(&up, 1);  // past the oldest: the newest
    EXPECT_EQ(chatInputText(), "line 9");
    EXPECT_EQ(chatInputCursor(), int(chatInputText().size()));
    // Recalled text is escaped for the line's display.
    enter("a<b");
    chatInputKeys(&up, 1);
    EXPECT_EQ(chatInputText(), smfEscapeForDisplay("a<b"));
}

// chatInputKeys returns true when it meets an Enter key that counts. Escape empties the line and
// returns false.
TEST_F(ChatInput, KeysClearEnterAndDropTheFocus) {
    chatInputSetText("typed");
    const int escape = INP_ESCAPE;
    EXPECT_FALSE(chatInputKeys(&escape, 1));
    EXPECT_TRUE(chatInputText().empty());
    const int enters[] = {INP_RETURN};
    EXPECT_TRUE(chatInputKeys(enters, 1));
    const int pad = INP_NUMPADENTER;
    EXPECT_TRUE(chatInputKeys(&pad, 1));
    const int grave = 41;
    chatInputKeys(&grave, 1);
    EXPECT_FALSE(chatInputHasFocus());
    // "startchat" skips the key that ran it; "slashchat" does not.
    chatStartInput(nullptr, true);
    EXPECT_TRUE(chatInputHasFocus());
    // The skip works once: this Enter is swallowed and the same key counts on the next call.
    EXPECT_FALSE(chatInputKeys(enters, 1));
    EXPECT_TRUE(chatInputKeys(enters, 1));
    chatStartInput("/", false);
    EXPECT_EQ(chatInputText(), "/");
    EXPECT_TRUE(chatInputKeys(enters, 1));
}

TEST_F(ChatInput, StartingIsRefusedWithoutAPlayerOrUnderALockedFocus) {
    chatInputFocus(false);
    // Only the address matters, as the identity of another focus owner. Being static, it stays
    // valid after the test returns.
    static int other;
    UI_TAKE_FOCUS(&other, 1, nullptr);
    chatStartInput("x", false);
    EXPECT_FALSE(chatInputHasFocus());
    // The lock is released before the player is taken away, so each refusal has a single cause.
    uiReleaseFocus();
    entSetOwnPlayer(nullptr);
    chatStartInput("x", false);
    EXPECT_FALSE(chatInputHasFocus());
    entSetOwnPlayer(self);
    chatStartInput("x", false);
    EXPECT_TRUE(chatInputHasFocus());
    EXPECT_EQ(chatInputText(), "x");
}

TEST_F(ChatInput, ChatSetTakesLettersAndJoinedChannels) {
    struct Case {
        const char* text;
        int type;
    };
    // Letters work in either case, as "B" shows, and "g" and "z" lead to the same type.
    const Case cases[] = {{"l", 10}, {"B", 11}, {"r", 12}, {"t", 8}, {"s", 9}, {"p", 46},
                          {"f", 13}, {"a", 21}, {"c", 30}, {"g", 49}, {"z", 49}};
    for (const Case& c : cases) {
        chatSetDefaultChannel(c.text);
        EXPECT_EQ(chatInputChannelType(), c.type) << c.text;
    }
    // Sets a known type first, so the check after the refused "xyz" proves that the old choice
    // stays.
    chatSetDefaultChannel("t");
    chatSetDefaultChannel("xyz");
    EXPECT_TRUE(refused("ChatChannelError"));
    EXPECT_EQ(chatInputChannelType(), kChatTeam);
    joined("Foo");
    // The name is matched without case, but the input line keeps the channel's own spelling.
    chatSetDefaultChannel("foo");
    EXPECT_EQ(chatInputChannelType(), kChatUserChannelInput);
    EXPECT_EQ(chatInputChannelName(), "Foo");
}

// The ring is 8, 9, 10, 11, 12, 13, 21 and back to 8. A type outside it, such as 35 or 30, also
// goes to 8.
TEST_F(ChatInput, ChatCycleWalksTheDefaultChannels) {
    const int from[] = {8, 9, 10, 11, 12, 13, 21, 35, 30};
    const int to[] = {9, 10, 11, 12, 13, 21, 8, 8, 8};
    for (size_t i = 0; i < std::size(from); ++i) {
        chatSetInputChannelType(from[i]);
        chatCycleChannel();
        EXPECT_EQ(chatInputChannelType(), to[i]) << from[i];
    }
}

TEST_F(ChatInput, ButtonsLevelingPactAndTheLabel) {
    EXPECT_EQ(chatChannelButtons(true).size(), 12u);
    EXPECT_EQ(chatChannelButtons(false).size(), 11u);
    chatChannelButtonClick(kChatLevelingPact);
    EXPECT_EQ(chatInputChannelType(), kChatLevelingPact);
    // Being in the pact keeps the type; only the call with false sends it back to local.
    chatInputCheckLevelingPact(true);
    EXPECT_EQ(chatInputChannelType(), kChatLevelingPact);
    chatInputCheckLevelingPact(false);  // left the pact
    EXPECT_EQ(chatInputChannelType(), kChatLocal);

    // A user channel without the chat server falls back to local.
    chatClientResetForTests();
    joined("Foo");
    chatSetInputChannelName("Foo");
    chatSetInputChannelType(kChatUserChannelInput);
    // Foo still counts as joined on the client, so it is the lost server connection that makes the
    // reconcile change the type.
    chatChannelLabelReconcile();
    EXPECT_EQ(chatInputChannelType(), kChatLocal);
    chatSetInputChannelType(kChatActiveTabChannel);
    chatFilterSelect(errors);
    // With the active tab as input channel, the label is that tab's name and a colon.
    EXPECT_EQ(chatChannelLabelText(), "Errors:");
}

TEST_F(ChatInput, TellReplyFillsTheLine) {
    chatSetLastTellSender("@Veraviri");
    chatStartTellReply();
    // The comma and space end the name, so the player can type the message straight away.
    EXPECT_EQ(chatInputText(), "/t @Veraviri, ");
    EXPECT_TRUE(chatInputHasFocus());
}

}  // namespace
