// The chat-service client: refusals by name, argument count and length; login and its replay;
// channels, members and their modes; invitations answered oldest first; private messages;
// the friend and ignore messages handed to the lists; the status and channel-status vocabularies; and the
// console lines built from the server's names.
#include "protocol/chatclient.h"

#include "app/cmdparse.h"
#include "gamecmdtest.h"
#include "mapserver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

using namespace gctest;
using maptest::rec;

namespace {

// Each test hands the client the service's messages as word lists and reads the effect from
// chatClientState(), the recorder behind rec() and the calls logged in game().
class ChatClient : public GameCmdTest {
protected:
    // The base set-up runs first, then the entity services are set over it. The access level is
    // read through level_ at each call, so a test can change it after set-up and the next refusal
    // already follows the new value.
    void SetUp() override {
        GameCmdTest::SetUp();
        // The player's access level decides whether refusals are explained.
        svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return level_; }});
    }
    // The words are copied because the client takes them as writable char pointers. The pointers
    // are gathered only once the vector of copies is complete, since a growing vector would move
    // its strings. They die with this call, so whatever the client keeps must be its own copy. The
    // message name counts as a word: {"SysMsg", "Silenced", "Quillan", "30"} is passed with a
    // count of 4.
    static bool receive(std::initializer_list<std::string> words) {
        std::vector<std::string> copies(words);
        std::vector<char*> pointers;
        for (std::string& w : copies) pointers.push_back(w.data());
        return chatReceiveMessage(pointers.data(), int(pointers.size()));
    }
    // Makes "Veraviri" the player's own handle, which the tests use to tell the player's messages
    // from other members'. With replay "1" the client stays in its quiet replay state until
    // "LoginEnd" comes. A failed assertion here leaves only this helper; the calling test goes on.
    static void login(const char* replay = "0") { ASSERT_TRUE(receive({"Login", replay, "Veraviri", "Ixatrel"})); }
    // Looks the channel up by its exact name, null when the client doesn't hold it. The pointer
    // leads into the client's own state, so the tests ask again after each message rather than
    // keep it.
    static const ChatClientChannel* channel(const char* name) {
        for (const ChatClientChannel& c : chatClientState()->channels)
            if (c.name == name) return &c;
        return nullptr;
    }
    // Static so that the lambda in SetUp can read it without a capture. It therefore outlives a
    // single test, and a test that raises it must set it back to 0.
    static inline int level_ = 0;
};

TEST_F(ChatClient, RefusalsByNameCountAndLength) {
    // One row for each kind of refusal, with two for length: a message text of 1001 characters is
    // one over the 1000 taken at the end of this test. The reason only labels a failing row in the
    // trace; the check itself counts chat lines.
    const struct {
        std::vector<std::string> words;
        const char* why;
    } cases[] = {
        {{"NoSuchMessage", "x"}, "BadCommand"},
        {{"Name", "only-one"}, "WrongParamsLong"},
        {{"UserMsg", "Quillan", std::string(1001, 'x')}, "ParamTooLong"},
        {{"Name", std::string(22, 'h'), "b"}, "ParamTooLong"},
    };
    for (int access : {0, 9}) {
        level_ = access;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.why);
            // Emptied before every row, so that the count of exactly one line belongs to this
            // refusal alone.
            rec().chat.clear();
            std::vector<std::string> copies = c.words;
            std::vector<char*> pointers;
            for (std::string& w : copies) pointers.push_back(w.data());
            EXPECT_FALSE(chatReceiveMessage(pointers.data(), int(pointers.size())));
            // Only players with an access level learn why.
            if (access) EXPECT_EQ(rec().chat.size(), 1u);
            else EXPECT_TRUE(rec().chat.empty());
        }
    }
    level_ = 0;
    // At the limit, and names in any case, are taken.
    EXPECT_TRUE(receive({"usermsg", "Quillan", std::string(1000, 'x')}));
}

