// The interface's commands that end in the server connections: the screenshot's tag block byte
// for byte, hide bits, chat options, bug_internal texts and the global chat requests.
#include "protocol/uicmds.h"

#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "gamecmdtest.h"
#include "protocol/chatclient.h"
#include "protocol/groups.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gctest;
using maptest::rec;

namespace {

// Types commands into the interface's command table through cmdGameHandle and compares what comes
// out at the far end. There are three places to look: lines() holds the command strings sent to
// the server, game().calls what the interface hooks noted, and rec().chat what the player is told.
// The hooks are lambdas without captures, so whatever they write to or read from has to be static.
// Most tests install their own PlayerCmdServices with just the hooks they need, which takes the
// place of the one from SetUp.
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
        // Takes the current table, changes two entries and puts it back, so the other connection
        // hooks keep their values.
        ConnectionServices net = svcConnections();
        net.mapLinkConnected = [] { return true; };
        net.sendCmdString = [](const char* line) { lines().emplace_back(line); };
        svcSetConnections(net);
        PlayerCmdServices s;
        s.hideWord = [] { return hide_; };
        s.chatOptionsOpen = [](int w) { note("chatOptions " + std::to_string(w)); };
        commSetPlayerCmdServices(s);
    }
    // Undoes SetUp in reverse, the base fixture last.
    void TearDown() override {
        commResetPlayerCmdServices();
        cmdGameResetForTests();
        GameCmdTest::TearDown();
    }
    // A result of 1 means that the table knew the command, not that it did something: refused
    // input such as "chatoptions 5" returns 1 too. The ASSERT leaves only this helper, and the
    // test carries on after it. The name hides the base fixture's run, which takes encoded
    // commands.
    static void run(const char* line) { ASSERT_EQ(cmdGameHandle(line), 1) << line; }
    // Static, as the hideWord hook reads it, and not reset by SetUp. A test that depends on it
    // must set it first.
    static inline int hide_ = 0;
    static inline bool blocked_ = false;
};

// Takes ints so that callers can mix literals and computed values in the braces without narrowing
// errors; each is cut to its low 8 bits.
std::vector<uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> out;
    for (int b : list) out.push_back(uint8_t(b));
    return out;
}

void append(std::vector<uint8_t>* out, const std::string& s) { out->insert(out->end(), s.begin(), s.end()); }

// Appends one IPTC dataset: marker 0x1C, record 2, the dataset number, the length in two bytes
// with the high one first, and the value. "Veraviri" under number 120 becomes 1C 02 78 00 08 and
// the eight letters.
void dataset(std::vector<uint8_t>* out, int number, const std::string& value) {
    const std::vector<uint8_t> head = bytes({0x1C, 0x02, number, int(value.size() >> 8), int(value.size() & 0xFF)});
    out->insert(out->end(), head.begin(), head.end());
    append(out, value);
}

TEST(ScreenshotTags, TheBlockIsByteExact) {
    ScreenshotTags tags;
    // Coordinates are rounded to whole numbers, not cut: 1234.6 must appear as 1235 and -5.2 as
    // -5.
    tags.position[0] = 1234.6f;
    tags.position[1] = -5.2f;
    tags.position[2] = 0;
    // The zone keyword is the last part of this path without its extension, City_01_01.
    tags.mapFile = "maps/City_Zones/City_01_01/City_01_01.txt";
    tags.mapNameShown = "Ixatrel Bay";
    tags.title = "Harbour at dusk";
    tags.teamNames = {"Veraviri", "Roreduzaro"};
    tags.playerName = "Veraviri";

    // The block opens with dataset 0, whose two-byte value is 2.
    std::vector<uint8_t> iptc = bytes({0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02});
    // Every keyword is a dataset 25 of its own. Their order is part of the comparison.
    for (const char* k : {"Vantara", "vtr", "vtrtagged", "vtr:x=1235\n", "vtr:y=-5\n", "vtr:z=0\n",
                          "vtr:zone=City_01_01\n", "Ixatrel Bay"})
        dataset(&iptc, 25, k);
    dataset(&iptc, 5, "Harbour at dusk");
    dataset(&iptc, 120, "Veraviri, Roreduzaro");

    std::vector<uint8_t> expected;
    // The length is given because the zero that ends the text belongs to the block: 13 characters
    // and the zero make 14 bytes. Built from the literal alone, the string would stop short of it.
    append(&expected, std::string("Photoshop 3.0", 14));
    append(&expected, "8BIM");
    // Resource id 0x0404, an empty name padded to two bytes, then a four-byte size with the high
    // byte first. Just the lower two size bytes are filled in, enough for data up to 65535 bytes.
    const std::vector<uint8_t> resource = bytes({0x04, 0x04, 0x00, 0x00, 0, 0, int(iptc.size() >> 8), int(iptc.size() & 0xFF)});
    expected.insert(expected.end(), resource.begin(), resource.end());
    expected.insert(expected.end(), iptc.begin(), iptc.end());
    // An odd length is filled up with a zero that the size above does not count. The parts before
    // the data take 14 + 4 + 8 = 26 bytes, so an even data part makes the whole block even.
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
    // Again an explicit length, because of the zero inside: five header bytes and eight letters
    // make 13. 0x78 is dataset 120, the caption.
    EXPECT_NE(text.find(std::string("\x1C\x02\x78\x00\x08Veraviri", 13)), std::string::npos);
}

