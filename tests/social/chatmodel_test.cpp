// The chat model: tabs, channels and their members, pending names, windows and the current tab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "font/smf.h"
#include "movement/player.h"
#include "social/chatmodel.h"
#include "social/chattypes.h"
#include "ui/uiwindows.h"
#include "widgets/uitabcontrol.h"

namespace {

// Holds what the model reported through its hooks since SetUp, so that tests can check
// notifications as well as state. Most members only collect calls, but the shown channel is
// answered back to the model by one hook and written by another. Recorded pointers may outlive
// their objects, so compare them by address and don't read through them.
struct Recorded {
    int settings = 0, selectedTabs = 0, refresh = 0;
    std::vector<ChatChannel*> changed;
    std::vector<ChatChannel*> optionsRemoved;
    ChatChannel* shown = nullptr;
    std::vector<ChatChannelUser*> forgotten;
};
// The hook lambdas capture nothing and write here; SetUp replaces the whole value so that no test
// sees an earlier one's calls.
Recorded g_rec;

// Runs the real model with recording hooks, an own player and every chat window closed. The tests
// build tabs and channels directly and compare both sides of each link between them.
class ChatModel : public ::testing::Test {
protected:
    void SetUp() override {
        g_rec = Recorded{};
        entResetForTests();
        playerResetForTests();
        // Channels can't be created without an own player, so one has to exist before any test
        // body runs.
        entSetOwnPlayer(entCreate());
        ChatModelHooks h;
        h.sendSettings = [] { ++g_rec.settings; };
        h.sendSelectedTabs = [] { ++g_rec.selectedTabs; };
        h.channelMembersRefresh = [] { ++g_rec.refresh; };
        h.channelMembersChanged = [](ChatChannel* c) { g_rec.changed.push_back(c); };
        h.channelMembersShown = [] { return g_rec.shown; };
        h.channelMembersShow = [](ChatChannel* c) { g_rec.shown = c; };
        h.channelMembersForgetUser = [](ChatChannelUser* u) { g_rec.forgotten.push_back(u); };
        h.tabOptionsRemoveChannel = [](ChatChannel* c) { g_rec.optionsRemoved.push_back(c); };
        // The hooks go in before chatInit, so calls made while the model starts are recorded too.
        // That is why several tests read a counter first and check the difference.
        chatSetModelHooks(h);
        chatInit();
        // A known closed state for all windows lets a test decide which ones count as open.
        for (int i = 0; i < kChatWindowCount; ++i) setMode(i, kWdwClosed);
    }
    void TearDown() override {
        // Any reserved channels left after the reset are destroyed one at a time. The loop ends
        // only because chatChannelDestroy takes the channel out of the list that back() reads.
        chatReset();
        while (!chatReservedChannels().empty()) chatChannelDestroy(chatReservedChannels().back());
        for (int i = 0; i < kChatWindowCount; ++i) setMode(i, kWdwModeNone);
        // The recorder is removed only after the model has been emptied, so calls made during the
        // clean-up still find it.
        chatSetModelHooks(ChatModelHooks{});
        playerResetForTests();
        entResetForTests();
    }
    // Writes the mode straight into the window state, without going through chatWindowOpen and its
    // growing step.
    static void setMode(int index, int mode) { windowState(chatWindowIdFromIndex(index))->base.mode = mode; }
    static ChatFilter* tabIn(int window, const char* name, bool bottom = false) {
        ChatFilter* t = chatFilterCreate(name);
        chatWindowAddFilter(chatWindowByIndex(window), t, bottom);
        return t;
    }
};

TEST_F(ChatModel, WindowIdsAndIndices) {
    // The ids are not one run: index 0 is window 4, and from index 1 on the id is the index plus
    // 37, so index 2 is window 39.
    const int ids[] = {4, 38, 39, 40, 41};
    for (int i = 0; i < kChatWindowCount; ++i) {
        EXPECT_EQ(chatWindowIdFromIndex(i), ids[i]);
        EXPECT_EQ(chatWindowIndexFromId(ids[i]), i);
        EXPECT_EQ(chatWindowById(ids[i]), chatWindowByIndex(i));
        EXPECT_EQ(chatWindowByIndex(i)->windowId, ids[i]);
        EXPECT_NE(chatWindowByIndex(i)->top, nullptr);
        EXPECT_NE(chatWindowByIndex(i)->bottom, nullptr);
    }
    // These ids lie just outside the valid ones, 3 and 5 around 4, 37 and 42 around 38 to 41, and
    // catch a range check that is off by one.
    for (int id : {0, 3, 5, 37, 42}) EXPECT_EQ(chatWindowById(id), nullptr) << id;
    EXPECT_EQ(chatWindowByIndex(5), nullptr);
}

TEST_F(ChatModel, TabNamesMatchOverEighteenCharacters) {
    // The name has 20 characters, and the comparison ignores case and stops after 18. A
    // 17-character name ends inside the compared part, so it doesn't match.
    ChatFilter* t = chatFilterCreate("VeraviriLongTabNameA");
    EXPECT_EQ(chatFilterFindByName("veraviriLONGTabNameB"), t);  // differs at character 20
    EXPECT_EQ(chatFilterFindByName("VeraviriLongTabNam"), t);    // the first 18 alike
    EXPECT_EQ(chatFilterFindByName("VeraviriLongTabNa"), nullptr);
    EXPECT_EQ(chatFilterFindByName("Other"), nullptr);
}

TEST_F(ChatModel, DeletingTheCurrentTabPicksAnotherWindowsSelection) {
    // Window 0 closed with tab A; window 1 open, its bottom pane selected, holding C; window 2 open.
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = tabIn(1, "B");
    ChatFilter* c = tabIn(1, "C", true);
    ChatFilter* d = tabIn(2, "D");
    chatFilterSelect(a);
    // Makes C the selection of window 1; with the top pane selected it would be B.
    chatWindowByIndex(1)->selectedPane = 1;
    setMode(1, kWdwOpen);
    setMode(2, kWdwOpen);
    // Windows 1 and 2 are both open, and the lower index wins: C is picked and not D.
    chatFilterDestroy(a);
    EXPECT_EQ(chatCurrentTab(), c);
    EXPECT_EQ(chatPreviousTab(), nullptr);  // never the freed tab
    (void)b;
    (void)d;

    // No window open: the first window that has a selection.
    setMode(1, kWdwClosed);
    setMode(2, kWdwClosed);
    // Window 1's selected pane is now empty, yet B in its other pane is found before D in window
    // 2.
    chatFilterDestroy(c);
    EXPECT_EQ(chatCurrentTab(), b);
    chatFilterDestroy(b);
    EXPECT_EQ(chatCurrentTab(), d);
    chatFilterDestroy(d);
    EXPECT_EQ(chatCurrentTab(), nullptr);
    EXPECT_EQ(chatPreviousTab(), nullptr);
}

TEST_F(ChatModel, SelectingWalksWindowsAndSendsTheSelection) {
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = tabIn(3, "B", true);
    ChatFilter* loose = chatFilterCreate("Loose");
    // Read after the tabs are made, so that only the selections below count: one each for B, A and
    // Loose, which gives the 3 at the end.
    const int before = g_rec.selectedTabs;
    // One call has to update three places: the current tab, the window's selected pane and the
    // selected entry of that pane's tab control.
    chatFilterSelect(b);
    EXPECT_EQ(chatCurrentTab(), b);
    EXPECT_EQ(chatWindowByIndex(3)->selectedPane, 1);
    EXPECT_EQ(uiTabControlGetCurrentData(chatWindowByIndex(3)->bottom), b);
    chatFilterSelect(b);  // already current: nothing
    EXPECT_EQ(g_rec.selectedTabs, before + 1);
    chatFilterSelect(a);
    EXPECT_EQ(chatPreviousTab(), b);
    // A tab in no window still becomes current, and the selection is sent.
    chatFilterSelect(loose);
    EXPECT_EQ(chatCurrentTab(), loose);
    EXPECT_EQ(chatPreviousTab(), a);
    EXPECT_EQ(g_rec.selectedTabs, before + 3);
    // A is the previous tab here, so destroying it must clear that pointer and leave the current
    // tab alone.
    chatFilterDestroy(a);
    EXPECT_EQ(chatPreviousTab(), nullptr);
    EXPECT_EQ(chatCurrentTab(), loose);
}

TEST_F(ChatModel, PendingNamesTurnIntoChannelsOnJoin) {
    // Four tabs wait for the same channel with different defaults: Bob as pending default, a chat
    // type, nothing, and another pending name. The table further down gives the outcome for each.
    ChatFilter* waiting = chatFilterCreate("Waiting");
    chatFilterAddPendingName(waiting, "Bob", true);
    chatFilterAddPendingName(waiting, "BOB", false);  // already pending
    ChatFilter* typed = chatFilterCreate("Typed");
    typed->defaultKind = kChatDefaultType;
    typed->defaultType = kChatLocal;
    chatFilterAddPendingName(typed, "bob", false);
    ChatFilter* plain = chatFilterCreate("Plain");
    chatFilterAddPendingName(plain, "Bob", false);
    ChatFilter* other = chatFilterCreate("Other");
    chatFilterAddPendingName(other, "Veraviri", true);
    chatFilterAddPendingName(other, "Bob", false);
    EXPECT_EQ(waiting->pendingNames.size(), 1u);

    ChatChannel* bob = chatChannelCreate("bob", false);
    ASSERT_NE(bob, nullptr);
    // Taken just before the attach: four tabs change, but the settings are sent once.
    const int settings = g_rec.settings;
    chatChannelAttachToTabs(bob, nullptr);
    EXPECT_EQ(g_rec.settings, settings + 1);

    struct Expect {
        ChatFilter* tab;
        int kind;
        ChatChannel* channel;
    };
    // The channel becomes the default where it was the pending default or where the tab had none.
    // A type default stays, and a tab still waiting for a different default gets none for now.
    for (const Expect& e : {Expect{waiting, kChatDefaultChannel, bob}, Expect{typed, kChatDefaultType, nullptr},
                            Expect{plain, kChatDefaultChannel, bob}, Expect{other, kChatDefaultNone, nullptr}}) {
        EXPECT_TRUE(chatFilterHasChannel(e.tab, bob)) << e.tab->name;
        EXPECT_EQ(e.tab->defaultKind, e.kind) << e.tab->name;
        EXPECT_EQ(e.tab->defaultChannel, e.channel) << e.tab->name;
    }
    EXPECT_TRUE(waiting->pendingNames.empty());
    EXPECT_FALSE(waiting->hasPendingDefault);
    EXPECT_EQ(typed->defaultType, kChatLocal);
    EXPECT_EQ(other->pendingNames, std::vector<std::string>{"Veraviri"});  // still waits for its default
    // The link is kept on both sides, so the channel must list all four tabs as well.
    EXPECT_EQ(bob->tabs.size(), 4u);
    // A joined channel already attached takes no pending name.
    chatFilterAddPendingName(waiting, "BOB", false);
    EXPECT_TRUE(waiting->pendingNames.empty());
}

TEST_F(ChatModel, ChatServerLoginRoundTripsChannelsAndDefaults) {
    ChatFilter* t1 = chatFilterCreate("T1");
    ChatFilter* t2 = chatFilterCreate("T2");
    ChatChannel* x = chatChannelCreate("X", false);
    ChatChannel* y = chatChannelCreate("Y", false);
    chatFilterAttachChannel(t1, x);
    chatFilterAttachChannel(t1, y);
    t1->defaultKind = kChatDefaultChannel;
    t1->defaultChannel = y;
    chatFilterAttachChannel(t2, x);
    // Turns the joined channels back into names: each tab keeps them in the order they were
    // attached, and a default channel becomes the pending default.
    chatChannelsToPending(true);
    EXPECT_TRUE(chatJoinedChannels().empty());
    EXPECT_TRUE(t1->channels.empty());
    EXPECT_EQ(t1->pendingNames, (std::vector<std::string>{"X", "Y"}));
    EXPECT_TRUE(t1->hasPendingDefault);
    EXPECT_EQ(t1->pendingDefault, "Y");

    // New channel objects are made under the old names and in the opposite order. The tabs find
    // them by name, so the earlier pointers x and y are not used from here on.
    for (const char* name : {"Y", "X"}) chatChannelAttachToTabs(chatChannelCreate(name, false), nullptr);
    ChatChannel* x2 = chatJoinedChannelFind("x");
    ChatChannel* y2 = chatJoinedChannelFind("y");
    EXPECT_TRUE(chatFilterHasChannel(t1, x2));
    EXPECT_TRUE(chatFilterHasChannel(t1, y2));
    EXPECT_EQ(t1->defaultKind, kChatDefaultChannel);
    EXPECT_EQ(t1->defaultChannel, y2);
    EXPECT_TRUE(chatFilterHasChannel(t2, x2));
    EXPECT_EQ(t2->defaultChannel, x2);  // no default before: the first channel that arrives
    EXPECT_TRUE(t1->pendingNames.empty());
}

TEST_F(ChatModel, DestroyingEitherSideDetachesBothWays) {
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = chatFilterCreate("B");
    ChatChannel* c = chatChannelCreate("Chan", false);
    ChatChannel* d = chatChannelCreate("Dee", false);
    chatFilterAttachChannel(a, c);
    chatFilterAttachChannel(a, d);
    chatFilterAttachChannel(b, c);
    // The default refers to the channel about to be destroyed, so it has to be reset along with
    // the channel list.
    a->defaultKind = kChatDefaultChannel;
    a->defaultChannel = c;

    // A channel destroyed while tabs still show it leaves no pointer behind in them.
    g_rec.shown = c;
    // Beyond the two tabs, the destruction has to reach the member list that shows the channel and
    // the tab options; both learn of it through hooks.
    chatChannelDestroy(c);
    EXPECT_EQ(a->channels, std::vector<ChatChannel*>{d});
    EXPECT_TRUE(b->channels.empty());
    EXPECT_EQ(a->defaultKind, kChatDefaultNone);
    EXPECT_EQ(a->defaultChannel, nullptr);
    EXPECT_EQ(g_rec.shown, nullptr);
    EXPECT_EQ(g_rec.optionsRemoved.size(), 1u);

    // A tab destroyed while still attached and in a pane leaves nothing behind either.
    chatFilterDestroy(a);
    // The tab has to vanish from three places: the channel's tab list, the pane's tab control and
    // the list of all tabs.
    EXPECT_TRUE(d->tabs.empty());
    EXPECT_EQ(uiTabControlCount(chatWindowByIndex(0)->top), 0);
    EXPECT_EQ(chatFilters(), std::vector<ChatFilter*>{b});
}

TEST_F(ChatModel, ChannelsNeedAPlayerAndMoveFromReservedToJoined) {
    ChatChannel* r = chatChannelCreate("Reserved", true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(chatReservedChannelFind("RESERVED"), r);
    EXPECT_EQ(chatJoinedChannelFind("Reserved"), nullptr);
    // The channel moves between the lists as the same object, so r stays valid and is what the
    // joined lookup returns.
    chatChannelMarkJoined(r);
    EXPECT_FALSE(r->reserved);
    EXPECT_EQ(chatJoinedChannelFind("reserved"), r);
    EXPECT_TRUE(chatReservedChannels().empty());
    // Only a lower bound: the number of refreshes is left open.
    EXPECT_GE(g_rec.refresh, 1);

    entSetOwnPlayer(nullptr);
    EXPECT_EQ(chatChannelCreate("Nobody", false), nullptr);
}

TEST_F(ChatModel, MembersAreSetFoundAndRemoved) {
    ChatChannel* c = chatChannelCreate("Chan", false);
    chatChannelUserSet(c, "Veraviri", 12, 2);
    // Names match without regard to case, so this changes the first member's mode from 2 to 6 and
    // adds nobody; three calls leave two members.
    chatChannelUserSet(c, "veraviri", 12, 6);  // updates
    chatChannelUserSet(c, "Olorin", 0, 1);
    ASSERT_EQ(c->members.size(), 2u);
    EXPECT_EQ(chatChannelFindUser(c, "VERAVIRI")->mode, 6);
    EXPECT_EQ(chatChannelFindUserById(c, 12), chatChannelFindUser(c, "Veraviri"));
    EXPECT_EQ(chatChannelFindUserById(c, 0), nullptr);  // only ids above 0
    // An update is reported like an addition, hence three reports for three calls.
    EXPECT_EQ(g_rec.changed.size(), 3u);
    // Kept to compare with the pointer the hook receives; it must not be read after the removal.
    ChatChannelUser* gone = chatChannelFindUser(c, "Olorin");
    // Removing a name that is not a member does nothing and reports nothing.
    chatChannelUserRemove("nobody", c);
    EXPECT_EQ(g_rec.changed.size(), 3u);
    chatChannelUserRemove("olorin", c);
    EXPECT_EQ(g_rec.changed.size(), 4u);
    EXPECT_EQ(c->members.size(), 1u);
    EXPECT_EQ(g_rec.forgotten, std::vector<ChatChannelUser*>{gone});
}

TEST_F(ChatModel, TabsKeepTheirNewestThousandLines) {
    ChatFilter* t = chatFilterCreate("Lines");
    // Five lines more than a tab holds: 0 to 4 fall out, which leaves 5 to 1004.
    for (int i = 0; i < 1005; ++i) chatFilterAddLine(t, ChatLine{kChatLocal, std::to_string(i)});
    ASSERT_EQ(t->lines.size(), 1000u);
    EXPECT_EQ(t->lines.front().text, "5");
    EXPECT_EQ(t->lines.back().text, "1004");
    EXPECT_TRUE(t->newText);
}

// The lines stay in order through many turns of the full tab, a line keeps its layout while the
// tab grows, and a line written over the oldest has none.
TEST_F(ChatModel, TabLinesKeepOrderAndLayouts) {
    ChatFilter* t = chatFilterCreate("Lines");
    for (int i = 0; i < 10; ++i) chatFilterAddLine(t, ChatLine{kChatLocal, std::to_string(i)});
    SMFBlock* block = smfblock_Create();
    t->lines[3].layout.block = block;
    t->lines[3].laidOut = true;
    for (int i = 10; i < 600; ++i) chatFilterAddLine(t, ChatLine{kChatLocal, std::to_string(i)});
    EXPECT_EQ(t->lines[3].layout.block, block) << "moved with its line as the tab grew";
    EXPECT_TRUE(t->lines[3].laidOut);
    for (int i = 600; i < 1004; ++i) chatFilterAddLine(t, ChatLine{kChatLocal, std::to_string(i)});
    ASSERT_EQ(t->lines.size(), 1000u);
    EXPECT_EQ(t->lines.front().text, "4");
    EXPECT_EQ(t->lines.back().layout.block, nullptr) << "the line written over line 3 has no layout";
    EXPECT_FALSE(t->lines.back().laidOut);
    // Goes around the full tab more than twice; the newest 1000 of 3500 start at 2500. Every
    // seventh line has another type, so a type that strays from its text shows up.
    for (int i = 1004; i < 3500; ++i) chatFilterAddLine(t, ChatLine{i % 7 ? kChatLocal : kChatPrivate, std::to_string(i)});
    ASSERT_EQ(t->lines.size(), 1000u);
    int expected = 2500;
    for (const ChatLine& line : t->lines) {
        EXPECT_EQ(line.text, std::to_string(expected));
        EXPECT_EQ(line.type, expected % 7 ? kChatLocal : kChatPrivate);
        ++expected;
    }
    EXPECT_EQ(expected, 3500);
    // Cleared after it has wrapped, the tab must start over: the next line is both first and last.
    t->lines.clear();
    EXPECT_TRUE(t->lines.empty());
    chatFilterAddLine(t, ChatLine{kChatLocal, "after"});
    ASSERT_EQ(t->lines.size(), 1u);
    EXPECT_EQ(t->lines.front().text, "after");
}

TEST_F(ChatModel, PanesMoveMergeAndColourTheirLabels) {
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = tabIn(0, "B");
    ChatFilter* help = tabIn(0, "Help");
    ChatWindow* w = chatWindowByIndex(0);
    // The label colour of a tab named "Help" is set when it is added to the pane.
    EXPECT_EQ(w->top->tabs.back()->colour, kChatHelpTabLabel);
    EXPECT_EQ(chatWindowOfFilter(b), w);

    const int settings = g_rec.settings;
    // The first tab to enter an empty bottom pane sets the divider to the middle, so that the pane
    // can be seen.
    chatWindowMoveFilter(b, true);
    EXPECT_FLOAT_EQ(w->divider, 0.5f);
    EXPECT_TRUE(uiTabControlHasData(w->bottom, b));
    EXPECT_GT(g_rec.settings, settings);
    // A value other than the middle, so a second move that reset the divider would be noticed.
    w->divider = 0.3f;
    chatWindowMoveFilter(a, true);
    EXPECT_FLOAT_EQ(w->divider, 0.3f);  // the bottom pane had tabs already

    // Takes the window id, not the index: 4 is window 0. The bottom tabs go behind Help in the
    // order they had there, B and then A.
    chatWindowMergePanes(4);
    EXPECT_EQ(uiTabControlCount(w->bottom), 0);
    ASSERT_EQ(uiTabControlCount(w->top), 3);
    EXPECT_EQ(w->top->tabs[1]->data, b);  // in the bottom pane's order
    EXPECT_EQ(w->top->tabs[2]->data, a);

    // Renaming the tab must also change the label that the tab control holds for it.
    chatFilterRename(help, "Veraviri");
    EXPECT_EQ(w->top->tabs[0]->label, "Veraviri");

    EXPECT_EQ(chatTabLabelColour(a, true), 0xffffffffu);
    EXPECT_EQ(chatTabLabelColour(a, false), 0x777777ffu);
    // Unread text lightens the label from 777777 to dddddd when the second argument is false.
    a->newText = true;
    EXPECT_EQ(chatTabLabelColour(a, false), 0xddddddffu);

    chatWindowClearPanes(w);
    EXPECT_FALSE(chatFilterInAnyWindow(a));
    EXPECT_EQ(chatFilters().size(), 3u);  // the tabs stay
}

TEST_F(ChatModel, OpeningAWindowGrowsItOnce) {
    ChatWindow* w = chatWindowByIndex(2);
    chatWindowOpen(w);
    // The window was closed, so opening starts the growing step and does not jump to open.
    EXPECT_EQ(windowGetMode(w->windowId), kWdwGrowing);
    // Stands in for the end of the growing; a second call on an open window must leave its mode as
    // it is.
    setMode(2, kWdwOpen);
    chatWindowOpen(w);
    EXPECT_EQ(windowGetMode(w->windowId), kWdwOpen);
}

TEST_F(ChatModel, DetachingAllClearsMaskAndDefault) {
    ChatFilter* t = chatFilterCreate("T");
    ChatFilter* u = chatFilterCreate("U");
    ChatChannel* shared = chatChannelCreate("Shared", false);
    chatFilterAttachChannel(t, shared);
    chatFilterAttachChannel(u, shared);
    // Gives the tab a chat type as well as a channel, since detaching has to clear the type mask
    // and a default that rests on it.
    chatTypeMaskSet(t->typeMask, kChatTeam, true);
    t->defaultKind = kChatDefaultType;
    t->defaultType = kChatTeam;
    chatFilterDetachChannels(t, false);
    EXPECT_EQ(t->typeMask[0], 0u);
    EXPECT_EQ(t->defaultKind, kChatDefaultNone);
    EXPECT_TRUE(t->channels.empty());
    // Only this tab's link is cut; the channel still lists the other tab.
    EXPECT_EQ(shared->tabs, std::vector<ChatFilter*>{u});
}

}  // namespace