TEST_F(ChatClient, LoginReplayAndChannels) {
    EXPECT_FALSE(chatClientState()->connected);
    login("1");
    EXPECT_TRUE(chatClientState()->connected);
    EXPECT_TRUE(chatClientState()->loginReplay);
    EXPECT_EQ(chatClientState()->handle, "Veraviri");
    EXPECT_TRUE(rec().chat.empty()) << "no handle notice while replaying";
    EXPECT_EQ(rec().console.back(), "Chatserver login: Veraviri, Ixatrel");

    // The player's join during the replay is silent; a reserved channel becomes joined.
    ASSERT_TRUE(receive({"Reserve", "Harbour"}));
    EXPECT_TRUE(channel("Harbour")->reserved);
    // The player's own join turns the reserved entry into a joined one. The mode letters are "jso"
    // and the last word is the flag that decides about the default channel.
    ASSERT_TRUE(receive({"Join", "Harbour", "Veraviri", "3", "jso", "1"}));
    EXPECT_TRUE(rec().chat.empty());
    EXPECT_FALSE(channel("Harbour")->reserved);
    // The letter s adds no flag of its own: "jso" gives join and operator. Its absence is what
    // counts, as the plain "j" further down gives join and silenced.
    EXPECT_EQ(channel("Harbour")->modes, kChatModeJoin | kChatModeOperator);
    EXPECT_TRUE(called("chatSettings"));
    EXPECT_FALSE(called("defaultChannel Harbour")) << "flag 1 keeps the tab's default";
    ASSERT_TRUE(receive({"LoginEnd"}));

    // After it, joins are told; another member's join adds a member with its modes.
    ASSERT_TRUE(receive({"Join", "Docks", "Veraviri", "1", "js", "0"}));
    EXPECT_EQ(rec().chat.back(), "3:JoinedChannelNotification");
    // The last word was "0" this time, so the new channel does become the default, unlike Harbour
    // with its "1".
    EXPECT_TRUE(called("defaultChannel Docks"));
    ASSERT_TRUE(receive({"Join", "Docks", "Quillan", "2", "j", "1"}));
    // Two members: the player, added by the own join, and Quillan.
    ASSERT_EQ(channel("Docks")->members.size(), 2u);
    EXPECT_EQ(channel("Docks")->members[1].modes, kChatModeJoin | kChatModeSilenced);
    EXPECT_STREQ(chatMemberIcon(channel("Docks")->members[1].modes), nullptr) << "silenced: no icon";
    // Admin wins over operator when both are set, and a member with no modes still has an icon;
    // only the silenced one above gets null.
    EXPECT_STREQ(chatMemberIcon(kChatModeAdmin | kChatModeOperator), "Temporary_HolyShotgunShells.tga");
    EXPECT_STREQ(chatMemberIcon(kChatModeOperator), "MissionPicker_icon_star.tga");
    EXPECT_STREQ(chatMemberIcon(0), "Temporary_GimpStick.tga");

    // Another member leaving takes just that member out; the player's own leave, next, drops the
    // whole channel. Its last word "1" makes the notice a kick.
    ASSERT_TRUE(receive({"Leave", "Docks", "Quillan", "0"}));
    EXPECT_EQ(channel("Docks")->members.size(), 1u);
    ASSERT_TRUE(receive({"Leave", "Docks", "Veraviri", "1"}));
    EXPECT_EQ(channel("Docks"), nullptr);
    EXPECT_EQ(rec().chat.back(), "3:KickedFromChannelNotification");
    // Leaving an unknown channel is told to the player as an error, yet the message counts as
    // received: the return value speaks of the message's form, not of its outcome.
    ASSERT_TRUE(receive({"Leave", "Nowhere", "Veraviri", "1"}));
    EXPECT_EQ(rec().chat.back(), "15:ChannelLeaveErr");

    // Inviting needs a channel the player may invite into.
    EXPECT_TRUE(chatChannelCheckInvite("Harbour"));
    EXPECT_FALSE(chatChannelCheckInvite("Docks"));
    EXPECT_EQ(rec().chat.back(), "15:NotInChannel");
}

TEST_F(ChatClient, InvitationsAnswerTheOldestFirst) {
    // A copy of the services in place, so that only the player's name is replaced and the rest
    // keeps working.
    MapLinkServices m = commMapServices();
    m.playerName = []() -> const char* { return "Veraviri"; };
    commSetMapServices(m);
    login();
    rec().chat.clear();
    ASSERT_TRUE(receive({"Invite", "Harbour", "Quillan"}));
    ASSERT_TRUE(receive({"InviteReminder", "Docks"}));
    EXPECT_EQ(chatClientState()->invitations, (std::vector<std::string>{"Harbour", "Docks"}));
    ASSERT_EQ(rec().dialogs.size(), 2u);
    // The box pressed is the one opened for Docks, but Harbour leaves the queue, which goes from
    // {Harbour, Docks} to {Docks}. The other box then answers Docks and empties it.
    rec().dialogs.back().onYes();  // whichever box: the oldest channel is answered
    EXPECT_EQ(chatClientState()->invitations, (std::vector<std::string>{"Docks"}));
    rec().dialogs.front().onNo();
    EXPECT_TRUE(chatClientState()->invitations.empty());
    // Leaves one invitation open, so that the second login has something to drop.
    ASSERT_TRUE(receive({"Invite", "Harbour", "Quillan"}));

    // A new login drops the boxes and the queue.
    login();
    EXPECT_TRUE(chatClientState()->invitations.empty());

    // Without a player the invitation is declined at once.
    m.playerName = []() -> const char* { return nullptr; };
    commSetMapServices(m);
    rec().chat.clear();
    ASSERT_TRUE(receive({"Invite", "Docks", "Quillan"}));
    EXPECT_TRUE(chatClientState()->invitations.empty());
    EXPECT_EQ(rec().chat.back(), "3:CannotAcceptChatInvite");
}

