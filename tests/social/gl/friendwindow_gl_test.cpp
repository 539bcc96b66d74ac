// The friends window's channel tab drawn on the driver: the joined channel's members in their
// list, each row with its rights' icon (an administrator's, an operator's, a silenced member's,
// none for a member who may send) and the operator's buttons under the list.
#include "../../ui/gl/uigl.h"

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/chatclient.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatsettings.h"
#include "social/friendwindow.h"
#include "social/groupwindow.h"
#include "ui/uiwindows.h"
#include "widgets/uilistview.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace uitest;

// Each icon is painted as one flat colour, red, yellow and cyan in RGBA order, so a single pixel
// is enough to tell which one a row shows. All other art is white.
constexpr uint32_t kAdminIcon = 0xff0000ffu, kOperatorIcon = 0xffff00ffu, kSilencedIcon = 0x00ffffffu;

// Fixture with one joined channel whose four members cover the cases of the icon column: operator,
// administrator, plain sender and silenced. Without a display SetUp stops early, so TearDown and
// the test check ready() as well.
class FriendWindowGl : public uigl::GlUi<ArtFixture> {
protected:
    // paintedArt is static and has no object to work on, so it finds the running fixture here.
    // SetUp sets it before installing the lookup, and while it is null the art is returned
    // unpainted.
    static FriendWindowGl* current;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        for (const char* icon : {"Temporary_HolyShotgunShells.tga", "MissionPicker_icon_star.tga", "Temporary_GimpStick.tga"})
            art(icon, 24, 24);
        current = this;
        uiArtSetLookup(&paintedArt);
        useWhiteDefault();
        menu(MENU_GAME);
        chatClientResetForTests();
        // The login messages go through the real receive path after the client's reset, so the
        // chat client knows the player by the handle used for the channel's own member below.
        receive({"Login", "0", "Veraviri", "Ixatrel"});
        receive({"LoginEnd"});
        entResetForTests();
        me = entCreate();
        entInitPlayerVars(kEntKindPlayer, me);
        entSetOwnPlayer(me);
        channelMembersResetForTests();
        friendWindowReset();
        ChatSettings& settings = chatSettings();
        // The channel's name goes into the saved settings as well as into the channel itself.
        // TearDown blanks it again, because the settings are shared beyond this test.
        std::snprintf(settings.channels[0].name, sizeof settings.channels[0].name, "%s", "Plaza");
        plaza = chatChannelCreate("Plaza", false);
        plaza->mode = kChatModeMayJoin;
        plaza->self.mode = kChatModeMayJoin | kChatModeMaySend | kChatModeOp;
        // The player is listed as a member too, with the same rights as plaza->self, so the list
        // has a row for the operator.
        chatChannelUserSet(plaza, "Veraviri", 100, plaza->self.mode);
        chatChannelUserSet(plaza, "Tavuro", 101, kChatModeMayJoin | kChatModeMaySend | kChatModeAdmin8);
        chatChannelUserSet(plaza, "Quillan", 102, kChatModeMayJoin | kChatModeMaySend);
        // May join but not send: the missing kChatModeMaySend is what makes this member silenced.
        chatChannelUserSet(plaza, "Ostrava", 103, kChatModeMayJoin);  // silenced
        uigl::openWindowAt(kWindowFriendsId, 100, 100, 380, 330);
        friendWindowUpdateTabs();
        // The tabs must be rebuilt first, or there would be no channel tab to pick. The test
        // asserts that the picked tab's caption is "Plaza", so a change in the tabs' order fails
        // there and not at the pixels.
        friendWindowPickTab(3);
    }
    void TearDown() override {
        if (ready()) {
            windowSetMode(kWindowFriendsId, kWdwModeNone);
            chatChannelDestroy(plaza);
            chatSettings().channels[0].name[0] = '\0';
            channelMembersResetForTests();
            friendWindowReset();
            chatClientResetForTests();
            entSetOwnPlayer(nullptr);
            entResetForTests();
        }
        current = nullptr;
        GlUi::TearDown();
    }
    // Takes the words by value because the parser is given writable char pointers. They point into
    // this copy and stay valid until the call returns.
    static void receive(std::vector<std::string> words) {
        std::vector<char*> p;
        for (std::string& word : words) p.push_back(word.data());
        ASSERT_TRUE(chatReceiveMessage(p.data(), int(p.size())));
    }
    static AtlasTex* paintedArt(const char* name) {
        AtlasTex* tex = fakeArt(name);
        // Art that already has data was painted on an earlier lookup and is returned as it is.
        if (!tex || tex->data || !current) return tex;
        const std::string n = name ? name : "";
        const uint32_t colour = n == "Temporary_HolyShotgunShells.tga" ? kAdminIcon
                              : n == "MissionPicker_icon_star.tga"      ? kOperatorIcon
                              : n == "Temporary_GimpStick.tga"          ? kSilencedIcon
                                                                        : 0xffffffffu;
        current->paint(tex, colour);
        return tex;
    }
    std::vector<uint8_t> frame() { return uigl::drawWindowFrame(gl_, kWindowFriendsId, &friendWindow); }
    // Whether the member's row shows a pixel of the colour within its first 40 pixels.
    static bool rowShows(const std::vector<uint8_t>& rgba, const ChatChannelUser* u, uint32_t rgba32) {
        const UIListView* v = channelMembersView();
        const int i = v ? listViewFindItem(v, u) : -1;
        // A member that is not in the list, or whose row has not been laid out yet, counts as
        // showing no colour.
        if (i < 0 || !v->itemBoxes[size_t(i)]) return false;
        CBox box;
        uiBoxToCorners(v->itemBoxes[size_t(i)], &box);
        // Two pixels are left out at the top and bottom, so that a neighbouring row's icon is not
        // taken for this one's. The shift by 8 drops the alpha byte: 0xff0000ff is compared as
        // 0xff0000.
        for (int y = int(box.ly) + 2; y < int(box.hy) - 2; ++y)
            for (int x = int(box.lx); x < int(box.lx) + 40; ++x)
                if (uigl::nearRgb(uigl::pixelAt(rgba, x, y), rgba32 >> 8)) return true;
        return false;
    }
    Entity* me = nullptr;
    ChatChannel* plaza = nullptr;
};
FriendWindowGl* FriendWindowGl::current = nullptr;

