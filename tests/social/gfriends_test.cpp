// Global friends and the global ignore list: the friend messages' status words, the cells and
// colours of the rows, the lookups, the lists emptied at a login and reselected after the
// refill, the expanded header and its width, the buttons' quoted commands, and the selection
// that targets and follows the target.
#include "social/gfriends.h"

#include <gtest/gtest.h>

#include <string>

#include "social/chatinput.h"
#include "social/friendwindow.h"
#include "socialfixture.h"
#include "widgets/uilistview.h"

namespace {

using chattest::serverLines;
using socialtest::target;

// Feeds friend and ignore messages straight into the global lists and checks the records, the row
// texts, the list views and the commands sent. Messages change the records at once, while drawing
// a tab builds its list view and brings its selection into line with the target; tests therefore
// draw before they select, and again after a refill or a change of target. The lists, the friends
// window and the fake target are shared state, so the fixture resets the lists and the window
// around each test.
class GlobalFriends : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        gfriendsResetForTests();
        friendWindowReset();
        chatLogin();
        WindowState* w = windowState(kFriendsWindowId);
        w->base.mode = kWdwOpen;
        // This is the compact width that collapsing the expanded header has to bring back.
        w->base.width = 300;
        w->base.scale = 1;
    }
    void TearDown() override {
        gfriendsResetForTests();
        friendWindowReset();
        windowState(kFriendsWindowId)->base.mode = kWdwModeNone;
        SocialFixture::TearDown();
    }
    static void draw() { globalFriendsTab(0, 0, 0, 300, 300, 1, 0xffffffffu); }
    static void drawIgnores() { globalIgnoreTab(0, 0, 0, 300, 300, 1, 0xffffffffu); }
};

// In the full row the words are name, id, quoted map, two words not checked here, team size and
// level, so "4 37" means a team of 4 at level 37. All rows go to the same handle, so each message
// must overwrite what the one before left: "Roreduzaro 3" follows the full row and still expects
// level 0, team size 0 and no map.
TEST_F(GlobalFriends, StatusWordsFillTheRecord) {
    const struct {
        const char* status;
        int expect;
        const char* name;
        int dbId, level, teamSize;
        const char* map;
    } cases[] = {
        {"", kGlobalOffline, "", 0, 0, 0, ""},
        {"Online", kGlobalOnline, "", 0, 0, 0, ""},
        {"Roreduzaro 3 \"Ixatrel Bay\" Blaster Science 4 37", kGlobalPlaying, "Roreduzaro", 3, 37, 4, "Ixatrel Bay"},
        {"Roreduzaro 3", kGlobalPlaying, "Roreduzaro", 3, 0, 0, ""},  // fewer words: the rest stay empty
        {"Oru\\svane 9 Docks", kGlobalPlaying, "Oru'vane", 9, 0, 0, "Docks"},  // escapes decoded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The shard is given in lower case here and still has to count as the player's own, so the
        // comparison ignores case.
        gfriendReceiveStatus("Quillan", "77", c.status, "ixatrel");
        ASSERT_EQ(gfriendCount(), 1);
        const GlobalFriend* f = gfriendAt(0);
        EXPECT_EQ(f->status, c.expect);
        EXPECT_EQ(f->name, c.name);
        EXPECT_EQ(f->dbId, c.dbId);
        EXPECT_EQ(f->level, c.level);
        EXPECT_EQ(f->teamSize, c.teamSize);
        EXPECT_EQ(f->map, c.map);
        EXPECT_EQ(f->number, 77);
        EXPECT_EQ(f->sameShard, c.expect == kGlobalPlaying) << "the shard only counts while playing";
    }
    // A single word of 300 letters is taken as the name and cut to the limit.
    gfriendReceiveStatus("Quillan", "1", std::string(300, 'n').c_str(), "Ixatrel");
    EXPECT_EQ(gfriendAt(0)->name.size(), size_t(kGlobalFriendTextMax));
}

