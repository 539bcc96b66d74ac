// The interface's commands that end in the server connections: the screenshot's tag block byte
// for byte, hide bits, chat options, bug_internal texts and the global chat requests.
#include "protocol/uicmds.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "gamecmdtest.h"
#include "protocol/chatclient.h"
#include "protocol/groups.h"
#include "protocol/playercmds.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <fstream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using maptest::rec;

namespace {

std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

class UiCmds : public GameCmdTest {
protected:
    void SetUp() override {
        GameCmdTest::SetUp();
        cmdGameInit();
        lines().clear();
        ConnectionServices net = svcConnections();
        net.mapLinkConnected = [] { return true; };
        net.sendCmdString = [](const char* line) { lines().emplace_back(line); };
        svcSetConnections(net);
        PlayerCmdServices s;
        s.hideWord = [] { return hide_; };
        s.chatOptionsOpen = [](int w) { note("chatOptions " + std::to_string(w)); };
        commSetPlayerCmdServices(s);
    }
    void TearDown() override {
        commResetPlayerCmdServices();
        cmdGameResetForTests();
        GameCmdTest::TearDown();
    }
    static void run(const char* line) { ASSERT_EQ(cmdGameHandle(line), 1) << line; }
    static inline int hide_ = 0;
    static inline bool blocked_ = false;
};

std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}

void append(std::vector<uint8_t>* out, const std::string& s) { out->insert(out->end(), s.begin(), s.end()); }

void dataset(std::vector<uint8_t>* out, int number, const std::string& value) {
    const std::vector<uint8_t> head = bytes({0x1C, 0x02, number, int(value.size() >> 8), int(value.size() & 0xFF)});
    out->insert(out->end(), head.begin(), head.end());
    append(out, value);
}

TEST(ScreenshotTags, TheBlockIsByteExact) {
    ScreenshotTags tags;
    tags.position[0] = 1234.6f;
    tags.position[1] = -5.2f;
    tags.position[2] = 0;
    tags.mapFile = "maps/City_Zones/City_01_01/City_01_01.txt";
    tags.mapNameShown = "Ixatrel Bay";
    tags.title = "Harbour at dusk";
    tags.teamNames = {"Veraviri", "Roreduzaro"};
    tags.playerName = "Veraviri";

    std::vector<uint8_t> iptc = bytes({0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02});
    for (const char* k : {"Vantara", "vtr", "vtrtagged", "vtr:x=1235\n", "vtr:y=-5\n", "vtr:z=0\n",
                          "vtr:zone=City_01_01\n", "Ixatrel Bay"})
        dataset(&iptc, 25, k);
    dataset(&iptc, 5, "Harbour at dusk");
    dataset(&iptc, 120, "Veraviri, Roreduzaro");

    std::vector<uint8_t> expected;
    append(&expected, std::string("Photoshop 3.0", 14));
    append(&expected, "8BIM");
    const std::vector<uint8_t> resource = bytes({0x04, 0x04, 0x00, 0x00, 0, 0, int(iptc.size() >> 8), int(iptc.size() & 0xFF)});
    expected.insert(expected.end(), resource.begin(), resource.end());
    expected.insert(expected.end(), iptc.begin(), iptc.end());
    if (iptc.size() % 2) expected.push_back(0);
    EXPECT_EQ(screenshotTagBlock(tags), expected);
    EXPECT_EQ(screenshotTagBlock(tags).size() % 2, 0u);

    // Alone, the caption is the player's name; a map name with a "/" is left out; no title
    // takes the date.
    tags.teamNames = {"Veraviri"};
    tags.mapNameShown = "a/b";
    tags.title.clear();
    const std::vector<uint8_t> alone = screenshotTagBlock(tags);
    const std::string text(alone.begin(), alone.end());
    EXPECT_EQ(text.find("a/b"), std::string::npos);
    EXPECT_NE(text.find(std::string("\x1C\x02\x78\x00\x08Veraviri", 13)), std::string::npos);
}

TEST_F(UiCmds, HideBitsSetAndClear) {
    hide_ = 0x05;
    run("hide_invite");
    run("unhide_invite");
    run("hide_search");
    run("unhide_tell");
    run("hide_all");
    run("unhide_all");
    EXPECT_EQ(lines(), (std::vector<std::string>{"hideset 69", "hideset 5", "hideset 5", "hideset 5", "hideset 127",
                                                 "hideset 0"}));
}

TEST_F(UiCmds, ChatOptionsOnlyForTheFiveWindows) {
    run("chatoptions 4");
    EXPECT_TRUE(called("chatOptions 4"));
    run("chatoptions 5");
    EXPECT_EQ(rec().chat.back(), "15:BadWindowRange");
}

TEST_F(UiCmds, BugInternalNeedsItsThreeTags) {
    std::string text;
    EXPECT_TRUE(bugInternalText("<cat=3><summary=Door stuck><desc=It will not open>", &text));
    EXPECT_EQ(text, "Category: 3\nSummary: Door stuck\nDescription: It will not open\n");
    for (const char* bad : {"<cat=3><summary=Door stuck>", "<summary=a><desc=b>", "<cat=1><summary=a><desc=b", ""})
        EXPECT_FALSE(bugInternalText(bad, &text)) << bad;
    rec().chat.clear();
    run("bug_internal 1 <cat=3><summary=Door stuck>");
    EXPECT_TRUE(rec().chat.empty()) << "nothing sent, nothing said";
}

