// The chat tab options window's moves between its lists, its name field and the channel
// dialogs' answers.
#include <string>
#include <vector>

#include "chatfixture.h"
#include "social/chattaboptswnd.h"
#include "widgets/uiedit.h"

namespace {

using chattest::ChatFixture;
using chattest::serverLines;

// Works the tab options window by calling the functions behind its buttons and dialogs. A test
// highlights entries through windowFlag, calls add, remove or leave, and then looks at the
// entries, the default and the list of channels to leave. The fixture's open() builds the entries
// for one tab and clears their state, so each test starts with nothing shown.
class ChatOptionsWindow : public ChatFixture {
protected:
    ChatFilter* tab = nullptr;
    void SetUp() override {
        ChatFixture::SetUp();
        tab = tabIn(0, "Edit");
    }
    static std::string name() {
        std::string out;
        uiEditGetUTF8Text(chatTabOptionsNameBox(), &out);
        return out;
    }
    // The entries must be built before their flags can be cleared, and the default is cleared with
    // them so that it never points at an entry that is not shown.
    void open() {
        chatTabOptionsOpen(nullptr, tab);
        chatTabOptionsBuildEntries();
        for (ChatTabOptionEntry* e : chatTabOptionsEntries()) e->shown = e->isDefault = false;
        chatTabOptionsSetDefault(nullptr);
    }
};

TEST_F(ChatOptionsWindow, TheNameFieldIsCleaned) {
    // Runs of spaces shrink to one, angle brackets go, and a name of spaces alone ends up empty.
    // The accented letter is two bytes in UTF-8, and both are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"Team  Talk", "Team Talk"}, {"   ", ""},        {"a<b>c", "abc"},
        {"What's up?", "What's up?"}, {"x-y.z", "x-y.z"}, {"caf\xc3\xa9", "caf"},
    };
    for (const auto& [typed, kept] : cases) EXPECT_EQ(chatOptionsCleanName(typed), kept) << typed;
}

TEST_F(ChatOptionsWindow, MovingTheDefaultOutChoosesAnother) {
    open();
    ChatTabOptionEntry* team = systemEntry("TeamFilter");
    ChatTabOptionEntry* local = systemEntry("LocalFilter");
    ASSERT_TRUE(team && local);
    // An empty name is what lets the add fill one in.
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "");
    team->windowFlag = local->windowFlag = true;
    chatOptionsAddHighlighted();
    EXPECT_TRUE(team->shown && local->shown);
    ASSERT_NE(chatTabOptionsDefault(), nullptr);
    EXPECT_FALSE(name().empty());  // named after the first shown entry
    // Which of the two became the default is left open, so the test removes whichever it was; the
    // other must take over.
    ChatTabOptionEntry* was = chatTabOptionsDefault();
    was->windowFlag = true;
    chatOptionsRemoveHighlighted();
    EXPECT_FALSE(was->shown);
    ASSERT_NE(chatTabOptionsDefault(), nullptr);
    EXPECT_NE(chatTabOptionsDefault(), was);
    EXPECT_TRUE(chatTabOptionsDefault()->shown);
}

TEST_F(ChatOptionsWindow, LeavingThenJoiningTheSameChannelRestoresIt) {
    ChatChannel* docks = joined("Docks");
    open();
    ChatTabOptionEntry* e = channelEntry(docks);
    ASSERT_NE(e, nullptr);
    // Set so that the check after the join can tell a restored entry from a fresh one, which would
    // not be shown.
    e->shown = true;
    e->windowFlag = true;
    chatOptionsLeaveHighlighted();
    EXPECT_EQ(channelEntry(docks), nullptr);
    // Leaving only moves the channel to a waiting list, which is why joining it again can be
    // settled without the server.
    ASSERT_EQ(chatTabOptionsLeaveList().size(), 1u);
    serverLines().clear();
    commNewInputPacket();
    // In lower case, to show that the name matches "Docks" whatever its case.
    chatOptionsChannelNamed("docks", false);
    EXPECT_TRUE(chatTabOptionsLeaveList().empty());
    ASSERT_NE(channelEntry(docks), nullptr);
    EXPECT_TRUE(channelEntry(docks)->shown);
    EXPECT_TRUE(serverLines().empty());  // no request went
    EXPECT_TRUE(tab->pendingNames.empty());
}

TEST_F(ChatOptionsWindow, FourteenJoinedAndOneLeavingLeaveRoom) {
    // Fifteen channels fill the limit. One marked to leave no longer counts, though it is still
    // joined.
    for (int i = 0; i < 15; ++i) joined(("C" + std::to_string(i)).c_str());
    open();
    EXPECT_FALSE(chatTabOptionsCanAddChannel());
    ChatTabOptionEntry* e = channelEntry(chatJoinedChannels()[0]);
    ASSERT_NE(e, nullptr);
    e->windowFlag = true;
    chatOptionsLeaveHighlighted();
    EXPECT_TRUE(chatTabOptionsCanAddChannel());
}

TEST_F(ChatOptionsWindow, ChatOptionsEditsTheWindowsSelectedTab) {
    chatOptionsOpenForWindow(0);
    EXPECT_EQ(chatTabOptionsEditedTab(), tab);
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "Renamed");
    chatOptionsCloseClicked();  // a usable edit is applied
    EXPECT_EQ(tab->name, "Renamed");
    chatOptionsOpenForWindow(0);
    uiEditSetUTF8Text(chatTabOptionsNameBox(), "");
    // With an empty name the edit cannot be used, so closing drops it and the tab stays "Renamed".
    chatOptionsCloseClicked();  // an unusable one is cancelled
    EXPECT_EQ(tab->name, "Renamed");
    EXPECT_EQ(chatTabOptionsEditedTab(), nullptr);
}

}  // namespace