// An empty status greys the row and clears what the earlier status said.
TEST_F(GlobalFriends, AnEmptyStatusGreysAndClears) {
    gfriendReceiveStatus("Quillan", "1", "Roreduzaro 3 Docks Blaster Science 1 37", "Ixatrel");
    // The pointer is read again after the second message, which holds only because a status for a
    // known handle updates its record in place.
    const GlobalFriend* f = gfriendAt(0);
    EXPECT_EQ(gfriendRowColour(f, false), 0x96e164ffu) << "playing here: green";
    gfriendReceiveStatus("Quillan", "1", "", "Ixatrel");
    EXPECT_EQ(gfriendRowColour(f, false), 0x787878ffu);
    EXPECT_EQ(gfriendRowColour(f, true), 0xffffffffu);
    EXPECT_EQ(gfriendCellText(f, "Status"), "FriendOffline");
    // Shard is blank too, although the offline message still carried "Ixatrel".
    for (const char* column : {"Shard", "Map", "Archetype", "Origin", "Level", "TeamSize"})
        EXPECT_EQ(gfriendCellText(f, column), "") << column;
    EXPECT_EQ(f->dbId, 0);
}

// The colour depends on both status and shard: playing on the player's own shard and playing
// elsewhere give different greens, and being online without a character gives a third colour. Team
// sizes 0 and 1 both read as solo, 5 is shown as a number, and the cell stays empty when the
// friend is not playing.
TEST_F(GlobalFriends, CellsAndColours) {
    const struct {
        const char* status;
        const char* shard;
        uint32_t colour;
        const char* team;
        const char* statusText;
    } cases[] = {
        {"Online", "Ixatrel", 0x63e1fcffu, "", "FriendOnline"},
        {"Roreduzaro 3 Docks Blaster Science 1 37", "Ixatrel", 0x96e164ffu, "FriendListTeamSizeSolo", "Roreduzaro"},
        {"Roreduzaro 3 Docks Blaster Science 0 37", "Elsewhere", 0x78aa4bffu, "FriendListTeamSizeSolo", "Roreduzaro"},
        {"Roreduzaro 3 Docks Blaster Science 5 37", "Ixatrel", 0x96e164ffu, "5", "Roreduzaro"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        gfriendReceiveStatus("Quillan", "1", c.status, c.shard);
        const GlobalFriend* f = gfriendAt(0);
        EXPECT_EQ(gfriendRowColour(f, false), c.colour);
        EXPECT_EQ(gfriendCellText(f, "TeamSize"), c.team);
        EXPECT_EQ(gfriendCellText(f, "Status"), c.statusText);
    }
    // Reads the record left by the last row, whose final word is 37.
    EXPECT_EQ(gfriendCellText(gfriendAt(0), "Level"), "37");
}

TEST_F(GlobalFriends, LookupsRemovalAndRenames) {
    gfriendReceiveStatus("Quillan", "1", "Roreduzaro 3 Docks", "Ixatrel");
    gfriendReceiveStatus("Ovarendi", "2", "Kelvathi 4 Docks", "Elsewhere");
    EXPECT_EQ(gfriendFindByHandle("quillan"), gfriendAt(0));
    EXPECT_EQ(gfriendFindOnShard("roreduzaro"), gfriendAt(0));
    EXPECT_EQ(gfriendFindOnShard("Kelvathi"), nullptr) << "plays on another server";
    // Builds the list view, whose selection and row count are checked after the removal.
    draw();
    gfriendSelect(gfriendAt(0));
    EXPECT_TRUE(gfriendReceiveRemove("QUILLAN"));
    EXPECT_EQ(gfriendCount(), 1);
    EXPECT_EQ(gfriendSelected(), nullptr) << "the removed row leaves the list view";
    // No draw comes between, so the removal itself must take the row out of the view; otherwise
    // the view would keep an item for a friend who is gone.
    EXPECT_EQ(gfriendListView()->items.size(), 1u);
    EXPECT_FALSE(gfriendReceiveRemove("Quillan"));
    gignoreAdd("Ovarendi", 5);
    // One rename message has to change both the friend record and the ignore entry with that
    // handle.
    gfriendReceiveRename("Ovarendi", "Ovarendor");
    EXPECT_NE(gfriendFindByHandle("Ovarendor"), nullptr);
    // The result is an index, so 0 means the first entry and -1 means none.
    EXPECT_EQ(gignoreFind("ovarendor"), 0);
    gfriendReceiveRename("Nobody", "Someone");  // changes nothing
    EXPECT_EQ(gfriendCount(), 1);
}

TEST_F(GlobalFriends, IgnoresByHandleAndId) {
    gignoreAdd("Ovarendi", 5);
    gignoreAdd("Kelvathi", 0);
    // The handle is the key, ignoring case: the entry stays at index 0 and its id goes from 5 to
    // 6.
    gignoreAdd("ovarendi", 6);  // an update, not a second entry
    EXPECT_EQ(gignoreCount(), 2);
    EXPECT_EQ(gignoreAt(0)->id, 6);
    EXPECT_EQ(gignoreFindById(6), 0);
    // Kelvathi is stored with id 0, which stands for no known id, so a search for 0 must not find
    // it.
    EXPECT_EQ(gignoreFindById(0), -1);
    EXPECT_EQ(gignoreFindById(-3), -1);
    drawIgnores();
    gignoreSelect(gignoreAt(1));
    gignoreRemove("KELVATHI");
    EXPECT_EQ(gignoreSelected(), nullptr);
    EXPECT_EQ(gignoreCount(), 1);
    gignoreRemove("Nobody");
    EXPECT_EQ(gignoreCount(), 1);
}

// A second login empties both lists; the server's refill finds the selected rows again.
TEST_F(GlobalFriends, ASecondLoginRefillsAndReselects) {
    // The login empties both lists, so the old records cannot carry the selection over; the
    // handles are compared at the end, not pointers.
    gfriendReceiveStatus("Quillan", "1", "Online", "Ixatrel");
    gfriendReceiveStatus("Ovarendi", "2", "Online", "Ixatrel");
    gignoreAdd("Kelvathi", 3);
    gignoreAdd("Tavuro", 4);
    draw();
    drawIgnores();
    gfriendSelect(gfriendFindByHandle("Ovarendi"));
    gignoreSelect(gignoreAt(1));
    target().handle = "Ovarendi";  // the selection stays while the target is that friend
    gfriendReceiveLogin();
    EXPECT_EQ(gfriendCount(), 0);
    EXPECT_EQ(gignoreCount(), 0);
    gfriendReceiveStatus("Quillan", "1", "Online", "Ixatrel");
    gfriendReceiveStatus("Ovarendi", "2", "Online", "Ixatrel");
    gignoreAdd("Kelvathi", 3);
    gignoreAdd("Tavuro", 4);
    draw();
    // Each list is drawn while its own selected entry is the target, since a draw checks the
    // selection against the target. The friend selection outlives this change because the friend
    // tab is not drawn again.
    target().handle = "Tavuro";
    drawIgnores();
    ASSERT_NE(gfriendSelected(), nullptr);
    EXPECT_EQ(gfriendSelected()->handle, "Ovarendi");
    ASSERT_NE(gignoreSelected(), nullptr);
    EXPECT_EQ(gignoreSelected()->handle, "Tavuro");
}

// Selecting a row targets the friend: by handle without a database id, else by name and id.
TEST_F(GlobalFriends, SelectingARowTargetsTheFriend) {
    gfriendReceiveStatus("Quillan", "1", "Online", "Ixatrel");
    gfriendReceiveStatus("Ovarendi", "2", "Kelvathi 42 Docks", "Ixatrel");
    draw();
    gfriendSelect(gfriendFindByHandle("Quillan"));
    gfriendSelect(gfriendFindByHandle("Ovarendi"));
    // Quillan is only online and has no id, giving one call with 0. Ovarendi plays Kelvathi with
    // id 42, giving two calls: the character's name and id, then the handle.
    EXPECT_EQ(target().calls,
              (std::vector<std::string>{"byhandle Quillan 0", "id Kelvathi 42", "handle Ovarendi"}));
    // An entity target that is no friend on this server clears the selection.
    Entity* other = entCreate();
    entInitPlayerVars(kEntKindPlayer, other);
    std::snprintf(other->name, sizeof other->name, "%s", "Stranger");
    // Replacing the whole fake also clears the handle left by the selection, so the entity alone
    // decides.
    target() = socialtest::FakeTarget{};
    target().entity = other;
    // The selection follows the target during a draw, so without this one the old row would stay
    // selected.
    draw();
    EXPECT_EQ(gfriendSelected(), nullptr);
}

TEST_F(GlobalFriends, ExpandingWidensAndCollapsingRestores) {
    gfriendReceiveStatus("Quillan", "1", "Online", "Ixatrel");
    draw();
    const float compact = listViewHeaderWidth(gfriendListView()->header.get());
    gfriendSetExpanded(true);
    friendWindowFitGlobal();
    const float full = listViewHeaderWidth(gfriendListView()->header.get());
    EXPECT_GT(full, compact);
    EXPECT_EQ(gfriendListView()->header->columns.size(), 8u);
    // The window takes the full header's width plus 6, cut to a whole number.
    EXPECT_EQ(windowState(kFriendsWindowId)->base.width, int32_t(full + 6));
    friendWindowCollapseGlobal();  // another tab was picked
    EXPECT_FALSE(gfriendListExpanded());
    EXPECT_EQ(gfriendListView()->header->columns.size(), 2u);
    EXPECT_EQ(windowState(kFriendsWindowId)->base.width, 300);
}

// Every handle or typed name reaches the chat service as one quoted argument.
TEST_F(GlobalFriends, ButtonsSendQuotedCommands) {
    gfriendReceiveStatus("Ova$$quit", "1", "Online", "Ixatrel");
    draw();
    gfriendSelect(gfriendAt(0));
    gfriendRemoveClicked();
    answerFirst();  // yes
    gfriendAddClicked();
    // The typed quote is dropped, so Kel"vathi is sent as Kelvathi and cannot end the argument
    // early.
    answerFirst("Kel\"vathi");
    gignoreAdd("Tav$$uro", 0);
    drawIgnores();
    gignoreSelect(gignoreAt(0));
    // Sends without asking, unlike removing a friend; the next answer therefore goes to the add
    // dialog.
    gignoreRemoveClicked();
    gignoreAddClicked();
    answerFirst("Roreduzaro");
    // Handles taken from a row are sent with the @, names typed into a dialog as they were typed.
    EXPECT_TRUE(lineSent("gunfriend \"@Ova$$quit\""));
    EXPECT_TRUE(lineSent("gfriend \"Kelvathi\""));
    EXPECT_TRUE(lineSent("gunignore \"@Tav$$uro\""));
    EXPECT_TRUE(lineSent("gignore \"Roreduzaro\""));
}

TEST_F(GlobalFriends, RowMenusOfferRemovalAndATell) {
    gfriendReceiveStatus("Quillan", "1", "", "Ixatrel");
    gignoreAdd("Tavuro", 0);
    target().handle = "Quillan";
    EXPECT_EQ(shown(gfriendRowMenu(0)), (std::vector<std::string>{"CMRemoveGlobalFriendString", "CMSendOfflineMessageString"}));
    // Quillan is still offline here, so the menu's argument, not the friend's status, picks the
    // tell over the offline message.
    EXPECT_EQ(shown(gfriendRowMenu(1)), (std::vector<std::string>{"CMRemoveGlobalFriendString", "CMChatString"}));
    run(gfriendRowMenu(0), "CMSendOfflineMessageString");
    // The entry only fills the chat input, leaving the player to type the message.
    EXPECT_EQ(chatInputText(), "/t @Quillan, ");
    target().handle = "Tavuro";
    EXPECT_EQ(shown(gignoreRowMenu()), (std::vector<std::string>{"CMRemoveGlobalIgnoreString"}));
}

// The friends window hands its global tabs to these lists: picking another tab collapses the
// header, a refresh forgets the list and freeing the window's lists frees the views.
TEST_F(GlobalFriends, TheFriendsWindowsTabsDriveTheGlobalLists) {
    gfriendReceiveStatus("Quillan", "1", "Online", "Ixatrel");
    friendWindowUpdateTabs();
    // Stops the test before tab 1 is read from a list that is too short.
    ASSERT_GE(friendWindowTabs().size(), 3u);
    ASSERT_EQ(friendWindowTabs()[1].kind, kFriendTabGlobal);
    friendWindowPickTab(1);
    draw();
    ASSERT_NE(gfriendListView(), nullptr);
    gfriendSetExpanded(true);
    friendWindowPickTab(0);
    EXPECT_FALSE(gfriendListExpanded());
    // A refresh only marks the list for rebuilding; it is freeing the lists below that makes the
    // view null.
    friendWindowRefresh();
    EXPECT_TRUE(gfriendListPendingRebuild());
    friendListsFree();
    EXPECT_EQ(gfriendListView(), nullptr);
}

}  // namespace
