// The friends window's channel tabs: a joined channel's tab draws that channel's members, a
// click targets a member by handle and id, a right click opens the member menu, the invite
// button its menu; the tab control others reach picks tabs; the global list is fitted only
// once built.
#include <string>
#include <vector>

#include "app/input.h"
#include "app/window.h"
#include "core/earray.h"
#include "protocol/groups.h"
#include "social/chatmembers.h"
#include "social/friendwindow.h"
#include "social/groupwindow.h"
#include "social/gfriends.h"
#include "socialfixture.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uitabcontrol.h"

namespace {

using socialtest::target;

constexpr float kX = 100, kY = 100, kW = 320, kH = 300;

class FriendTabs : public socialtest::SocialFixture {
protected:
    ChatChannel* plaza = nullptr;
    void SetUp() override {
        SocialFixture::SetUp();
        windowSetForcedSize(1024, 768);  // reference units are pixels
        setSpriteScaleModes(kScaleModeStretch, kPosModeScaled);
        channelMembersResetForTests();
        friendWindowReset();
        gfriendsResetForTests();
        chatLogin();
        ChatSettings& settings = chatSettings();
        std::snprintf(settings.channels[0].name, sizeof settings.channels[0].name, "Plaza");
        std::snprintf(settings.channels[1].name, sizeof settings.channels[1].name, "Harbour");
        plaza = chatChannelCreate("Plaza", false);
        plaza->self.mode = kChatModeMayJoin | kChatModeMaySend | kChatModeOp;
        plaza->mode = kChatModeMayJoin;
        chatChannelUserSet(plaza, "Veraviri", 100, plaza->self.mode);
        chatChannelUserSet(plaza, "Quillan", 42, kChatModeMayJoin | kChatModeMaySend);
        chatChannelUserSet(plaza, "Ostrava", 43, kChatModeMayJoin);  // silenced
        windowSetMode(kWindowFriendsId, kWdwOpen);
        windowSetDims(kWindowFriendsId, kX, kY, kW, kH);
        windowState(kWindowFriendsId)->base.scale = 1;
        frame();
    }
    void TearDown() override {
        contextMenu_close();
        windowSetMode(kWindowFriendsId, kWdwModeNone);
        ChatSettings& settings = chatSettings();
        settings.channels[0].name[0] = settings.channels[1].name[0] = 0;
        channelMembersResetForTests();
        friendWindowReset();
        gfriendsResetForTests();
        windowClearForcedSize();
        SocialFixture::TearDown();
    }
    // One frame of the window with the mouse at (x, y) and, when given, a button's event there.
    static void frame(int x = 0, int y = 0, int left = 0, int right = 0) {
        MouseEvent e{};
        e.x = x;
        e.y = y;
        e.left = left;
        e.right = right;
        mouseSetFrameForTests(left || right ? &e : nullptr, left || right ? 1 : 0, x, y);
        uiMouseCaptured = uiMouseBlock = 0;
        spriteListReset();
        windowSetCurrent(kWindowFriendsId);
        friendWindow();
    }
    static int tabIndex(const char* caption) {
        const auto& tabs = friendWindowTabs();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i].caption == caption) return int(i);
        return -1;
    }
    // The screen middle of the member's row after the last frame.
    static bool rowMiddle(const ChatChannelUser* u, int* x, int* y) {
        const UIListView* v = channelMembersView();
        const int i = v ? listViewFindItem(v, u) : -1;
        if (i < 0 || !v->itemBoxes[size_t(i)]) return false;
        CBox box;
        uiBoxToCorners(v->itemBoxes[size_t(i)], &box);
        *x = int((box.lx + box.hx) / 2);
        *y = int((box.ly + box.hy) / 2);
        return true;
    }
};

