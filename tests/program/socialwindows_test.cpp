// The social windows through the program's installs: the chat service's friend, ignore and
// channel messages reach the global lists and the channel search, the target menus ask those
// lists, the link and petition commands open their menus and window, a tell from an unknown
// handle reaches the account's private log once the chat service names the handle, and the dock
// and the widgets reach the friends window's tabs and list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "frontend/slotcache.h"
#include "frontend/useroptions.h"
#include "hud/contextmenus.h"
#include "hud/targeting.h"
#include "program.h"
#include "protocol/chatclient.h"
#include "protocol/gamecmdservices.h"
#include "protocol/loginfields.h"
#include "protocol/mapservices.h"
#include "social/chansearch.h"
#include "social/chatmembers.h"
#include "social/chatmenus.h"
#include "social/chatmodel.h"
#include "social/chatsettings.h"
#include "social/friendwindow.h"
#include "social/gfriends.h"
#include "social/petition.h"
#include "social/playernotes.h"
#include "support/settingsfolder.h"
#include "ui/uidock.h"
#include "ui/uiwindows.h"
#include "widgets/uilistview.h"
#include "widgets/uicontextmenu.h"

namespace {

class SocialWindows : public clienttest::Program {
protected:
    maptest::MapServer server;
    size_t seen = 0;
    std::vector<std::string> lines;
    MapLinkServices savedMap{};
    Entity* self = nullptr;

    void SetUp() override {
        Program::SetUp();
        self = enterGame(server);
        ASSERT_NE(self, nullptr);
        linesSince(server, seen);  // what entering the game sent
        svcChat().initWindows();
        chatClientInit();
        savedMap = commMapServices();
        std::snprintf(loginFields()->accountName, sizeof loginFields()->accountName, "%s", "Veraviri");
        gfriendsResetForTests();
        playerNotesResetForTests();
        channelSearchResetForTests();
        targetClear();
        receive({"Login", "0", "Veraviri", "Ixatrel"});
        receive({"LoginEnd"});
    }
    void TearDown() override {
        targetClear();
        optionSet(78, 0, false);
        gfriendsResetForTests();
        playerNotesResetForTests();
        channelSearchResetForTests();
        chatClientResetForTests();
        commSetMapServices(savedMap);
        chatReset();
        loginFields()->accountName[0] = '\0';
        windowState(kPetitionWindow)->base.mode = kWdwModeNone;
        leave();
        Program::TearDown();
    }
    static bool receive(std::vector<std::string> words) {
        std::vector<char*> p;
        for (std::string& w : words) p.push_back(w.data());
        return chatReceiveMessage(p.data(), int(p.size()));
    }
    // Whether the map server received the command line since the test began.
    bool sent(const std::string& line) {
        for (const std::string& l : linesSince(server, seen)) lines.push_back(l);
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
};

TEST_F(SocialWindows, FriendMessagesReachTheListsAndTheTargetMenus) {
    ASSERT_TRUE(receive({"Friend", "Quillan", "7", "Roreduzaro 42 Docks Blaster Science 1 30", "Ixatrel"}));
    ASSERT_TRUE(receive({"SysMsg", "Ignoring", "Tavuro", "9"}));
    ASSERT_EQ(gfriendCount(), 1);
    EXPECT_EQ(gfriendAt(0)->dbId, 42);
    EXPECT_EQ(gignoreCount(), 1);
    // A target known by its handle: the entity menus offer the removal, not the addition.
    targetSetByName("Quillan", 0);
    EXPECT_EQ(entMenuRowVisible("CMRemoveGlobalFriendString"), CM_AVAILABLE);
    EXPECT_EQ(entMenuRowVisible("CMAddGlobalFriendString"), CM_HIDDEN);
    ASSERT_TRUE(receive({"UnFriend", "Quillan"}));
    EXPECT_EQ(gfriendCount(), 0);
    EXPECT_EQ(entMenuRowVisible("CMAddGlobalFriendString"), CM_AVAILABLE);
    // "gfriends" lists through the friends window's list.
    ASSERT_TRUE(receive({"Friend", "Ovarendi", "1", "Online", "Ixatrel"}));
    ChatFriendInfo info{};
    ASSERT_TRUE(chatClientHooks().friendAt(0, &info));
    EXPECT_STREQ(info.handle, "Ovarendi");
    // A second login empties both lists until the service sends them again.
    ASSERT_TRUE(receive({"Login", "1", "Veraviri", "Ixatrel"}));
    EXPECT_EQ(gfriendCount(), 0);
    EXPECT_EQ(gignoreCount(), 0);
}

// The chat service's joins and leaves of a channel's members reach the channel's member list
// (which the channel members tab shows): the members it listed before the own join included.
TEST_F(SocialWindows, ChannelMembersJoinAndLeaveThroughTheChatService) {
    ASSERT_TRUE(receive({"Join", "Plaza", "Quillan", "7", "", "1"}));  // listed before the own join
    ASSERT_TRUE(receive({"Join", "Plaza", "Veraviri", "5", "", "1"}));
    ChatChannel* plaza = chatJoinedChannelFind("Plaza");
    ASSERT_NE(plaza, nullptr);
    ASSERT_NE(chatChannelFindUser(plaza, "Quillan"), nullptr);
    EXPECT_EQ(chatChannelFindUser(plaza, "Quillan")->dbId, 7);
    ASSERT_TRUE(receive({"Join", "Plaza", "Tavuro", "9", "", "1"}));
    EXPECT_NE(chatChannelFindUser(plaza, "Tavuro"), nullptr);
    ASSERT_TRUE(receive({"Leave", "Plaza", "Quillan", "0"}));
    EXPECT_EQ(chatChannelFindUser(plaza, "Quillan"), nullptr);
    EXPECT_NE(chatChannelFindUser(plaza, "Tavuro"), nullptr);
}

// The player menus' channel invite opens the channel members tab's sub-menu, which invites a
// target known by name, by handle or by id.
TEST_F(SocialWindows, ThePlayerMenusChannelInviteIsTheMembersTabs) {
    for (int which : {int(kMenuPlayer), int(kMenuListed)}) {
        const ContextMenu* menu = entContextMenu(which);
        ASSERT_NE(menu, nullptr);
        const ContextMenu* sub = nullptr;
        for (const ContextMenuElement* e : menu->elements)
            if (e->text == "CMChannelInvite") sub = e->subMenu;
        EXPECT_EQ(sub, channelInviteSubmenu()) << "menu " << which;
    }
}

TEST_F(SocialWindows, ChannelSearchAnswersAndLinkAndPetitionCommands) {
    ASSERT_TRUE(receive({"ChanInfo", "Harbour", "12", "3", std::string(127, 'd')}));
    ASSERT_EQ(channelSearchResults().size(), 1u);
    EXPECT_EQ(channelSearchResults()[0]->members, 12);
    EXPECT_EQ(channelSearchResults()[0]->online, 3);
    EXPECT_EQ(channelSearchResults()[0]->description.size(), 126u);
    cmdParse("link_interact_global \"Quillan\" 0", 0, 0);
    EXPECT_EQ(chatMenuSubject(), "Quillan");
    EXPECT_EQ(contextMenu_openMenu(), chatGlobalMenu());
    cmdParse("petition stuck in a wall", 0, 0);
    EXPECT_EQ(petitionMode(), kPetitionPetition);
    EXPECT_EQ(windowGetMode(kPetitionWindow), kWdwGrowing);
}

// A tell from a character whose handle is unknown waits, one handle query goes to the map
// server, and the chat service's answer puts the line into that handle's log.
TEST_F(SocialWindows, AnUnknownHandlesTellIsLoggedOnceTheHandleArrives) {
    optionSet(78, 1, false);  // "LogPrivateMessages"
    const float pair[2] = {0, 0};
    commGameCmdServices().chatMessage("Roreduzaro: meet at the docks", 7, 8.0f, 0, pair);
    EXPECT_TRUE(sent("get_global_silent \"Roreduzaro\""));
    const std::string log = privateChatLogPath("Quillan");
    ASSERT_FALSE(log.empty());
    EXPECT_FALSE(std::filesystem::exists(log));
    ASSERT_TRUE(receive({"WhoGlobalHidden", "Quillan", "Roreduzaro 42 Docks"}));
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find(" Roreduzaro: meet at the docks\n"), std::string::npos) << text.str();
    EXPECT_STREQ(playerNoteGlobalOfLocal("Roreduzaro"), "Quillan");
}

}  // namespace

