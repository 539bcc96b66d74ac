// Chat tab and channel commands, the tab context menu, and the tab options model.
#include <string>
#include <vector>

#include "chatfixture.h"
#include "core/nocase.h"
#include "system/sysinfo.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"
#include "widgets/uiedit.h"

namespace {

using chattest::ChatFixture;

// Runs the chat tab and channel commands, the tab context menu and the tab options directly on the
// chat windows, then checks the panes, the current tab and each tab's stored settings. Commands
// report refusals as chat lines, which the fixture's "Errors" tab collects, so a test reads the
// message key there instead of a return value. The options tests follow one path: open on a tab,
// change entries or the name, then close with true to apply or false to cancel.
std::string g_clipboard;

class ChatCommands : public ChatFixture {
protected:
    // Sits in window 4, away from windows 0 and 1 where the tests place their own tabs. It counts
    // towards the limit of 20 tabs like any other.
    ChatFilter* errors = nullptr;
    void SetUp() override {
        ChatFixture::SetUp();
        errors = tabIn(4, "Errors", {kChatError});
    }
    // Reads and empties the Errors tab in one go, so each call sees only the messages since the
    // previous one. That is what makes an EXPECT_FALSE on it meaningful after an earlier refusal.
    bool refused(const char* key) {
        const bool hit = anyLineHas(errors, key);
        errors->lines.clear();
        return hit;
    }
};

TEST_F(ChatCommands, CreateAndCloseTabs) {
    chatTabCreate(9, 1, "Veraviri");  // a window out of range is window 0
    ChatFilter* t = chatFilterFindByName("Veraviri");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->bottom, t));
    // Tab names are compared without regard to case, so this counts as a duplicate of "Veraviri".
    chatTabCreate(0, 0, "veraviri");
    EXPECT_TRUE(refused("ChatTabAlreadyExistsError"));
    chatTabClose("Nothing");
    EXPECT_TRUE(refused("TabDoesNotExistError"));
    // The 20 slots of the record bound the tabs.
    while (chatFilters().size() < 20) chatTabCreate(1, 0, ("Tab" + std::to_string(chatFilters().size())).c_str());
    // The loop above builds each name from the current tab count, so no name repeats; a refused
    // duplicate would leave the count unchanged and the loop would not end. With 20 tabs in place
    // this create must add nothing.
    chatTabCreate(1, 0, "OneTooMany");
    EXPECT_EQ(chatFilterFindByName("OneTooMany"), nullptr);
    EXPECT_EQ(chatFilters().size(), 20u);
    chatTabClose("Veraviri");
    EXPECT_EQ(chatFilterFindByName("Veraviri"), nullptr);
}

TEST_F(ChatCommands, CloseLeavesChannelsJoinedAndShownElsewhere) {
    ChatChannel* c = joined("Shared");
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = tabIn(0, "B");
    chatFilterAttachChannel(a, c);
    chatFilterAttachChannel(b, c);
    chatTabClose("A");
    EXPECT_EQ(chatJoinedChannelFind("Shared"), c);
    EXPECT_TRUE(chatFilterHasChannel(b, c));
    // The link runs both ways: the channel lists its tabs too, and must drop A or it would keep a
    // pointer to the closed tab.
    EXPECT_EQ(c->tabs, std::vector<ChatFilter*>{b});
}

TEST_F(ChatCommands, ToggleAndCycle) {
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = tabIn(0, "B");
    ChatFilter* c = tabIn(0, "C");
    ChatFilter* d = tabIn(1, "D");
    chatTabSelect("A");
    chatTabSelect("B");
    // Toggling swaps the current tab with the one before it: A, B selected, then back to A, then B
    // again.
    chatTabToggle();
    EXPECT_EQ(chatCurrentTab(), a);
    chatTabToggle();
    EXPECT_EQ(chatCurrentTab(), b);
    chatTabSelect("A");
    std::vector<ChatFilter*> walk;
    for (int i = 0; i < 4; ++i) {
        chatTabStep(0, 1);
        walk.push_back(chatCurrentTab());
    }
    // Starting from A, four steps forward wrap past C to A, and D is never visited because it
    // lives in window 1.
    EXPECT_EQ(walk, (std::vector<ChatFilter*>{b, c, a, b}));
    chatTabStep(0, -1);
    EXPECT_EQ(chatCurrentTab(), a);
    chatTabStep(7, 1);
    EXPECT_TRUE(refused("InvalidChatWindowIndex"));
    // Global: from window 0's last tab to the first tab of the next window with tabs, opened.
    chatTabSelect("C");
    setMode(1, kWdwClosed);
    // Window -1 steps through the tabs of all windows instead of wrapping within one.
    chatTabStep(-1, 1);
    EXPECT_EQ(chatCurrentTab(), d);
    EXPECT_EQ(windowGetMode(chatWindowIdFromIndex(1)), kWdwGrowing);
    chatTabStep(-1, -1);
    EXPECT_EQ(chatCurrentTab(), c);
    chatTabSelect("Missing");
    EXPECT_TRUE(refused("ChatTabDoesNotExist"));
}