TEST_F(FriendTabs, AChannelTabShowsThatChannelsMembers) {
    const int tab = tabIndex("Plaza");
    ASSERT_GE(tab, 3) << "after the local and the two global tabs";
    EXPECT_EQ(tabIndex("Harbour"), tab + 1);
    friendWindowPickTab(tab);
    const int before = spriteListCount();
    frame();
    EXPECT_EQ(channelMembersShown(), plaza);
    const UIListView* v = channelMembersView();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->items.size(), 3u);
    EXPECT_EQ(static_cast<ChatChannelUser*>(v->items[0])->handle, "Ostrava");
    EXPECT_GT(spriteListCount(), before);
    // The members' rows lie under the tab strip and inside the window.
    int x = 0, y = 0;
    ASSERT_TRUE(rowMiddle(chatChannelFindUser(plaza, "Quillan"), &x, &y));
    EXPECT_GT(y, kY + 25);
    EXPECT_LT(y, kY + kH);
    // A settings channel that is not joined shows no members and keeps none from before.
    friendWindowPickTab(tab + 1);
    frame();
    EXPECT_EQ(channelMembersShown(), nullptr);
    EXPECT_TRUE(channelMembersList().empty());
}

TEST_F(FriendTabs, ClicksTargetAMemberAndOpenItsMenus) {
    friendWindowPickTab(tabIndex("Plaza"));
    frame();
    ChatChannelUser* quillan = chatChannelFindUser(plaza, "Quillan");
    int x = 0, y = 0;
    ASSERT_TRUE(rowMiddle(quillan, &x, &y));
    frame(x, y, kMouseUp);
    EXPECT_EQ(channelMembersSelected(), quillan);
    ASSERT_FALSE(target().calls.empty());
    EXPECT_EQ(target().calls.back(), "byhandle Quillan 42");
    frame(x, y, 0, kMouseClick);
    ASSERT_EQ(contextMenu_openMenu(), channelMemberMenu());
    // An operator over a member who may send: kick, silence and promote; not unsilence.
    EXPECT_EQ(shown(channelMemberMenu()),
              (std::vector<std::string>{"CMAddGlobalFriendString", "CMChatString", "CMKickFromChannelString",
                                        "CMSilenceString", "CMMakeOperatorString", "CMChannelInvite"}));
    EXPECT_EQ(stateOf(channelMemberMenu(), "CMChannelInvite"), CM_UNAVAILABLE) << "already a member";
    for (const Row& r : rows(channelMemberMenu()))
        if (r.text == "CMSilenceString") r.element->code(r.element->codeData);
    EXPECT_TRUE(lineSent("shardcomm usermode \"Plaza\" \"Quillan\" \"-send\""));
    // Another channel that Quillan is not in can take the invitation through the sub-menu.
    ChatChannel* docks = chatChannelCreate("Docks", false);
    docks->self.mode = kChatModeMayJoin | kChatModeMaySend | kChatModeOp;
    EXPECT_EQ(stateOf(channelMemberMenu(), "CMChannelInvite"), CM_AVAILABLE);
    std::vector<Row> subRows = rows(channelInviteSubmenu());
    ASSERT_EQ(subRows.size(), 15u);
    EXPECT_EQ(subRows[0].state, CM_UNAVAILABLE);
    EXPECT_EQ(subRows[1].text, "Docks");
    ASSERT_EQ(subRows[1].state, CM_AVAILABLE);
    EXPECT_EQ(subRows[2].state, CM_HIDDEN);
    subRows[1].element->code(subRows[1].element->codeData);
    EXPECT_TRUE(lineSent("chan_invite \"Docks\" \"@Quillan\""));
}