TEST_F(UiCmds, GlobalChatRequests) {
    const char* login[] = {"Login", "0", "Veraviri", "Ixatrel"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(login), 4));
    lines().clear();
    run("chan_leave Harbour Watch");
    run("chan_invitedeny Harbour Quillan");
    run("chan_timeout Harbour 30");
    run("watching");
    run("change_handle Veravira");
    EXPECT_EQ(lines(), (std::vector<std::string>{"shardcomm leave \"Harbour Watch\"",
                                                 "shardcomm denyinvite \"Harbour\" \"Quillan\"",
                                                 "shardcomm ChanSetTimeout \"Harbour\" \"30\"", "shardcomm watching",
                                                 "shardcomm name \"Veravira\""}));
    run("myhandle");
    EXPECT_EQ(rec().chat.back(), "3:YourChatHandleIs");
}

TEST_F(UiCmds, ChannelInvitationsNameTheOthers) {
    const char* login[] = {"Login", "0", "Veraviri", "Ixatrel"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(login), 4));
    const char* join[] = {"Join", "Harbour", "Veraviri", "1", "jo", "1"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(join), 6));
    const char* gfriend[] = {"Friend", "Quillan", "5", "", "Ixatrel"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(gfriend), 5));
    lines().clear();
    rec().chat.clear();

    run("chan_invite_team Harbour");
    EXPECT_EQ(rec().chat.back(), "15:CommandRequiresTeamOrTaskForce");
    game().dbId = 100;
    game().groups.teamup = teamupCreate();
    Teamup* team = game().groups.teamup;
    team->memberCount = 1;
    team->memberIds[0] = 100;
    run("chan_invite_team Harbour");
    EXPECT_EQ(rec().chat.back(), "15:NoTeamMembersToInvite");
    team->memberCount = 3;
    team->memberIds[1] = 7;
    team->memberIds[2] = 8;
    run("chan_invite_team Harbour");
    run("chan_invite_gf Harbour");
    EXPECT_EQ(lines(), (std::vector<std::string>{"shardcomm Invite \"Harbour\" \"1\" \"7\" \"8\"",
                                                 "shardcomm Invite \"Harbour\" \"1\" \"Quillan\""}));
    // Not an operator of the channel: refused before anything is sent.
    lines().clear();
    run("chan_invite_team Docks");
    EXPECT_TRUE(lines().empty());
}

// A command file runs line by line, found with ".txt" added, comments skipped.
TEST_F(UiCmds, ExecRunsACommandFile) {
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd(dir.path());
    std::ofstream(dir.file("orders.txt")) << "# not this\nhide_invite\r\nunhide_all\n";
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 9; }});  // a developer's
    hide_ = 0;
    run("exec ./orders");
    EXPECT_EQ(lines(), (std::vector<std::string>{"hideset 64", "hideset 0"}));
    run("exec ./missing");
    ASSERT_FALSE(rec().console.empty());
    EXPECT_EQ(rec().console.back(), "Can't exec command file: ./missing");
}

TEST_F(UiCmds, WindowsMenusSkinsAndSwitches) {
    static std::vector<std::string> seen;
    seen.clear();
    PlayerCmdServices s;
    s.screenWidth = [] { return 1300; };  // scales up to 1 + 500 x 0.00112 = 1.56
    s.windowSetScale = [](const char* n, float v) { seen.push_back(std::string(n) + " " + std::to_string(v)); };
    s.uiSkin = [] { return 1; };
    s.setUISkin = [](int v) { seen.push_back("skin " + std::to_string(v)); };
    s.remoteAuctionUnavailable = [] { return true; };
    s.currentMenu = [] { return 28; };
    s.architectSetValidationSwitch = [](int v) { seen.push_back("validation " + std::to_string(v)); };
    s.mmScrollSet = [](bool toggle, const char* n) { seen.push_back(std::string(toggle ? "toggle " : "view ") + n); };
    commSetPlayerCmdServices(s);
    MapLinkServices m = commMapServices();
    m.playerName = []() -> const char* { return "Veraviri"; };
    commSetMapServices(m);
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 9; }});

    for (const char* c : {"window_scale chat 0.2", "window_scale chat 3", "window_scale chat 1.2", "uiskin 1", "uiskin 2",
                          "uiskin 3", "architect_ignore_unlockable_validation 5",
                          "architect_ignore_unlockable_validation 4", "mmscrollsetViewList Heroes.Blaster",
                          "mmscrollsetToggleRegion Bay", "web", "auctionhouse"})
        run(c);
    EXPECT_EQ(seen, (std::vector<std::string>{"chat 0.650000", "chat 1.560000", "chat 1.200000", "skin 2",
                                              "validation 7", "validation 0", "view Heroes", "toggle Bay"}));
    EXPECT_FALSE(called("startMenu 28")) << "already in the browser";
    EXPECT_EQ(rec().chat.back(), "15:RemoteAuctionUnavailable");
}

TEST_F(UiCmds, ChatInputAndTabs) {
    PlayerCmdServices s;
    s.chatStartInput = [](const char* t) { note(std::string("input ") + (t ? t : "(none)")); };
    s.chatSendInput = [](const char* t) { note(std::string("send ") + t); };
    s.quickChatBlocked = [] { return blocked_; };
    s.contextMenuOpen = [](const char* n, bool quick) { note(std::string("menu ") + n + (quick ? " quick" : "")); };
    s.chatTabStep = [](int w, int d) { note("tab " + std::to_string(w) + " " + std::to_string(d)); };
    commSetPlayerCmdServices(s);
    for (const char* c : {"startchat", "beginchat hello there", "slashchat", "say on my way", "quickchat", "popmenu Emotes",
                          "tabnext 2", "tabglobalprev"})
        run(c);
    blocked_ = true;
    run("quickchat");
    blocked_ = false;
    EXPECT_EQ(game().calls, (std::vector<std::string>{"input (none)", "input hello there", "input /", "send on my way",
                                                      "menu QuickChat quick", "menu Emotes", "tab 2 1", "tab -1 -1"}));
}

}  // namespace