TEST_F(ChatCommands, JoinChecks) {
    joined("Member");
    EXPECT_TRUE(chatChannelNameRefused("member"));
    EXPECT_TRUE(refused("AlreadyBelongToChatChannel"));
    // The limit is tested on both sides: 21 characters pass, and the same name with an "s" added
    // makes 22 and is refused.
    EXPECT_FALSE(chatChannelNameRefused("VeraviriTwentyTwoChar"));  // 21 characters
    EXPECT_FALSE(refused("ChatChannelNameTooLong"));
    EXPECT_TRUE(chatChannelNameRefused("VeraviriTwentyTwoChars"));
    EXPECT_TRUE(refused("ChatChannelNameTooLong"));
    ChatFilter* t = tabIn(0, "T");
    // The check also has an effect: an accepted name is put on the current tab's pending names, so
    // T must be selected first. The 21-character name accepted earlier is absent because T did not
    // exist then.
    chatFilterSelect(t);
    EXPECT_FALSE(chatChannelNameRefused("Fresh"));
    EXPECT_EQ(t->pendingNames, std::vector<std::string>{"Fresh"});
}

TEST_F(ChatCommands, CopyChatGivesPlainLines) {
    // Static because the hook lambda captures nothing and can still reach a static local.
    static std::string clip;
    ClipboardHooks hooks{};
    hooks.setText = [](const char* text) {
        clip = text;
        return true;
    };
    setClipboardHooks(&hooks);
    ChatFilter* t = tabIn(0, "Copy", {kChatLocal});
    chatCopyTabToClipboard("Copy");
    EXPECT_EQ(clip, "");
    // Not a refusal here: the helper just finds the report of how many lines were copied, which
    // appears even for an empty tab.
    EXPECT_TRUE(refused("CopiedXLinesToClipboard"));
    addChatMsgEx("Bob: one &amp; two", kChatLocal, 8, 0, nullptr);
    addChatMsgEx("Ann: three", kChatLocal, 8, 0, nullptr);
    ASSERT_EQ(t->lines.size(), 2u);
    // The tab is found in spite of the lower-case name, and every copied line ends in CR LF, the
    // last one included.
    chatCopyTabToClipboard("copy");
    // Tags and entities go; the label is the untranslated key here.
    EXPECT_EQ(clip, "chatLocalBob:  one & two\r\nchatLocalAnn:  three\r\n");
    // Unhooked before hooks, a local, goes out of scope.
    setClipboardHooks(nullptr);
}

TEST_F(ChatCommands, TabMenu) {
    ChatFilter* a = tabIn(0, "A");
    ChatFilter* b = tabIn(0, "B");
    ContextMenu* menu = chatWindowByIndex(0)->top->contextMenu;
    ASSERT_NE(menu, nullptr);
    // The menu commands act on the tab stored in the menu's data, not on the current tab, so the
    // test sets it by hand as a right click would.
    menu->data = a;
    addChatMsgEx("x", kChatAdmin, 8, 0, nullptr);
    chatTabMenuRun(kChatTabMenuClear);
    EXPECT_TRUE(a->lines.empty());
    chatTabMenuRun(kChatTabMenuMoveBottom);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->bottom, a));
    // Filling the bottom pane splits the window evenly.
    EXPECT_FLOAT_EQ(chatWindowByIndex(0)->divider, 0.5f);
    menu->data = b;  // now the top pane's only tab: it stays
    chatTabMenuRun(kChatTabMenuMoveBottom);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->top, b));
    chatTabMenuRun(kChatTabMenuEdit);
    EXPECT_EQ(chatTabOptionsEditedTab(), b);
    chatTabMenuRun(kChatTabMenuDelete);  // cancels the options, then deletes
    EXPECT_EQ(chatTabOptionsEditedTab(), nullptr);
    EXPECT_EQ(chatFilterFindByName("B"), nullptr);
    chatTabMenuRun(kChatTabMenuClear);  // the subject is gone: nothing
}