TEST_F(UiCmds, HideBitsSetAndClear) {
    // The commands send a new value and leave hide_ alone, so every one starts from 5 again.
    // hide_invite adds 64 and gives 69; unhide_invite finds that bit clear and sends 5. The search
    // bit is already part of 5 and the tell bit is not, so those two send 5 as well. 127 is the
    // seven bits set together.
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
    // Window numbers count from 0, so 4 is the last of the five and 5 gets the error line.
    run("chatoptions 4");
    EXPECT_TRUE(called("chatOptions 4"));
    run("chatoptions 5");
    EXPECT_EQ(rec().chat.back(), "15:BadWindowRange");
}

TEST_F(UiCmds, BugInternalNeedsItsThreeTags) {
    std::string text;
    EXPECT_TRUE(bugInternalText("<cat=3><summary=Door stuck><desc=It will not open>", &text));
    EXPECT_EQ(text, "Category: 3\nSummary: Door stuck\nDescription: It will not open\n");
    // In turn: no description, no category, a last tag that is not closed, and an empty text.
    for (const char* bad : {"<cat=3><summary=Door stuck>", "<summary=a><desc=b>", "<cat=1><summary=a><desc=b", ""})
        EXPECT_FALSE(bugInternalText(bad, &text)) << bad;
    rec().chat.clear();
    run("bug_internal 1 <cat=3><summary=Door stuck>");
    EXPECT_TRUE(rec().chat.empty()) << "nothing sent, nothing said";
}

TEST_F(UiCmds, GlobalChatRequests) {
    // Fed in as the server's login line, which gives the chat client its handle. The lines are
    // cleared afterwards, so that only the requests of the commands below are compared. The cast
    // is there because the function takes char**; the strings are literals and must not be written
    // to.
    const char* login[] = {"Login", "0", "Veraviri", "Ixatrel"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(login), 4));
    lines().clear();
    run("chan_leave Harbour Watch");
    run("chan_invitedeny Harbour Quillan");
    run("chan_timeout Harbour 30");
    run("watching");
    run("change_handle Veravira");
    // The last argument takes the rest of the line: "Harbour Watch" stays one name for chan_leave,
    // while chan_invitedeny splits after the first word. Arguments are quoted one by one, so a
    // name with a space arrives whole.
    EXPECT_EQ(lines(), (std::vector<std::string>{"shardcomm leave \"Harbour Watch\"",
                                                 "shardcomm denyinvite \"Harbour\" \"Quillan\"",
                                                 "shardcomm ChanSetTimeout \"Harbour\" \"30\"", "shardcomm watching",
                                                 "shardcomm name \"Veravira\""}));
    // Answered on the spot from the login above, as a chat line.
    run("myhandle");
    EXPECT_EQ(rec().chat.back(), "3:YourChatHandleIs");
}