TEST_F(FriendWindowGl, AChannelTabShowsItsMembersWithTheirRights) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    ASSERT_EQ(friendWindowTabs()[size_t(friendWindowCurrentTab())].caption, "Plaza");
    // Without this first frame the rows could lack their boxes, and rowShows would answer false
    // for every member.
    frame();  // the list is laid out on its first frame
    const std::vector<uint8_t> rgba = frame();
    ASSERT_NE(channelMembersView(), nullptr);
    // The player's own row is included in the four. Stopping here keeps the row checks from
    // running on a list of the wrong length.
    ASSERT_EQ(channelMembersView()->items.size(), 4u);
    const ChatChannelUser* tavuro = chatChannelFindUser(plaza, "Tavuro");
    const ChatChannelUser* quillan = chatChannelFindUser(plaza, "Quillan");
    const ChatChannelUser* ostrava = chatChannelFindUser(plaza, "Ostrava");
    const ChatChannelUser* self = chatChannelFindUser(plaza, "Veraviri");
    EXPECT_TRUE(rowShows(rgba, tavuro, kAdminIcon));
    EXPECT_TRUE(rowShows(rgba, self, kOperatorIcon));
    EXPECT_TRUE(rowShows(rgba, ostrava, kSilencedIcon));
    // No icon at all for a member who may send (not even the atlas's stand-in).
    for (uint32_t icon : {kAdminIcon, kOperatorIcon, kSilencedIcon, 0xffffffffu})
        EXPECT_FALSE(rowShows(rgba, quillan, icon)) << std::hex << icon;
    // Being silenced must not also bring up the operator's icon.
    EXPECT_FALSE(rowShows(rgba, ostrava, kOperatorIcon));
    EXPECT_TRUE(vtrtest::matchesGolden("social_friends_channel_tab", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