TEST_F(ChatCommands, OptionsEntriesSortedAndApplied) {
    ChatFilter* t = tabIn(0, "Edit", {kChatLocal});
    joined("zeta");
    ChatChannel* alpha = joined("Alpha");
    chatTabOptionsOpen(nullptr, t);
    chatTabOptionsBuildEntries();
    const auto& entries = chatTabOptionsEntries();
    ASSERT_EQ(entries.size(), size_t(kChatSystemChannelCount + 2));
    // Joined channels come before the system rows and are sorted without regard to case, so Alpha
    // precedes zeta although it was joined later.
    EXPECT_EQ(entries[0]->channel, alpha);
    EXPECT_EQ(entries[1]->channel->name, "zeta");
    // Entries 0 and 1 are the channels, so the first pair compared is 2 and 3, both system rows.
    for (size_t i = 3; i < entries.size(); ++i)
        EXPECT_LE(nocase::compare(entries[i - 1]->row->key, entries[i]->row->key), 0);
    // Everything is switched off first, which is why the tab's original local type must be missing
    // after applying.
    for (ChatTabOptionEntry* e : entries) e->shown = false;
    ChatTabOptionEntry* system = systemEntry("SystemFilter");
    ChatTabOptionEntry* alliance = systemEntry("AllianceFilter");
    ASSERT_TRUE(system && alliance);
    system->shown = true;
    alliance->shown = true;
    chatTabOptionsSetDefault(alliance);
    channelEntry(alpha)->shown = true;
    // Busy while open.
    chatTabCreate(0, 0, "New");
    EXPECT_TRUE(refused("OpenTabOptionsBusyError"));
    chatTabClose("Edit");
    EXPECT_TRUE(refused("CloseTabBusyError"));
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "Renamed");
    EXPECT_EQ(chatTabOptionsNameState(), 0);
    chatTabOptionsClose(true);
    EXPECT_EQ(t->name, "Renamed");
    EXPECT_TRUE(chatTypeMaskHas(t->typeMask, 3));
    EXPECT_TRUE(chatTypeMaskHas(t->typeMask, 16));
    EXPECT_FALSE(chatTypeMaskHas(t->typeMask, kChatLocal));
    EXPECT_EQ(t->defaultKind, kChatDefaultType);
    // What a tab shows and what it sends to by default are stored apart: types 3 and 16 are in the
    // mask, while the default type is 30.
    EXPECT_EQ(t->defaultType, 30);
    EXPECT_TRUE(chatFilterHasChannel(t, alpha));
    EXPECT_EQ(chatTabOptionsEditedTab(), nullptr);
}

TEST_F(ChatCommands, OptionsNameStatesAndSecondOpenApplies) {
    ChatFilter* a = tabIn(0, "First", {});
    ChatFilter* b = tabIn(0, "Second", {});
    chatTabOptionsOpen(nullptr, a);
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "");
    // State 1 is an empty name, 2 a name another tab already has in any case, and 0 an acceptable
    // one.
    EXPECT_EQ(chatTabOptionsNameState(), 1);
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "second");
    EXPECT_EQ(chatTabOptionsNameState(), 2);
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "Primo");
    chatTabOptionsOpen(nullptr, b);  // applies the first
    EXPECT_EQ(a->name, "Primo");
    EXPECT_EQ(chatTabOptionsEditedTab(), b);
}

TEST_F(ChatCommands, CancellingANewTabRemovesIt) {
    ChatFilter* fresh = chatFilterCreate("Fresh");
    // Passing a window marks the tab as new and not yet placed: cancelling deletes it, applying
    // puts it in that window's top pane. The tests that edit a tab already in a window pass null.
    chatTabOptionsOpen(chatWindowByIndex(1), fresh);
    chatTabOptionsClose(false);
    EXPECT_EQ(chatFilterFindByName("Fresh"), nullptr);
    ChatFilter* kept = chatFilterCreate("Kept");
    chatTabOptionsOpen(chatWindowByIndex(1), kept);
    chatTabOptionsClose(true);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(1)->top, kept));
}

TEST_F(ChatCommands, LeaveListAndChannelCap) {
    ChatFilter* t = tabIn(0, "T");
    for (int i = 0; i < 15; ++i) joined(("C" + std::to_string(i)).c_str());
    chatTabOptionsOpen(nullptr, t);
    EXPECT_FALSE(chatTabOptionsCanAddChannel());
    // Fifteen joined channels fill the cap. Marking one to leave frees its place at once, before
    // anything is applied, and the rebuilt list then has 14 channel rows.
    chatTabOptionsSetLeave(chatJoinedChannels()[3], true);
    EXPECT_TRUE(chatTabOptionsCanAddChannel());
    chatTabOptionsBuildEntries();
    EXPECT_EQ(chatTabOptionsEntries().size(), size_t(kChatSystemChannelCount + 14));
    ChatChannel* gone = chatJoinedChannels()[5];
    // Drops the row at once, so the open options keep no entry for a channel that has gone away.
    chatTabOptionsForgetChannel(gone);
    EXPECT_EQ(channelEntry(gone), nullptr);
    chatTabOptionsClose(false);
}

TEST_F(ChatCommands, HandleDialogsShowTheHandleAsText) {
    // Both queues are emptied first, so the last dialog in the list is the one this test raises.
    dialogClearQueue(0);
    dialogClearQueue(1);
    chatHandleChangeAgainDialog("<a href='cmd:quit'>Vera</a>");
    ASSERT_FALSE(dialogQueueList().empty());
    const std::string text = dialogQueueList().back()->text;
    EXPECT_EQ(text.find("<a href"), std::string::npos) << text;
    // The handle must arrive escaped, so that its markup is displayed as typed and does not become
    // a clickable command link.
    EXPECT_NE(text.find("&lt;a href"), std::string::npos) << text;
    dialogClearQueue(0);
    dialogClearQueue(1);
}

}  // namespace