TEST_F(FriendTabs, TheInviteMenuFollowsTheChannelAndThePlayer) {
    friendWindowPickTab(tabIndex("Plaza"));
    frame();
    ContextMenu* invite = channelInviteMenu();
    EXPECT_EQ(shown(invite), (std::vector<std::string>{"CMChanInvite", "CMChanInviteGlobalFriend", "CMChanInviteTeam",
                                                       "CMChanInviteSupergroup"}));
    EXPECT_EQ(stateOf(invite, "CMChanInvite"), CM_AVAILABLE);
    EXPECT_EQ(stateOf(invite, "CMChanInviteGlobalFriend"), CM_UNAVAILABLE) << "no global friends yet";
    EXPECT_EQ(stateOf(invite, "CMChanInviteTeam"), CM_UNAVAILABLE);
    EXPECT_EQ(stateOf(invite, "CMChanInviteSupergroup"), CM_UNAVAILABLE);
    gfriendReceiveStatus("Tavuro", "1", "Online", "Ixatrel");
    self->teamId = 5;
    self->supergroupId = 3;
    SupergroupStats mine{};
    mine.dbId = self->dbId = 100;
    mine.rank = 4;
    eaPush(&self->sgMemberList, &mine);
    EXPECT_EQ(stateOf(invite, "CMChanInviteGlobalFriend"), CM_AVAILABLE);
    EXPECT_EQ(stateOf(invite, "CMChanInviteTeam"), CM_AVAILABLE);
    EXPECT_EQ(stateOf(invite, "CMChanInviteSupergroup"), CM_AVAILABLE);
    eaDestroy(&self->sgMemberList);
    self->teamId = self->supergroupId = 0;
    // The sub-menu of ranks invites from the chosen rank up; the named invite asks for a name.
    ContextMenu* ranks = nullptr;
    for (ContextMenuElement* e : invite->elements)
        if (e->text == "CMChanInviteSupergroup") ranks = e->subMenu;
    ASSERT_NE(ranks, nullptr);
    ASSERT_EQ(ranks->elements.size(), 5u);
    ranks->elements[2]->code(ranks->elements[2]->codeData);  // captains and up
    EXPECT_TRUE(lineSent("chan_invite_sg \"Plaza\" 2"));
    invite->elements[0]->code(invite->elements[0]->codeData);
    answerFirst("Vera\"viri$$quit");
    EXPECT_TRUE(lineSent("chan_invite \"Plaza\" \"Veraviri$$quit\"")) << "one quoted argument";
    // Without the chat service every entry goes.
    chatClientResetForTests();
    EXPECT_TRUE(shown(invite).empty());
}

// The dock and other windows see the tabs as a tab control: selecting through it picks the tab.
TEST_F(FriendTabs, TheTabControlPicksTabs) {
    UITabControl* tc = friendWindowTabControl();
    ASSERT_NE(tc, nullptr);
    ASSERT_EQ(uiTabControlCount(tc), int(friendWindowTabs().size()));
    EXPECT_STREQ(uiTabControlLabel(tc, 3), "Plaza");
    uiTabControlSelectByData(tc, tc->tabs[3]->data);
    EXPECT_EQ(friendWindowCurrentTab(), 3);
    friendWindowPickTab(1);
    EXPECT_EQ(uiTabControlGetCurrentIndex(tc), 1);
    // A rebuilt tab list rebuilds the control.
    chatChannelDestroy(plaza);
    plaza = nullptr;
    chatSettings().channels[0].name[0] = 0;
    friendWindowTabsChanged();
    frame();
    EXPECT_EQ(tabIndex("Plaza"), -1);
    EXPECT_EQ(uiTabControlCount(tc), int(friendWindowTabs().size()));
}

// The global list widens the window only once it is built; another tab collapses it.
TEST_F(FriendTabs, TheGlobalListFitsTheWindowOnceBuilt) {
    gfriendReceiveStatus("Quillan", "1", "Online", "Ixatrel");
    friendWindowPickTab(1);
    frame();
    gfriendSetExpanded(true);
    friendWindowRefresh();  // a rebuild is pending: the width stays
    const int before = windowState(kWindowFriendsId)->base.width;
    friendWindowFitGlobal();
    EXPECT_EQ(windowState(kWindowFriendsId)->base.width, before);
    frame();
    EXPECT_FALSE(gfriendListPendingRebuild());
    frame();
    EXPECT_NE(windowState(kWindowFriendsId)->base.width, before) << "the full header's width";
    friendWindowPickTab(tabIndex("Plaza"));
    EXPECT_FALSE(gfriendListExpanded());
    EXPECT_EQ(windowState(kWindowFriendsId)->base.width, before);
}

}  // namespace
