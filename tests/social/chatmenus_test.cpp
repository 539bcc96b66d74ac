// The chat context menus: the link menus' rows and what they run or start (names quoted), the
// operator rows of a handle's menu by the channel it spoke in, the channel menu's ticks and the
// chat window menu's greyed rows and tab actions.
#include "social/chatmenus.h"

#include <gtest/gtest.h>

#include <string>

#include "social/chatcmds.h"
#include "social/chatinput.h"
#include "social/chatmembers.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "socialfixture.h"

namespace {

using chattest::serverLines;

// Each test starts with rebuilt menus, a logged-in chat service and an empty list of recorded
// server lines. The tests set a menu's subject through a link call, read row states and run rows
// by name, then check the input text or the lines sent.
class ChatMenus : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        chatMenusResetForTests();
        chatMenusBuild();
        chatLogin();
        // Drops whatever the login recorded, so that a test can take an empty list to mean that
        // its own action sent nothing.
        serverLines().clear();
    }
    void TearDown() override {
        chatMenusResetForTests();
        SocialFixture::TearDown();
    }
};

TEST_F(ChatMenus, ThePlayerNameMenu) {
    // The name holds "$$" on purpose: the subject and the quoted commands must keep it whole,
    // while text started in the input line must have it split.
    textLinkInteract("Ova$$rendi");
    EXPECT_EQ(chatMenuSubject(), "Ova$$rendi");
    const std::vector<std::string> expect = {"CMchatlinkSendTell",    "CMchatlinkSendTellToTeamLeader",
                                             "CMInviteTeamString",    "CMInviteLeagueString",
                                             "CMchatlinkSendTellToLeagueLeader",
                                             "CMGetGlobal",           "CMAddFriendString",
                                             "CMAddNoteString",       "-",
                                             "CMchatlinkIgnore",      "CMchatlinkIgnoreSpammer"};
    // The whole list is compared in order, so a row added, dropped or moved fails here.
    EXPECT_EQ(shown(chatPlayerMenu()), expect);
    run(chatPlayerMenu(), "CMchatlinkSendTellToLeagueLeader");
    EXPECT_EQ(chatInputText(), "/tll Ova$ $rendi, ") << "the started text never holds a \"$$\"";
    run(chatPlayerMenu(), "CMInviteTeamString");
    run(chatPlayerMenu(), "CMchatlinkIgnore");
    EXPECT_TRUE(lineSent("i \"Ova$$rendi\""));
    EXPECT_TRUE(lineSent("ignore \"Ova$$rendi\""));
}