TEST_F(UiCmds, ChannelInvitationsNameTheOthers) {
    const char* login[] = {"Login", "0", "Veraviri", "Ixatrel"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(login), 4));
    // Puts the player into Harbour with the standing that the invitations below need. There is no
    // such line for Docks, which is why the last command is refused.
    const char* join[] = {"Join", "Harbour", "Veraviri", "1", "jo", "1"};
    ASSERT_TRUE(chatReceiveMessage(const_cast<char**>(join), 6));
    // The friends window's list, as its hook answers it.
    const ChatClientHooks saved = chatClientHooks();
    ChatClientHooks friends = saved;
    // Answers by index and returns false past the end, which tells the caller that the list is
    // over. Here it holds one friend, at index 0.
    friends.friendAt = [](int i, ChatFriendInfo* out) {
        if (i != 0) return false;
        *out = ChatFriendInfo{"Quillan", "", "", 0};
        return true;
    };
    chatClientSetHooks(friends);
    lines().clear();
    rec().chat.clear();

    run("chan_invite_team Harbour");
    EXPECT_EQ(rec().chat.back(), "15:CommandRequiresTeamOrTaskForce");
    // The player's own id. A team of one that holds just this id has nobody to invite, which gets
    // another message than having no team.
    game().dbId = 100;
    game().groups.teamup = teamupCreate();
    Teamup* team = game().groups.teamup;
    team->memberCount = 1;
    team->memberIds[0] = 100;
    run("chan_invite_team Harbour");
    EXPECT_EQ(rec().chat.back(), "15:NoTeamMembersToInvite");
    // The player's own 100 is left out, so the request names 7 and 8. Team members go by id,
    // friends by name.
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
    chatClientSetHooks(saved);
}

// A command file runs line by line, found with ".txt" added, comments skipped.
TEST_F(UiCmds, ExecRunsACommandFile) {
    vtrtest::TempDir dir;
    // Declared after the folder and so destroyed before it: the working directory is left again
    // before the folder goes away.
    vtrtest::ScopedCwd cwd(dir.path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // exec reads it. One line ends in \r\n to show that the \r does not become part of the
    // command.
    std::ofstream(dir.file("orders.txt")) << "# not this\nhide_invite\r\nunhide_all\n";
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 9; }});  // a developer's
    hide_ = 0;
    run("exec ./orders");
    EXPECT_EQ(lines(), (std::vector<std::string>{"hideset 64", "hideset 0"}));
    // A file that cannot be found is reported on the console, yet the command still counts as
    // handled.
    run("exec ./missing");
    ASSERT_FALSE(rec().console.empty());
    EXPECT_EQ(rec().console.back(), "Can't exec command file: ./missing");
}

TEST_F(UiCmds, WindowsMenusSkinsAndSwitches) {
    // Static for the hooks' sake, so it has to be emptied by hand.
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

    // The scales 0.2 and 3 are pulled to the limits 0.65 and 1.56, and 1.2 passes unchanged. With
    // skin 1 reported as current, just the 2 of the three skin commands reaches the hook. The
    // validation values are translated on the way, 5 to 7 and 4 to 0, and the view list keeps the
    // part before the dot.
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
    // startchat passes a null text, which opens an empty input line; beginchat passes the text to
    // start with.
    s.chatStartInput = [](const char* t) { note(std::string("input ") + (t ? t : "(none)")); };
    s.chatSendInput = [](const char* t) { note(std::string("send ") + t); };
    s.quickChatBlocked = [] { return blocked_; };
    s.contextMenuOpen = [](const char* n, bool quick) { note(std::string("menu ") + n + (quick ? " quick" : "")); };
    s.chatTabStep = [](int w, int d) { note("tab " + std::to_string(w) + " " + std::to_string(d)); };
    commSetPlayerCmdServices(s);
    for (const char* c : {"startchat", "beginchat hello there", "slashchat", "say on my way", "quickchat", "popmenu Emotes",
                          "tabnext 2", "tabglobalprev"})
        run(c);
    // The comparison covers the whole list, so a menu opened by this second quickchat would show
    // up as an extra entry.
    blocked_ = true;
    run("quickchat");
    blocked_ = false;
    // tabnext hands over its window and step 1. The global form names no window and passes -1 for
    // it; the second -1 is the step back.
    EXPECT_EQ(game().calls, (std::vector<std::string>{"input (none)", "input hello there", "input /", "send on my way",
                                                      "menu QuickChat quick", "menu Emotes", "tab 2 1", "tab -1 -1"}));
}