namespace {

// The friends window's tabs and list as the layers below reach them: the dock's channel entry
// picks the first channel tab through the tab control, a joined channel adds its tab, and the
// widgets' friends-list removal takes a global friend's row out of the window's list.
TEST_F(SocialWindows, TheDockAndTheWidgetsReachTheFriendsWindow) {
    friendWindowUpdateTabs();
    ASSERT_EQ(friendWindowTabs().size(), 3u);
    ChatSettings& settings = chatSettings();
    std::snprintf(settings.channels[0].name, sizeof settings.channels[0].name, "%s", "Plaza");
    ChatChannel* plaza = chatChannelCreate("Plaza", false);  // the tab list is rebuilt for it
    ASSERT_NE(plaza, nullptr);
    friendWindowUpdateTabs();
    ASSERT_EQ(friendWindowTabs().size(), 4u);
    EXPECT_EQ(friendWindowTabs()[3].caption, "Plaza");
    EXPECT_EQ(friendWindowCurrentTab(), 0);
    ContextMenu* chatMenu = contextMenu_Create(nullptr);
    dockMenuAddChatEntries(chatMenu);  // the chat windows' menus carry the dock's chat entries
    ASSERT_FALSE(chatMenu->elements.empty());
    ContextMenuElement* channels = chatMenu->elements[0];
    ASSERT_EQ(channels->text, "CMChannelWindow");
    channels->code(channels->codeData);
    EXPECT_EQ(friendWindowCurrentTab(), 3);
    EXPECT_EQ(windowGetMode(kWindowFriendsId), kWdwGrowing);

    ASSERT_TRUE(receive({"Friend", "Quillan", "1", "Online", "Ixatrel"}));
    globalFriendsTab(0, 0, 0, 300, 300, 1, 0xffffffffu);
    const UIListView* list = gfriendListView();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->items.size(), 1u);
    friendListRemoveItem(gfriendAt(0));
    EXPECT_TRUE(list->items.empty());

    chatChannelDestroy(plaza);
    settings.channels[0].name[0] = '\0';
    windowSetMode(kWindowFriendsId, kWdwModeNone);
    friendWindowReset();
}

}  // namespace