TEST_F(ChatClient, PrivateMessagesAndTheReplyTarget) {
    login();
    rec().chat.clear();
    // The word holds a backslash and an n as two characters; the client turns them into a real
    // line break before showing the text.
    ASSERT_TRUE(receive({"UserMsg", "Quillan", "Hello\\nthere"}));
    EXPECT_EQ(rec().chat.back(), "7:@Quillan: Hello\nthere");
    EXPECT_EQ(chatClientState()->replyTarget, "@Quillan");
    // The reply target follows a rename of the handle it names, keeping its "@". A rename of the
    // player's own handle, next, changes the stored handle instead.
    ASSERT_TRUE(receive({"Name", "Quillan", "Quillanor"}));
    EXPECT_EQ(chatClientState()->replyTarget, "@Quillanor");
    ASSERT_TRUE(receive({"Name", "Veraviri", "Veravira"}));
    EXPECT_EQ(chatClientState()->handle, "Veravira");
    EXPECT_TRUE(called("handleChanged"));
}

// The friend and ignore messages reach the friends window's lists through the client's hooks,
// each with the texts the service sent; the window is refreshed after each friend change.
TEST_F(ChatClient, FriendAndIgnoreMessagesReachTheLists) {
    // Static because the hooks below capture nothing, and cleared because it would keep its
    // entries if the test ran again in the same process.
    static std::vector<std::string> calls;
    calls.clear();
    const ChatClientHooks saved = chatClientHooks();
    ChatClientHooks h = saved;
    h.globalListsClear = [] { calls.push_back("clear"); };
    h.friendStatus = [](const char* handle, const char* number, const char* status, const char* shard) {
        calls.push_back(std::string("friend ") + handle + "|" + number + "|" + status + "|" + shard);
    };
    // The answer steers the client: true for Quillan leads to a refresh of the window, false for
    // anyone else to the "BadUnfriend" line and no refresh.
    h.friendRemove = [](const char* handle) {
        calls.push_back(std::string("unfriend ") + handle);
        return std::string(handle) == "Quillan";
    };
    h.handleRenamed = [](const char* from, const char* to) { calls.push_back(std::string("rename ") + from + ">" + to); };
    h.ignoreSet = [](const char* handle, int id) { calls.push_back(std::string("ignore ") + handle + " " + std::to_string(id)); };
    h.ignoreRemove = [](const char* handle) { calls.push_back(std::string("unignore ") + handle); };
    chatClientSetHooks(h);
    login();
    // Drops what the login logged, so that the refresh count at the end covers only the friend
    // messages.
    game().calls.clear();
    // The status is a single word although it holds spaces and quotes, and it reaches the hook
    // unchanged.
    ASSERT_TRUE(receive({"Friend", "Quillan", "77", "Roreduzaro 3 \"Ixatrel Bay\"", "Ixatrel"}));
    ASSERT_TRUE(receive({"UnFriend", "Quillan"}));
    rec().chat.clear();
    ASSERT_TRUE(receive({"UnFriend", "Nobody"}));
    EXPECT_EQ(rec().chat.back(), "15:BadUnfriend");
    ASSERT_TRUE(receive({"Name", "Quillan", "Quillanor"}));
    // A new ignore and an update both end in the same hook, with the id turned from text into a
    // number.
    ASSERT_TRUE(receive({"SysMsg", "Ignoring", "Ovarendi", "5"}));
    ASSERT_TRUE(receive({"SysMsg", "IgnoringUpdate", "Ovarendi", "6"}));
    ASSERT_TRUE(receive({"SysMsg", "Unignore", "Ovarendi"}));
    // The leading "clear" comes from the login, which is why the hooks are set before it.
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "friend Quillan|77|Roreduzaro 3 \"Ixatrel Bay\"|Ixatrel",
                                               "unfriend Quillan", "unfriend Nobody", "rename Quillan>Quillanor",
                                               "ignore Ovarendi 5", "ignore Ovarendi 6", "unignore Ovarendi"}));
    EXPECT_EQ(std::count(game().calls.begin(), game().calls.end(), "friendRefresh"), 2)
        << "after the status and the removal, not after a refused removal";
    chatClientSetHooks(saved);
}