// The one-call commands reach the owner with the arguments as the table gives them.
TEST_F(UiCmds, WindowsDialogsOptionsAndEditorsForward) {
    // Every hook notes a word of its own together with its arguments, so a command tied to the
    // wrong hook, or with its arguments swapped, fails its row.
    PlayerCmdServices s;
    s.windowShowDebug = [](const char* n) { note(std::string("debugShow ") + n); };
    s.windowListNames = [] { note("names"); };
    s.windowResetDefaults = [] { note("reset"); };
    s.windowSetAllColors = [](int r, int g, int b, int a) {
        note("colours " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(a));
    };
    s.windowAddChildButton = [](const char* w, const char* b) { note(std::string("child ") + w + " " + b); };
    s.windowRemoveChildButton = [](const char* w, const char* b) { note(std::string("unchild ") + w + " " + b); };
    s.windowShowByName = [](const char* n) { note(std::string("show ") + n); };
    s.simpleStatsToggle = [] { note("simplestats"); };
    s.dockMenuOpen = [] { note("dock"); };
    s.tailorCommand = [](int c, int v) { note("tailor " + std::to_string(c) + " " + std::to_string(v)); };
    s.browserOpenUrl = [](const char* u) { note(std::string("url ") + u); };
    s.customWindowCreate = [](const char* n) { note(std::string("custom ") + n); };
    s.customWindowToggle = [](const char* n) { note(std::string("customToggle ") + n); };
    // Yes and no come through this one hook as 0 and 1 with a null text; a typed answer is 2 and
    // brings its text.
    s.dialogAnswer = [](int a, const char* t) { note("answer " + std::to_string(a) + (t ? std::string(" ") + t : "")); };
    s.optionList = [] { note("options"); };
    s.optionSetByName = [](const char* n, const char* v) { note(std::string("option ") + n + "=" + v); };
    s.optionToggleByName = [](const char* n) { note(std::string("flip ") + n); };
    s.missionMakerEnter = [] { note("maker"); };
    s.playerNoteOpen = [](const char* n, bool g) { note(std::string(g ? "note " : "localNote ") + n); };
    s.textLinkInteract = [](const char* t) { note(std::string("link ") + t); };
    s.textLinkOpenInfo = [](const char* t) { note(std::string("linkInfo ") + t); };
    s.textLinkInteractGlobal = [](const char* t) { note(std::string("linkGlobal ") + t); };
    s.textLinkChannel = [](const char* c, const char* t) { note(std::string("linkChannel ") + c + "|" + t); };
    s.emailView = [](const char* m) { note(std::string("mail ") + m); };
    s.turnstileRequestEventList = [] { note("events"); };
    s.turnstileQueueForEvents = [](const char* e) { note(std::string("queue ") + e); };
    s.turnstileLeaveQueue = [] { note("leaveQueue"); };
    s.turnstileSendAccept = [](const char* a) { note(std::string("accept ") + a); };
    s.combatMonitorAttribute = [](const char* n, bool add) { note(std::string(add ? "monitor " : "unmonitor ") + n); };
    s.architectFileNamePrompt = [](int m) { note("prompt " + std::to_string(m)); };
    s.architectEditorAction = [](int a) { note("editor " + std::to_string(a)); };
    s.architectSetCompressedCostumes = [](int on) { note("compressed " + std::to_string(on)); };
    commSetPlayerCmdServices(s);
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 9; }});

    // Some commands share a hook: the two colour spellings, missionmake and mmentry, and the
    // paired ones that differ in a number or a bool. Where a command ends in free text the rest of
    // the line is one argument, as in "Night Patrol", and link_channel splits off the first word
    // before that. The "sgMode" of register is noted by the fixture's own services, not by a hook
    // set above.
    const struct {
        const char* command;
        const char* call;  // null: nothing is called
    } kCases[] = {
        {"showdbg tray", "debugShow tray"},
        {"window_names", "names"},
        {"window_resetall", "reset"},
        {"window_color 10 20 30 240", "colours 10 20 30 240"},
        {"windowcolor 1 2 3 4", "colours 1 2 3 4"},
        {"uiinventory_show 0", "unchild inventory Inventory"},
        {"uiinventory_show 1", "child inventory Inventory"},
        {"showoptions", "show options"},
        {"simplestats", "simplestats"},
        {"menu", "dock"},
        {"ultra_tailor", "tailor 243 0"},
        {"gender 2", "tailor 537 2"},
        {"url https://example.org/news", "url https://example.org/news"},
        {"custom_window Roster", "custom Roster"},
        {"custom_window_toggle Night Patrol", "customToggle Night Patrol"},
        {"dialog_yes", "answer 0"},
        {"dialog_no", "answer 1"},
        {"dialog_answer Veravira the Bold", "answer 2 Veravira the Bold"},
        {"option_list", "options"},
        {"option_set MouseSpeed 0.5", "option MouseSpeed=0.5"},
        {"option_toggle MouseInvert", "flip MouseInvert"},
        {"missionmake", "maker"},
        {"mmentry", "maker"},
        {"register", "sgMode"},
        {"playernote Quillan", "note Quillan"},
        {"playernotelocal Quillan", "localNote Quillan"},
        {"link_interact Quillan", "link Quillan"},
        {"link_info Fire Blast", "linkInfo Fire Blast"},
        {"link_interact_global @Quillan", "linkGlobal @Quillan"},
        {"link_channel Harbour hello all", "linkChannel Harbour|hello all"},
        {"mailview 17", "mail 17"},
        {"lfg_request_event_list", "events"},
        {"lfg_queue_for_events 3 4", "queue 3 4"},
        {"lfg_remove_from_queue", "leaveQueue"},
        {"lfg_event_response yes", "accept yes"},
        {"monitor_attribute Defense", "monitor Defense"},
        {"stop_monitor_attribute Defense", "unmonitor Defense"},
        {"architectsaveandtest", "prompt 1"},
        {"architectsaveandexit", "prompt 4"},
        {"architectfixerrors", "editor 0"},
        {"architectexit", "editor 1"},
        {"architectrepublish", "editor 2"},
        {"architect_save_compressed_costumes 1", "compressed 1"},
    };
    for (const auto& c : kCases) {
        // Emptied per row, so that an extra call fails the row just as an absent one does.
        game().calls.clear();
        run(c.command);
        EXPECT_EQ(game().calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{}) << c.command;
    }
}

