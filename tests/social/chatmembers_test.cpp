// The channel members tab: rights, the list and its selection, buttons, invite rules and the
// requests' quoting.
#include <string>
#include <vector>

#include "chatfixture.h"
#include "protocol/chatclient.h"
#include "social/chatmembers.h"
#include "widgets/uilistview.h"

namespace {

using chattest::ChatFixture;
using chattest::serverLines;

// Holds the request lines of the members tab, apart from serverLines(), so the tests can compare
// the whole list without other traffic.
std::vector<std::string> g_lines;

// Sets up a logged-in chat client with "Plaza", a joined channel where the own player is an
// operator. Changes to the model reach the members tab through the hooks, the tab rebuilds its
// list on the next update, and its requests end up in g_lines.
class ChannelMembers : public ChatFixture {
protected:
    ChatChannel* plaza = nullptr;
    ChatModelHooks savedModel{};
    void SetUp() override {
        ChatFixture::SetUp();
        savedModel = chatModelHooks();
        ChatModelHooks m = savedModel;  // as the start-up installs them
        m.channelMembersRefresh = &channelMembersRefresh;
        m.channelMembersChanged = &channelMembersChanged;
        m.channelMembersShown = &channelMembersShown;
        m.channelMembersShow = &channelMembersShow;
        m.channelMembersForgetUser = &channelMembersForgetUser;
        chatSetModelHooks(m);
        channelMembersResetForTests();
        channelMembersSetRunnerForTests([](const char* line) { return g_lines.push_back(line), 1; });
        g_lines.clear();
        connectChatServer("Veraviri");
        plaza = joined("Plaza");
        // The own player's rights in a channel are kept in self, apart from the members list. A
        // test that needs the player as a row adds it with member().
        plaza->self.mode = kChatModeMayJoin | kChatModeMaySend | kChatModeOp;
    }
    // The hooks are put back last, so the base can still destroy the channels with the tab's hooks
    // in place.
    void TearDown() override {
        channelMembersResetForTests();
        chatClientResetForTests();
        ChatFixture::TearDown();
        chatSetModelHooks(savedModel);
    }
    // Logs in by feeding the client the server's own messages, "Login" and then "LoginEnd". A
    // failed ASSERT leaves only this function, so SetUp would go on after it.
    static void connectChatServer(const char* handle) {
        chatClientResetForTests();
        // The receiver takes writable char pointers, so the words live in strings that last until
        // the call returns.
        std::string words[] = {"Login", "0", handle, "Ixatrel"};
        char* p[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data()};
        ASSERT_TRUE(chatReceiveMessage(p, 4));
        std::string end = "LoginEnd";
        char* q[] = {end.data()};
        ASSERT_TRUE(chatReceiveMessage(q, 1));
    }
    // Adds the member through the model's own call, so the change hooks run as they would for a
    // server message, and then looks up the stored object.
    ChatChannelUser* member(const char* handle, int mode, int dbId = 0) {
        chatChannelUserSet(plaza, handle, dbId, mode);
        return chatChannelFindUser(plaza, handle);
    }
};

TEST_F(ChannelMembers, RightsFollowTheModeBits) {
    // Both op and admin include the send bit, so these members can speak and differ only in rank.
    const int send = kChatModeMaySend, op = kChatModeOp | send, admin = kChatModeAdmin8 | send;
    ChatChannelUser me{"Me", op, 1}, admin1{"A", admin, 2}, member1{"M", send, 3}, quiet{"Q", 0, 4};
    ChatChannelUser boss{"Boss", admin, 5};
    struct Case {
        const ChatChannelUser* me;
        const ChatChannelUser* target;
        bool silence, unsilence, kick, promote;
    };
    // Silence and unsilence never both hold: the first needs a target who may send, the second one
    // who may not. An administrator may silence or promote another administrator, but not kick
    // one.
    const Case cases[] = {
        {&me, &member1, true, false, true, true},
        {&me, &quiet, false, true, true, true},
        {&me, &admin1, false, false, false, false},  // an operator has no rights over an administrator
        {&me, &me, false, false, false, false},      // nor over themselves
        {&boss, &admin1, true, false, false, true},  // administrators are never kicked
        {&member1, &quiet, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(chatChannelMaySilence(c.me, c.target), c.silence) << c.me->handle << " " << c.target->handle;
        EXPECT_EQ(chatChannelMayUnsilence(c.me, c.target), c.unsilence) << c.me->handle << " " << c.target->handle;
        EXPECT_EQ(chatChannelMayKick(c.me, c.target), c.kick) << c.me->handle << " " << c.target->handle;
        EXPECT_EQ(chatChannelMayMakeOperator(c.me, c.target), c.promote) << c.me->handle << " " << c.target->handle;
    }
}

TEST_F(ChannelMembers, InvitationsStopAtTheCap) {
    // Stops one short of the cap. The count is that of the members list, which does not include
    // the own player here.
    for (int i = 0; i < kChatChannelInviteCap - 1; ++i) member(("m" + std::to_string(i)).c_str(), kChatModeMaySend);
    ASSERT_EQ(plaza->members.size(), size_t(kChatChannelInviteCap - 1));
    EXPECT_TRUE(chatChannelCanInvite(plaza));
    ASSERT_TRUE(channelMembersUpdate(plaza));
    auto hasInvite = [&] {
        for (const ChannelMemberButton& b : channelMembersButtons(plaza))
            if (std::string(b.key) == "ChannelInviteButton") return true;
        return false;
    };
    EXPECT_TRUE(hasInvite());
    // The menu entry gives 3 while an invitation is possible and 1 once the cap is reached.
    EXPECT_EQ(channelInviteMenuVisibility(0, {}), 3);
    member("last", kChatModeMaySend);
    EXPECT_FALSE(chatChannelCanInvite(plaza));
    EXPECT_FALSE(hasInvite());
    EXPECT_EQ(channelInviteMenuVisibility(0, {}), 1);
    // A public channel lets plain members invite, below the cap.
    ChatChannel* open = joined("Open");
    open->mode = kChatModeMayJoin;
    // No operator bit here, so the right to invite comes from the channel's own join bit. Clearing
    // that bit below takes it away.
    open->self.mode = kChatModeMayJoin | kChatModeMaySend;
    EXPECT_TRUE(chatChannelCanInvite(open));
    open->mode = 0;
    EXPECT_FALSE(chatChannelCanInvite(open));
}

TEST_F(ChannelMembers, TheSelectionSurvivesARebuildWhileTheMemberStays) {
    // Added out of order and in mixed case, so the checks below prove a sort without case: Ann,
    // bob, zed.
    member("zed", kChatModeMaySend);
    ChatChannelUser* ann = member("Ann", kChatModeMaySend);
    member("bob", kChatModeMaySend);
    ASSERT_TRUE(channelMembersUpdate(plaza));
    ASSERT_EQ(channelMembersList().size(), 3u);
    EXPECT_EQ(channelMembersList()[0]->handle, "Ann");
    EXPECT_EQ(channelMembersList()[2]->handle, "zed");
    channelMembersSelect(ann);
    member("carl", kChatModeMaySend);  // the server reports a change
    EXPECT_TRUE(channelMembersRebuildPending());
    // A change only marks the list as pending; this call does the rebuild.
    channelMembersUpdate(plaza);
    // The lookup ignores case, so "ann" finds "Ann".
    EXPECT_EQ(channelMembersSelected(), chatChannelFindUser(plaza, "ann"));
    chatChannelUserRemove("Ann", plaza);
    channelMembersUpdate(plaza);
    EXPECT_EQ(channelMembersSelected(), nullptr);
    // Three members again, as carl came and Ann went: bob, carl and zed.
    EXPECT_EQ(channelMembersList().size(), 3u);
    // Without the chat server, or before the server confirmed the join, nothing shows.
    chatClientResetForTests();
    EXPECT_FALSE(channelMembersUpdate(plaza));
    EXPECT_TRUE(channelMembersList().empty());
}

TEST_F(ChannelMembers, ButtonsOfAnOperator) {
    ChatChannelUser* me = member("Veraviri", kChatModeMaySend | kChatModeOp);
    ChatChannelUser* admin = member("Boss", kChatModeMaySend | kChatModeAdmin8);
    ChatChannelUser* quiet = member("Quiet", 0);
    channelMembersUpdate(plaza);
    // Selects a member and writes the buttons in order as one string, with "+" for enabled and "-"
    // for disabled, so a single comparison covers keys, order and state.
    auto buttons = [&](ChatChannelUser* selected) {
        channelMembersSelect(selected);
        std::string out;
        for (const ChannelMemberButton& b : channelMembersButtons(plaza))
            out += std::string(b.key) + (b.enabled ? "+ " : "- ");
        return out;
    };
    // The public button is offered because Plaza's mode has no join bit. Buttons that cannot act
    // on the selected member stay in place but disabled.
    EXPECT_EQ(buttons(me), "SilenceButton- KickUserButton- MakeOperatorButton- MakeChannelPublic+ "
                           "ChannelInviteButton+ LeaveChannelButton+ ");
    EXPECT_EQ(buttons(admin), "SilenceButton- KickUserButton- MakeOperatorButton- MakeChannelPublic+ "
                              "ChannelInviteButton+ LeaveChannelButton+ ");
    // Quiet has no send bit, so the first button turns from silence into unsilence.
    EXPECT_EQ(buttons(quiet), "UnsilenceButton+ KickUserButton+ MakeOperatorButton+ MakeChannelPublic+ "
                              "ChannelInviteButton+ LeaveChannelButton+ ");
    // A plain member only leaves.
    me->mode = kChatModeMaySend;
    // Without the operator bit the other buttons are gone altogether, not just disabled, even
    // though a member is still selected.
    EXPECT_EQ(buttons(quiet), "LeaveChannelButton+ ");
    // Member rows.
    EXPECT_EQ(channelMemberColour(admin, false), 0xff8888ffu);
    // A selected row is white whatever the member's rank.
    EXPECT_EQ(channelMemberColour(admin, true), 0xffffffffu);
    EXPECT_STREQ(channelMemberIcon(quiet), "Temporary_GimpStick.tga");
    // The icon marks members who may not send; one who may has none.
    EXPECT_EQ(channelMemberIcon(me), nullptr);
}

// Names are sent inside quotes, where a quote of their own would end the argument early. Such
// quotes are dropped, so Odd "Room" goes out as Odd Room, while "$$" stays as it is within the
// quotes.
TEST_F(ChannelMembers, RequestsQuoteForeignNamesAndHandles) {
    ChatChannel* odd = joined("Odd \"Room\"");
    odd->self.mode = kChatModeMaySend | kChatModeOp;
    ChatChannelUser* mallory = nullptr;
    chatChannelUserSet(odd, "mal\"lory $$quit", 0, kChatModeMaySend);
    // The member just added is the last in the list.
    mallory = odd->members.back();
    channelMembersUpdate(odd);
    channelMembersSelect(mallory);
    // The key names the action and the current selection gives the member, so the selection has to
    // be made first.
    channelMembersPress("KickUserButton", odd);
    channelMembersPress("MakeChannelPrivate", odd);
    channelInviteByName(odd->name.c_str(), "Eve\" $$quit");
    // The number is not passed on as given: 9 goes out as 4.
    channelInviteSupergroup(odd->name.c_str(), 9);
    EXPECT_EQ(g_lines, (std::vector<std::string>{
                           "chan_usermode \"Odd Room\" \"mallory $$quit\" \"-join\"",
                           "chan_mode \"Odd Room\" -join",
                           "chan_invite \"Odd Room\" \"Eve $$quit\"",
                           "chan_invite_sg \"Odd Room\" 4",
                       }));
}

TEST_F(ChannelMembers, TheInviteSubmenuUsesWhatTheTargetHas) {
    member("Known", kChatModeMaySend, 77);
    // The fields are name, handle and database id. The first two targets each match Known by one
    // of them, which is enough to disable the entry; the third matches nobody.
    ChannelInviteTarget byHandle{"", "Known", 0}, byId{"", "", 77}, fresh{"", "Newcomer", 0};
    EXPECT_FALSE(channelInviteEntryEnabled(plaza, byHandle));
    EXPECT_FALSE(channelInviteEntryEnabled(plaza, byId));
    EXPECT_TRUE(channelInviteEntryEnabled(plaza, fresh));
    // The index picks the channel, and Plaza is the only one here. A target with a name is invited
    // by it, while one with just a handle gets "@" in front.
    channelInviteSubmenuRun(0, {"Hero Name", "", 0});
    channelInviteSubmenuRun(0, fresh);
    EXPECT_EQ(g_lines, (std::vector<std::string>{"chan_invite \"Plaza\" \"Hero Name\"",
                                                 "chan_invite \"Plaza\" \"@Newcomer\""}));
    ChatFilter* errors = tabIn(0, "Errors", {kChatError});
    // An empty target has nothing to invite by and ends in an error line.
    channelInviteSubmenuRun(0, {});
    EXPECT_TRUE(anyLineHas(errors, "NoTargetError"));
}

}  // namespace

namespace {

// The tab draws its members through the widgets' list view: one handle column sorted without
// case, the caption naming the count (public or private), the selection shared both ways.
TEST_F(ChannelMembers, TheListViewShowsTheMembersUnderItsCaption) {
    msLoadFromMemory(store, "\"ChannelUserListViewCaption\", \"Members: {Count}\"\r\n"
                            "\"PrivateChannelUserListViewCaption\", \"Private members: {Count}\"\r\n");
    // The count is a number, so both captions need %d here before they can be filled in.
    msReadTypesFromMemory(store, "\"ChannelUserListViewCaption\" {Count, %d}\n"
                                 "\"PrivateChannelUserListViewCaption\" {Count, %d}\n");
    // Added from crew29 down to crew0, so finding crew0 right after Ann shows that the view sorted
    // them.
    for (int i = 0; i < 30; ++i) member(("crew" + std::to_string(29 - i)).c_str(), kChatModeMaySend);
    ChatChannelUser* ann = member("Ann", kChatModeMaySend);
    EXPECT_EQ(channelMembersView(), nullptr) << "made on first use";
    channelMembersTab(0, 0, 0, 300, 200, 1, 0xffffffffu, plaza);
    // The later draws reuse this view, so the pointer stays good for the whole test.
    const UIListView* v = channelMembersView();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->header->columns.size(), 1u);
    EXPECT_EQ(v->header->columns[0]->name, kListHandleColumn);
    ASSERT_EQ(v->items.size(), 31u);
    EXPECT_EQ(v->items[0], ann);
    EXPECT_EQ(static_cast<ChatChannelUser*>(v->items[1])->handle, "crew0");
    // Plaza's mode has no join bit yet, which makes it private; 30 crew and Ann give 31.
    EXPECT_EQ(v->header->columns[0]->caption, "Private members: 31");
    EXPECT_EQ(v->rowCallback != nullptr, true);
    EXPECT_TRUE(v->flags & kListHoverable);

    plaza->mode = kChatModeMayJoin;  // a public channel
    // The selection is made in the tab and reaches the view with the next draw.
    channelMembersSelect(ann);
    channelMembersTab(0, 0, 0, 300, 200, 1, 0xffffffffu, plaza);
    EXPECT_EQ(v->header->columns[0]->caption, "Members: 31");
    EXPECT_EQ(v->selected, ann);
    // Of the 200 units of height the list may use at most 200 - 83 - 6 = 111.
    EXPECT_LE(float(v->height), 200.0f - 83 - 6) << "the button row keeps its room";

    // Removing the selected member has to clear the view's selection as well, or it would keep
    // pointing at a member who is gone.
    chatChannelUserRemove("Ann", plaza);
    channelMembersTab(0, 0, 0, 300, 200, 1, 0xffffffffu, plaza);
    EXPECT_EQ(v->items.size(), 30u);
    EXPECT_EQ(v->selected, nullptr);
}

}  // namespace