TEST_F(ChatClient, StatusAndChannelStatusVocabularies) {
    login();
    rec().chat.clear();
    game().calls.clear();
    ASSERT_TRUE(receive({"SysMsg", "CannotInviteAlreadyMember", "Harbour", "Quillan"}));
    ASSERT_TRUE(receive({"SysMsg", "CannotInviteAlreadyMember", "Harbour"})) << "a group-1 key needs 4 words";
    ASSERT_TRUE(receive({"SysMsg", "userMsgSent", "Quillan", "Hi\\tthere"}));
    // The length picks the unit: 2880 minutes are two days, so the text speaks of days, while 30
    // stays in minutes. The handle picks the wording: the player's own gives "you have been
    // silenced", another's "you have silenced".
    ASSERT_TRUE(receive({"SysMsg", "Silenced", "Veraviri", "2880"}));
    ASSERT_TRUE(receive({"SysMsg", "Silenced", "Quillan", "30"}));
    ASSERT_TRUE(receive({"SysMsg", "SpamDurationSet"}));
    ASSERT_TRUE(receive({"SysMsg"}));
    ASSERT_TRUE(receive({"SysMsg", "SomethingNew"}));
    // Eight messages give five lines. The one short of a word, the bare "SysMsg" and the unknown
    // key are received but show nothing.
    EXPECT_EQ(rec().chat, (std::vector<std::string>{"15:CannotInviteAlreadyMember", "7:-->@Quillan: Hi\tthere",
                                                    "14:YouHaveBeenSilencedDays", "3:YouHaveSilencedUserMinutes",
                                                    "16:Spam Duration Set"}));


    ASSERT_TRUE(receive({"Reserve", "Harbour"}));
    ASSERT_TRUE(receive({"SysMsg", "JoinChannelDoesNotExist", "Harbour"}));
    EXPECT_EQ(channel("Harbour"), nullptr) << "taken off the tabs";
    // The name outlives the removed channel here.
    EXPECT_EQ(chatClientState()->retryChannel, "Harbour");

    // One change can carry several modes, and each gives its own line in the order written:
    // "-send" first, then "+operator". The person changed is the word just before the modes, here
    // the player, hence the "You" texts.
    ASSERT_TRUE(receive({"ChanSysMsg", "Docks", "UserModeChange", "Quillan", "Veraviri", "-send+operator"}));
    ASSERT_TRUE(receive({"ChanSysMsg", "Docks", "UserModeChange", "Quillan", "Ovarendi", "-join"}));
    ASSERT_TRUE(receive({"ChanSysMsg", "Docks", "NoPermissionToSendInChannel"}));
    ASSERT_TRUE(receive({"ChanSysMsg", "Docks", "Whatever"}));
    // The log was cleared after the login, so it opens with the tab calls of the Harbour messages.
    // "Whatever" adds no line, though it was received.
    EXPECT_EQ(game().calls, (std::vector<std::string>{"chatTabsUpdate", "chatTabsRemove Harbour",
                                                      "channelLine Docks YouWereSilencedInChannel",
                                                      "channelLine Docks YouBecameChannelOperator",
                                                      "channelLine Docks UserKickedFromChannel",
                                                      "channelLine Docks NoPermissionToSendInChannel"}));
}

// Names the chat service sends become console lines only without what would end them or start
// another command.
TEST_F(ChatClient, ConsoleLinesFromServerNamesAreDefused) {
    login();
    // Collects the console lines in place of sending them; static for the lambda that has no
    // capture.
    static std::vector<std::string> lines;
    lines.clear();
    ConnectionServices net = svcConnections();
    net.mapLinkConnected = [] { return true; };
    net.sendCmdString = [](const char* line) { lines.emplace_back(line); };
    svcSetConnections(net);
    // The quote and both dollar signs are stripped from the name, and what is left joins up into
    // one harmless word: Kovumanequit.
    ASSERT_TRUE(receive({"WhoLocalInvite", "Quillan", "Kov\"umane$$quit"}));
    ASSERT_TRUE(receive({"FriendReq", "Ova$$quit"}));
    // The friend request sends its line only when its box is answered with yes.
    rec().dialogs.back().onYes();
    // The asking handle stands quoted whole: its "$$" cannot start a command of its own.
    EXPECT_EQ(lines, (std::vector<std::string>{"i Kovumanequit", "gfriend \"@Ova$$quit\""}));
}

}  // namespace