// The browser library starts only once; its answer goes to the new-features window.
TEST_F(UiCmds, WebResetDataStartsTheBrowserOnce) {
    static bool started = false;
    // The static outlives the test, so it is set again for a repeated run in the same process.
    started = false;
    PlayerCmdServices s;
    s.webBrowserStarted = [] { return started; };
    s.webBrowserInit = [] {
        started = true;
        note("init");
    };
    // Calls back at once, before it returns, which puts "received" right behind "fetch" in the
    // list.
    s.webGetResetData = [](const char* a, void (*received)(int, const char*)) {
        note(std::string("fetch ") + a);
        received(4, "Tidewalker Pack");
    };
    s.newFeaturesWebResetDataReceived = [](int item, const char* n) { note("received " + std::to_string(item) + " " + n); };
    commSetPlayerCmdServices(s);
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 9; }});
    // The same command twice: the first starts the library and fetches, the second finds it
    // started and just fetches.
    run("get_web_reset_data https://example.org/reset");
    run("get_web_reset_data https://example.org/reset");
    EXPECT_EQ(game().calls, (std::vector<std::string>{"init", "fetch https://example.org/reset", "received 4 Tidewalker Pack",
                                                      "fetch https://example.org/reset", "received 4 Tidewalker Pack"}));
}