// From a channel the player operates the handle's menu offers silence and kick; from one they do
// not operate, or from a tell (channel "0"), it does not.
TEST_F(ChatMenus, OperatedChannelsOfferSilenceAndKick) {
    ChatChannel* plaza = joined("Plaza");
    ChatChannel* docks = joined("Docks");
    // The two channels differ only in the operator bit, so a difference in the operator rows can
    // come from nothing else.
    plaza->self.mode = kChatModeMayJoin | kChatModeMaySend | kChatModeOp;
    docks->self.mode = kChatModeMayJoin | kChatModeMaySend;
    chatChannelUserSet(plaza, "Quillan", 0, kChatModeMayJoin);  // may not send
    const struct {
        const char* link;
        bool operatorRows;
    } cases[] = {
        {"\"Quillan\" \"Plaza\"", true},
        {"\"Quillan\" Plaza", true},
        {"\"Quillan\" \"Docks\"", false},
        {"\"Quillan\" 0", false},
        {"\"Quillan\" \"Nowhere\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        textLinkInteractGlobal(c.link);
        EXPECT_EQ(chatMenuSubject(), "Quillan");
        // Compares two booleans: a false case accepts any state but available, so hidden and
        // greyed rows both pass.
        EXPECT_EQ(stateOf(chatGlobalMenu(), "CMKick") == CM_AVAILABLE, c.operatorRows);
    }
    // The loop ended on the "Nowhere" link, so the subject is set again; the rows act on the last
    // link used.
    textLinkInteractGlobal("\"Quillan\" \"Plaza\"");
    EXPECT_EQ(stateOf(chatGlobalMenu(), "CMUnSilence"), CM_AVAILABLE) << "a member who may not send";
    run(chatGlobalMenu(), "CMUnSilence");
    run(chatGlobalMenu(), "CMKick");
    run(chatGlobalMenu(), "CMchatlinkIgnoreSpammer");
    // Lifting the silence adds the send right, and a kick takes the join right away, both through
    // the same usermode command.
    EXPECT_TRUE(lineSent("shardcomm usermode \"Plaza\" \"Quillan\" \"+send\""));
    EXPECT_TRUE(lineSent("shardcomm usermode \"Plaza\" \"Quillan\" \"-join\""));
    EXPECT_TRUE(lineSent("ignore_spammer  \"@Quillan\""));
    // The member now has the send right, and the row state follows without a new link call: it is
    // worked out when asked for.
    chatChannelUserSet(plaza, "Quillan", 0, kChatModeMayJoin | kChatModeMaySend);
    EXPECT_EQ(stateOf(chatGlobalMenu(), "CMSilence"), CM_AVAILABLE);
    run(chatGlobalMenu(), "CMchatlinkSendTell");
    EXPECT_EQ(chatInputText(), "/t @Quillan, ");
}

TEST_F(ChatMenus, TheChannelLinkMenu) {
    ChatChannel* plaza = joined("Old Plaza");
    // A channel name with a space arrives as two arguments and must be joined again into "Old
    // Plaza".
    textLinkChannel("Old", "Plaza");
    EXPECT_EQ(chatMenuSubject(), "Old Plaza");
    EXPECT_EQ(shown(chatChannelLinkMenu()),
              (std::vector<std::string>{"CMSendMessage", "CMListMembers", "CMSetChannelColor", "-", "CMLeaveChannel"}));
    // Assigns the whole mode, and the same menu then offers rows that the list above did not show.
    plaza->self.mode = kChatModeAdmin8;
    EXPECT_EQ(stateOf(chatChannelLinkMenu(), "CMSetMotd"), CM_AVAILABLE);
    run(chatChannelLinkMenu(), "CMSetDescription");
    EXPECT_EQ(chatInputText(), "/chan_desc \"Old Plaza\" ");
    run(chatChannelLinkMenu(), "CMLeaveChannel");
    EXPECT_TRUE(lineSent("shardcomm leave \"Old Plaza\""));
}

TEST_F(ChatMenus, TheChannelMenuTicksTheInputChannel) {
    joined("Plaza");
    joined("Docks");
    chatSetInputChannelType(kChatTeam);
    ContextMenu* m = chatInputChannelMenu();
    EXPECT_EQ(stateOf(m, "CMTeam"), CM_AVAILABLE_CHECKED);
    EXPECT_EQ(stateOf(m, "CMLocal"), CM_AVAILABLE);
    // Running a channel's row sets both the input type and the channel name, and the tick needs
    // both to tell Docks from Plaza.
    run(m, "Docks");
    EXPECT_EQ(chatInputChannelType(), kChatUserChannelInput);
    EXPECT_EQ(chatInputChannelName(), "Docks");
    EXPECT_EQ(stateOf(m, "Docks"), CM_AVAILABLE_CHECKED);
    EXPECT_EQ(stateOf(m, "Plaza"), CM_AVAILABLE);
    chatClientResetForTests();  // the channel rows go with the chat service
    EXPECT_EQ(stateOf(m, "Plaza"), CM_HIDDEN);
}

TEST_F(ChatMenus, TheWindowMenuGreysAndActs) {
    ChatWindow* w = chatWindowByIndex(0);
    ContextMenu* m = chatWindowMenu(0);
    // Stops one short of the limit: with 14 channels the row is still available, and the reserved
    // one below makes 15.
    for (int i = 0; i < 14; ++i) joined(("Chan" + std::to_string(i)).c_str());
    EXPECT_EQ(stateOf(m, "CMCreateChannel", w), CM_AVAILABLE);
    chatChannelCreate("Reserved", true);
    EXPECT_EQ(stateOf(m, "CMCreateChannel", w), CM_UNAVAILABLE) << "15 joined or reserved";
    EXPECT_EQ(stateOf(m, "CMJoinChannel", w), CM_UNAVAILABLE);
    // Deleting the tab leaves the channels only it shows and keeps those another tab shows.
    ChatChannel* sole = chatJoinedChannelFind("Chan0");
    ChatChannel* shared = chatJoinedChannelFind("Chan1");
    // Chan0 is shown by this tab alone and Chan1 also by "Other", so deleting the tab may leave
    // only Chan0.
    chatFilterAttachChannel(notices, sole);
    chatFilterAttachChannel(notices, shared);
    ChatFilter* other = tabIn(1, "Other");
    chatFilterAttachChannel(other, shared);
    EXPECT_EQ(stateOf(m, "CMDeleteChatTab", w), CM_AVAILABLE);
    run(m, "CMDeleteChatTab", w);
    EXPECT_EQ(chatFilterFindByName("Notices"), nullptr);
    // The tab was destroyed by the menu row, so the fixture's pointer is cleared before anything
    // can use it again.
    notices = nullptr;
    EXPECT_TRUE(lineSent("shardcomm leave \"Chan0\""));
    EXPECT_FALSE(lineSent("shardcomm leave \"Chan1\""));
    EXPECT_EQ(stateOf(m, "CMDeleteChatTab", w), CM_UNAVAILABLE) << "no tab selected in the pane";
}

// The chat handle dialog's change button asks for a new handle; an empty answer sends nothing.
TEST_F(ChatMenus, TheHandleChangeAsksForANewHandle) {
    chatHandleChangeDialog();
    answerFirst("");
    EXPECT_TRUE(serverLines().empty());
    // The first answer used up the dialog, so it is opened again for the second.
    chatHandleChangeDialog();
    answerFirst("Veravira");
    EXPECT_TRUE(lineSent("shardcomm name \"Veravira\""));
}

}  // namespace