// Named settings files stay inside the player's folder unless a developer names another.
TEST_F(UiCmds, SettingsFilesStayInThePlayersFolder) {
    vtrtest::TempDir folder;
    cmdSetPlayerFolder(folder.path().c_str());
    PlayerCmdServices s;
    auto log = [](const char* what, const char* path) {
        note(std::string(what) + " " + (path ? path : "(default)"));
        return true;
    };
    // The hooks cannot capture log, but a static can be used without a capture. The copy works
    // because log captures nothing itself.
    static decltype(log) logged = log;
    s.windowsLoad = [](const char* p) { return logged("windowsLoad", p); };
    s.windowsSave = [](const char* p) { return logged("windowsSave", p); };
    s.chatLoadSettings = [](const char* p) { return logged("chatLoad", p); };
    s.chatSaveSettings = [](const char* p) { return logged("chatSave", p); };
    s.optionsLoad = [](const char* p) { return logged("optionsLoad", p); };
    s.optionsSave = [](const char* p) { return logged("optionsSave", p); };
    commSetPlayerCmdServices(s);
    const std::string in = folder.path() + "/";
    // The forms without a file name pass null, and the owner picks its default file. A given name
    // is joined to the player's folder, and a subfolder such as sets/ is allowed.
    for (const char* c : {"wdw_load", "wdw_save_file layout.txt", "chat_load_file sets/chat.txt", "chat_save",
                          "option_load_file opts.txt", "option_save"})
        run(c);
    EXPECT_EQ(game().calls, (std::vector<std::string>{"windowsLoad (default)", "windowsSave " + in + "layout.txt",
                                                      "chatLoad " + in + "sets/chat.txt", "chatSave (default)",
                                                      "optionsLoad " + in + "opts.txt", "optionsSave (default)"}));

    game().calls.clear();
    // Three ways out of the folder: climbing with "..", an absolute path and a drive prefix. None
    // of them reaches a hook, and the console names the refused file.
    for (const char* c : {"wdw_load_file ../../etc/passwd", "chat_save_file /tmp/chat.txt", "option_save_file c:opts.txt"})
        run(c);
    EXPECT_TRUE(game().calls.empty());
    EXPECT_EQ(rec().console.back(), "Not a file in your game folder: c:opts.txt");

    // At access level 9 the absolute path from above is accepted and passed on unchanged.
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 9; }});
    run("chat_save_file /tmp/chat.txt");
    EXPECT_EQ(game().calls, (std::vector<std::string>{"chatSave /tmp/chat.txt"}));
    // The folder setting is global and this one is temporary, so it must not stay set for later
    // tests.
    cmdSetPlayerFolder(nullptr);
}

// A CSR report on someone else: the player's own name is refused in any case; the texts go to
// the server flattened so that each stays one quoted argument.
TEST_F(UiCmds, CsrBugNamesAnotherPlayer) {
    PlayerCmdServices s;
    s.playerPosition = [](float* p) {
        p[0] = 1.5f;
        p[1] = 2;
        p[2] = -3;
        return true;
    };
    s.mapZoneName = []() -> const char* { return "Ixatrel Bay"; };
    s.mapFileName = []() -> const char* { return "maps/bay.txt"; };
    commSetPlayerCmdServices(s);
    // Starts from the current services and replaces the name alone, so the rest of the map link
    // works as before.
    MapLinkServices m = commMapServices();
    m.playerName = []() -> const char* { return "Veraviri"; };
    commSetMapServices(m);
    svcSetEntities({.playerExists = [] { return true; }, .playerAccessLevel = [] { return 2; }});

    // Differs from the player's name in case only and must still count as the same player.
    run("csrbug veraVIRI stuck in a wall");
    EXPECT_EQ(rec().chat.back(), "15:UseCSROnOther");
    EXPECT_TRUE(lines().empty());

    // Quotes and angle brackets each become one space and nothing is removed. Between "says" and
    // "b" there are thus three: the typed space, the quote and the bracket.
    run("csrbug Quillan says \"<b>hi</b>\" often");
    ASSERT_EQ(lines().size(), 1u);
    const std::string& sent = lines()[0];
    // rfind with position 0 can match at the start only, so this is a starts-with test.
    EXPECT_EQ(sent.rfind("csrbug_internal \"Quillan\" \"PlayerNameColon Veraviri AuthNameColon ", 0), 0u) << sent;
    EXPECT_NE(sent.find("PositionColon Ixatrel Bay loadmap maps/bay.txt setpospyr 1.50 2.00 -3.00 "), std::string::npos)
        << sent;
    EXPECT_NE(sent.find("\" \"says   b hi /b   often\""), std::string::npos) << sent;
    // A line break would end the command early, so the report's details are joined with spaces.
    EXPECT_EQ(sent.find('\n'), std::string::npos);
    // Six quotes make three quoted arguments: the name, the details and the player's text. A quote
    // let through from the text would raise the number and split the last argument.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '"'), 6);
}

}  // namespace
