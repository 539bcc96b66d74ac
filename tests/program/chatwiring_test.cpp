// Chat through the program's installs: a map-server chat line reaches a tab and answers with the
// away reply over the map link, the shell's system lines reach the tabs, console lines create
// and select tabs and save and load "chat.txt" in the player's folder, and the full update's
// chat record rebuilds the windows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/cmdparse.h"
#include "app/input.h"
#include "app/window.h"
#include "app/services.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/stashtable.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entplayerfull.h"
#include "font/smfutil.h"
#include "font/ttformat.h"
#include "font/ttglyph.h"
#include "frontend/optionswindow.h"
#include "frontend/useroptions.h"
#include "net/packet.h"
#include "program.h"
#include "protocol/chatclient.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/loginfields.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "social/chatinput.h"
#include "social/chatmembers.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chatsettings.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "social/chatwindow.h"
#include "social/playernotes.h"
#include "support/packetcopy.h"
#include "ui/screenscale.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uitabcontrol.h"

namespace {

double g_clock = 100;

class ChatWiring : public clienttest::Program {
protected:
    maptest::MapServer server;
    MessageStore* store = nullptr;
    Entity* self = nullptr;
    std::filesystem::path folder;
    size_t seen = 0;
    UiLowerState savedLower{};

    void SetUp() override {
        Program::SetUp();
        // The game's windows lay out on an 800 x 600 view.
        savedLower = uiLowerState();
        UiLowerState lower = savedLower;
        lower.renderTargetSize = [](int* width, int* height) {
            *width = 800;
            *height = 600;
            return true;
        };
        uiSetLowerState(lower);
        self = enterGame(server);
        ASSERT_NE(self, nullptr);
        store = msCreate(false);
        initMessageStore(store, 0, nullptr);
        msLoadFromMemory(store, "\"AutoReplyString\", \"tell {Name}, Away: {Text}\"\r\n");
        msReadTypesFromMemory(store, "\"AutoReplyString\" {Name, %s}{Text, %s}\n");
        localizedSetMainStore(store);
        sent();  // what entering the game sent
        chatRouteSetClockForTests([] { return g_clock; }, nullptr);
        svcChat().initWindows();
        for (int i = 0; i < kChatWindowCount; ++i) windowState(chatWindowIdFromIndex(i))->base.mode = kWdwOpen;
        commNewInputPacket();
        folder = std::filesystem::temp_directory_path() / ("vtr-chatwiring-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        cmdSetPlayerFolder(folder.c_str());
    }
    void TearDown() override {
        chatRouteSetClockForTests(nullptr, nullptr);
        cmdSetPlayerFolder(nullptr);
        std::filesystem::remove_all(folder);
        chatReset();
        for (int i = 0; i < kChatWindowCount; ++i) windowState(chatWindowIdFromIndex(i))->base.mode = kWdwModeNone;
        localizedSetMainStore(nullptr);
        destroyMessageStore(store);
        commNewInputPacket();
        leave();
        uiSetLowerState(savedLower);
        Program::TearDown();
    }
    // The command lines the map server received since the last call.
    std::vector<std::string> sent() { return linesSince(server, seen); }
    static ChatFilter* tab(const char* name) { return chatFilterFindByName(name); }
};

TEST_F(ChatWiring, ATellFromTheMapServerReachesItsTabAndTheAwayReplyGoesOnce) {
    cmdParse("tabcreate 0 0 Tells", 0, 0);
    ChatFilter* tells = tab("Tells");
    ASSERT_NE(tells, nullptr);
    chatTypeMaskSet(tells->typeMask, kChatPrivate, true);
    self->pl->afk = 1;
    std::snprintf(self->pl->afkMessage, sizeof self->pl->afkMessage, "gone \"out\" $$quit");
    const float pair[2] = {0, 0};
    auto tell = [&](const char* text) { commGameCmdServices().chatMessage(text, kChatPrivate, 8.0f, 0, pair); };
    tell("Bob: hi");
    ASSERT_EQ(tells->lines.size(), 1u);
    EXPECT_NE(tells->lines.back().text.find("cmd:link_interact Bob'"), std::string::npos);
    // The sender and the away text stay quoted arguments of one command.
    EXPECT_EQ(sent(), (std::vector<std::string>{"tell \"Bob\", Away: \"gone out $$quit\""}));
    tell("-->Bob: hi");         // the player's own echo
    tell("Bob: again");         // within ten minutes
    tell("Ann: Away: busy");    // an away reply is not answered
    EXPECT_EQ(sent().size(), 0u);
    g_clock += kChatAwayReplySeconds + 1;
    tell("Bob: later");
    EXPECT_EQ(sent().size(), 1u);
    self->pl->afk = 0;
    g_clock += kChatAwayReplySeconds + 1;
    tell("Bob: not away");
    EXPECT_EQ(sent().size(), 0u);
    EXPECT_EQ(tells->lines.size(), 6u);
}

// A tell from a player in view is logged under that player's chat handle at once: the handle
// comes from the entity, no query waits for it.
TEST_F(ChatWiring, ATellFromAPlayerInViewIsLoggedUnderTheirHandle) {
    constexpr int kLogOptionId = 78;  // "LogPrivateMessages"
    const int saved = optionGet(kLogOptionId);
    optionSetByName("LogPrivateMessages", "1");
    loginFieldsSetAccountName("veraviri");  // the logs live in the account's folder
    Entity* sender = makePlayerEntity();
    ASSERT_NE(sender, nullptr);
    std::snprintf(sender->name, sizeof sender->name, "Bobrik");
    std::snprintf(sender->pl->chatHandle, sizeof sender->pl->chatHandle, "Bobrik_Vara");
    const float pair[2] = {0, 0};
    commGameCmdServices().chatMessage("bobrik: evening", kChatPrivate, 8.0f, 0, pair);
    const std::string log = privateChatLogPath("Bobrik_Vara");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(playerNotesPendingCount(), 0) << "nothing waits for the handle";
    std::string text;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) text += line;
        std::fclose(f);
    }
    EXPECT_NE(text.find(" Bobrik_Vara: evening\n"), std::string::npos) << log << ": " << text;
    optionSetByName("LogPrivateMessages", std::to_string(saved).c_str());
    loginFieldsSetAccountName("");
}

TEST_F(ChatWiring, ShellSystemLinesAndChannelLinesReachTheTabs) {
    cmdParse("tabcreate 1 1 Notices", 0, 0);
    ChatFilter* notices = tab("Notices");
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(1)->bottom, notices));
    chatTypeMaskSet(notices->typeMask, kChatSystem, true);
    svcChat().systemMessage("Veraviri saved", kChatSystem);
    ASSERT_EQ(notices->lines.size(), 1u);
    EXPECT_NE(notices->lines.back().text.find("Veraviri saved"), std::string::npos);
    ChatChannel* c = chatChannelCreate("Plaza", false);
    chatChannelMarkJoined(c);
    chatFilterAttachChannel(notices, c);
    commGameCmdServices().chatChannelMessage("Plaza", "Ann", "hello");
    EXPECT_NE(notices->lines.back().text.find("link_channel Plaza"), std::string::npos);
    cmdParse("clearchat", 0, 0);
    EXPECT_TRUE(notices->lines.empty());
}

// A line from the map server carrying a listed word, written plainly or with look-alike digits
// and signs, reaches its tab masked; the words around it stay.
TEST_F(ChatWiring, AListedWordInTheServersLineIsMaskedAlsoWrittenWithLookAlikes) {
    cmdParse("tabcreate 0 0 Nearby", 0, 0);
    ChatFilter* nearby = tab("Nearby");
    ASSERT_NE(nearby, nullptr);
    chatTypeMaskSet(nearby->typeMask, kChatLocal, true);
    const StashTable saved = profanityWordSet();
    StashTable words = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys, __FILE__, __LINE__);
    profanityAddWord(words, "zorbly");
    profanitySetWordSet(words);
    struct Case {
        const char* said;
        bool masked;
    } cases[] = {
        {"Bob: you zorbly thing", true},
        {"Bob: you z0rb1y thing", true},  // "0" reads as "o", "1" as "l"
        {"Bob: you zorblet thing", false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(receive([&c](Packet* p) {
            pktSendBitsPack(p, 1, SERVER_SEND_CHAT_MSG);
            pktSendBitsPack(p, 10, 0);
            pktSendBitsPack(p, 3, kChatLocal);
            pktSendF32(p, 0);
            pktSendString(p, c.said);
            pktSendF32(p, 0);
            pktSendF32(p, 0);
        }));
        ASSERT_FALSE(nearby->lines.empty()) << c.said;
        const std::string& shown = nearby->lines.back().text;
        EXPECT_EQ(shown.find("you ****** thing") != std::string::npos, c.masked) << shown;
        EXPECT_NE(shown.find("thing"), std::string::npos) << shown;
    }
    profanitySetWordSet(saved);
    stashTableDestroy(words);
}

TEST_F(ChatWiring, ChatFilesStayInThePlayerFolder) {
    cmdParse("tabcreate 0 0 Alpha", 0, 0);
    cmdParse("tabcreate 0 1 Beta", 0, 0);
    chatWindowByIndex(0)->divider = 0.25f;
    chatSettingsFromUI();
    cmdParse("chat_save_file mine.txt", 0, 0);
    cmdParse("chat_save_file ../escape.txt", 0, 0);
    EXPECT_TRUE(std::filesystem::exists(folder / "mine.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.txt"));
    cmdParse("tabclose Beta", 0, 0);
    EXPECT_EQ(tab("Beta"), nullptr);
    commNewInputPacket();
    cmdParse("chat_load_file mine.txt", 0, 0);
    ASSERT_NE(tab("Beta"), nullptr);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->bottom, tab("Beta")));
    EXPECT_FLOAT_EQ(chatWindowByIndex(0)->divider, 0.25f);
    // The selection the load made, then the loaded record, went to the server.
    Packet* p = vtrtest::receivedCopy(commInputPacket());
    uint32_t id = pktGetBitsPack(p, 1);
    while (id == 40u) {
        for (int i = 0; i < 11; ++i) pktGetBitsPack(p, 1);
        pktGetBits(p, 1);
        id = pktGetBitsPack(p, 1);
    }
    EXPECT_EQ(id, 39u);
    pktFree(p);
    cmdParse("tabselect beta", 0, 0);
    EXPECT_EQ(chatCurrentTab(), tab("Beta"));
}

// "chan_join" leaves the name waiting in the current tab; the chat server's join gives the tab
// the channel, and its leave takes it away again.
TEST_F(ChatWiring, AChannelJoinReachesTheTabWaitingForIt) {
    auto receive = [](std::vector<std::string> words) {
        std::vector<char*> p;
        for (std::string& w : words) p.push_back(w.data());
        return chatReceiveMessage(p.data(), int(p.size()));
    };
    chatClientResetForTests();
    ASSERT_TRUE(receive({"Login", "0", "Veraviri", "Ixatrel"}));
    ASSERT_TRUE(receive({"LoginEnd"}));
    cmdParse("tabcreate 0 0 Harbour", 0, 0);
    cmdParse("tabselect Harbour", 0, 0);
    cmdParse("chan_join Docks", 0, 0);
    ChatFilter* t = tab("Harbour");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pendingNames, std::vector<std::string>{"Docks"});
    ASSERT_TRUE(receive({"Join", "Docks", "Veraviri", "1", "js", "1"}));
    ChatChannel* c = chatJoinedChannelFind("Docks");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(chatFilterHasChannel(t, c));
    EXPECT_TRUE(t->pendingNames.empty());
    cmdParse("chan_join docks", 0, 0);  // already a member: refused, nothing waits
    EXPECT_TRUE(t->pendingNames.empty());
    ASSERT_TRUE(receive({"Leave", "Docks", "Veraviri", "0"}));
    EXPECT_EQ(chatJoinedChannelFind("Docks"), nullptr);
    EXPECT_TRUE(t->channels.empty());
    chatClientResetForTests();
}

TEST_F(ChatWiring, TheFullUpdatesRecordRebuildsTheWindows) {
    ChatSettings r;
    chatSettingsDefaults(&r);
    r.flags |= kChatSettingsValid;
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBits(out, 1, 0);
    chatSettingsWrite(out, r, kChatActiveTabChannel);
    Packet* in = vtrtest::receivedCopy(out);
    entPlayerFullServices().chatSettingsReceive(in, self);
    ASSERT_NE(tab("DefaultGlobalChat"), nullptr);
    EXPECT_TRUE(uiTabControlHasData(chatWindowByIndex(0)->bottom, tab("DefaultChatChat")));
    pktFree(out);
    pktFree(in);
}

}  // namespace

// The legacy team-window answer is a user option: chat stores it through the front end's table.
TEST_F(ChatWiring, ChatStoresItsOptionInTheUserOptionsTable) {
    UserOption* row = optionFindByName("UseOldTeamUI");
    ASSERT_NE(row, nullptr);
    const int before = optionGet(row->id);
    ASSERT_NE(chatSettingsHooks().optionSet, nullptr);
    chatSettingsHooks().optionSet("UseOldTeamUI", 1);
    EXPECT_EQ(optionGet(row->id), 1);
    chatSettingsHooks().optionSet("NoSuchOptionVeraviri", 1);  // unknown names change nothing
    optionSet(row->id, before, false);
}

// The shell's chat commands reach the input line and the input channel through the installs.
TEST_F(ChatWiring, ChatInputCommandsRunThroughTheConsole) {
    ASSERT_TRUE(chatInputCreated());  // the model made the line at start-up
    cmdParse("chat_set t", 0, 0);
    EXPECT_EQ(chatInputChannelType(), kChatTeam);
    sent();
    cmdParse("say hello there", 0, 0);
    EXPECT_EQ(sent(), (std::vector<std::string>{"g hello there"}));
    cmdParse("chat_cycle", 0, 0);
    EXPECT_EQ(chatInputChannelType(), kChatSuperGroup);
    cmdParse("beginchat Veraviri", 0, 0);
    EXPECT_EQ(chatInputText(), "Veraviri");
    EXPECT_TRUE(chatInputHasFocus());
    // Typed text leaves as one chat command, never as a second console command.
    sent();
    chatInputSetText("hi$$tabcreate 0 0 Sneaky");
    chatInputEnter();
    EXPECT_EQ(sent(), (std::vector<std::string>{"sg hi$ $tabcreate 0 0 Sneaky"}));
    EXPECT_EQ(tab("Sneaky"), nullptr);
    chatInputSetText("/tabcreate 0 0 Typed");
    chatInputEnter();
    EXPECT_NE(tab("Typed"), nullptr);
    EXPECT_FALSE(commPlayerCmdServices().quickChatBlocked());
    // Back at the login screen the user channel name is forgotten.
    chatSetInputChannelName("Plaza");
    chatReset();
    EXPECT_EQ(chatInputChannelName(), "");
}

TEST_F(ChatWiring, HidePrimaryChatTravelsWithTheSettings) {
    EXPECT_EQ(windowState(kWdwChat)->drawFunction, &chatWindow);
    EXPECT_EQ(windowState(kWdwChat4)->drawFunction, &chatWindow);
    WindowState* ws = windowState(kWdwChat);
    ws->ownColour = 1;
    ws->base.scale = 1;
    windowSetDims(kWdwChat, 10, 300, 400, 200);
    const WdwBase before = ws->base;
    cmdParse("hideprimarychat", 0, 0);
    EXPECT_EQ(chatHiddenPrimary(), 200 - 28);
    chatSettingsFromUI();
    EXPECT_EQ(chatSettings().hiddenPrimary, 200 - 28);
    // The window manager's layout reset shows the text again.
    windowHooks().chatWindowUpdateDims();
    EXPECT_EQ(chatHiddenPrimary(), 0);
    EXPECT_EQ(std::memcmp(&ws->base, &before, sizeof before), 0);
    // A loaded record's amount is taken over, and the windows lay out again.
    chatSettingsHooks().setHiddenPrimary(40);
    EXPECT_EQ(chatHiddenPrimary(), 40);
    chatSetHiddenPrimary(0);
    chatModelHooks().flagWindowsLayout();
    EXPECT_TRUE(chatWindowsLayoutFlagged());
}

// Chat window 1 (id 38) open at (100, 100), 400 x 300, with the tab Alpha in its top pane and Beta
// in its bottom pane, split at half height, Alpha current; the other chat windows closed. The
// pointer rests where the test clicks, so that the window pass knows where it is.
class ChatPaneClicks : public ChatWiring {
protected:
    ChatFilter* alpha = nullptr;
    ChatFilter* beta = nullptr;
    ChatWindow* w = nullptr;
    float x = 0, y = 0, width = 0, height = 0;
    static inline int cursorX = 0, cursorY = 0;
    static inline InputDevices pointer = clienttest::kDevices;

    void SetUp() override {
        ChatWiring::SetUp();
        cmdParse("tabcreate 1 0 Alpha", 0, 0);
        cmdParse("tabcreate 1 1 Beta", 0, 0);
        alpha = tab("Alpha");
        beta = tab("Beta");
        ASSERT_TRUE(alpha && beta);
        w = chatWindowByIndex(1);
        ASSERT_TRUE(uiTabControlHasData(w->bottom, beta));
        frame(server);
        serve_menus();  // the first window pass lays the windows out
        w->divider = 0.5f;
        for (int i = 2; i < kChatWindowCount; ++i) windowState(chatWindowIdFromIndex(i))->base.mode = kWdwClosed;
        WindowState* ws = windowState(kWdwChat1);
        ws->base.mode = kWdwOpen;
        ws->base.scale = 1;
        windowSetDims(kWdwChat1, 100, 100, 400, 300);
        chatFilterSelect(alpha);
        pointer.cursorPosition = [](int* px, int* py) {
            *px = cursorX;
            *py = cursorY;
        };
        inpSetDevices(&pointer);
        windowSetForcedSize(800, 600);
        frame(server);
        serve_menus();  // the window manager places it
        float z = 0, scale = 0;
        uint32_t colour = 0, back = 0;
        ASSERT_TRUE(windowGetDims(kWdwChat1, &x, &y, &z, &width, &height, &scale, &colour, &back));
    }
    void TearDown() override {
        windowClearForcedSize();
        inpSetDevices(&clienttest::kDevices);
        ChatWiring::TearDown();
    }
    // A click (button 0 left, 1 right) at a point of the chat window (reference units), in screen
    // pixels, and a frame; the pointer may move on to another point within the same frame.
    void clickAt(float ux, float uy, float thenX = -1, float thenY = -1, int button = 0) {
        auto toScreen = [&](float ax, float ay, int* sx, int* sy) {
            float px = x + ax, py = y + ay;
            scaleToScreenWithOffset(&px, &py);
            *sx = int(px);
            *sy = int(py);
        };
        int cx = 0, cy = 0;
        toScreen(ux, uy, &cx, &cy);
        clienttest::Mouse::get().click(cx, cy);
        auto& events = clienttest::Mouse::get().events;
        events[events.size() - 1].button = events[events.size() - 2].button = button;
        cursorX = cx;
        cursorY = cy;
        if (thenX >= 0) {
            toScreen(thenX, thenY, &cursorX, &cursorY);
            clienttest::Mouse::get().events.push_back(
                {PlatMouseEventKind::Motion, cursorX - cx, cursorY - cy, 0, false, 0, cmdControlClockMs()});
        }
        frame(server);
        serve_menus();
    }
};

// A click in a pane of a two-pane window, through the mouse and the frame's windows, makes that
// pane the window's selected one and its tab the current tab.
TEST_F(ChatPaneClicks, AClickInAPaneSelectsThePaneAndItsTab) {
    clickAt(width / 2, height * 0.8f);  // the bottom pane
    EXPECT_EQ(w->selectedPane, 1);
    EXPECT_EQ(chatCurrentTab(), beta);
    clickAt(width / 2, height * 0.3f);  // the top pane
    EXPECT_EQ(w->selectedPane, 0);
    EXPECT_EQ(chatCurrentTab(), alpha);
}

// With another window lying over the bottom pane, a click there belongs to that window: the chat
// keeps its pane and tab; beside that window the pane takes the click again.
TEST_F(ChatPaneClicks, AClickOnAWindowOverThePaneLeavesTheChatAlone) {
    WindowState* over = windowState(kWdwOptions);
    ASSERT_NE(over->drawFunction, nullptr);
    over->base.mode = kWdwOpen;
    over->base.scale = 1;
    windowSetDims(kWdwOptions, x + width / 2, y + height * 0.6f, 300, 200);
    windowBringToFront(kWdwOptions);
    frame(server);
    serve_menus();
    ASSERT_TRUE(windowIsTop(kWdwOptions));
    clickAt(width * 0.75f, height * 0.8f);  // the bottom pane, under the window over it
    EXPECT_EQ(w->selectedPane, 0);
    EXPECT_EQ(chatCurrentTab(), alpha);
    // A quick click that the pointer leaves within the frame, so that at the frame's end it rests
    // beside the window over the chat: the press does not bring the chat window up either.
    clickAt(width * 0.75f, height * 0.8f, width * 0.25f, height * 0.3f);
    EXPECT_EQ(w->selectedPane, 0);
    EXPECT_EQ(chatCurrentTab(), alpha);
    EXPECT_TRUE(windowIsTop(kWdwOptions));
    // Nor does a right click there open the chat window's menu.
    clickAt(width * 0.75f, height * 0.8f, -1, -1, 1);
    EXPECT_EQ(w->selectedPane, 0);
    EXPECT_FALSE(contextMenu_isOpen());
    EXPECT_EQ(windowGetMode(kWdwOptions), kWdwOpen);
    clickAt(width * 0.25f, height * 0.8f);  // the bottom pane, beside it
    EXPECT_EQ(w->selectedPane, 1);
    EXPECT_EQ(chatCurrentTab(), beta);
    clickAt(width * 0.25f, height * 0.3f, -1, -1, 1);  // a right click in the top pane
    EXPECT_EQ(w->selectedPane, 0);
    EXPECT_TRUE(contextMenu_isOpen());
    contextMenuResetForTests();
    windowSetMode(kWdwOptions, kWdwClosed);
    optionsWindowResetForTests();
}

// An empty chat window offers "AddTabButton" in its middle: a click there makes a tab with an
// empty name and opens its options for that window; while they are open the button is grey, and
// with 20 tabs in existence it is not shown at all.
TEST_F(ChatPaneClicks, TheEmptyWindowsButtonMakesATabAndOpensItsOptions) {
    const int id = chatWindowIdFromIndex(2);
    WindowState* ws = windowState(id);
    ws->base.mode = kWdwOpen;
    ws->base.scale = 1;
    windowSetDims(id, 520, 100, 260, 200);
    frame(server);
    serve_menus();
    float wx = 0, wy = 0, z = 0, ww = 0, wh = 0, scale = 0;
    uint32_t colour = 0, back = 0;
    ASSERT_TRUE(windowGetDims(id, &wx, &wy, &z, &ww, &wh, &scale, &colour, &back));
    const auto button = [&] { clickAt(wx - x + ww / 2, wy - y + wh / 2 + 24); };
    struct CloseOptions {
        ~CloseOptions() {
            if (chatTabOptionsEditedTab()) chatTabOptionsClose(false);
            windowSetMode(kWdwChatOptions, kWdwClosed);
        }
    } closeOptions;
    const size_t before = chatFilters().size();
    button();
    ASSERT_EQ(chatFilters().size(), before + 1);
    ChatFilter* made = chatFilters().back();
    EXPECT_EQ(made->name, "");
    EXPECT_EQ(chatTabOptionsEditedTab(), made);
    EXPECT_TRUE(windowIsOpen(kWdwChatOptions));
    button();  // grey while the options are open
    EXPECT_EQ(chatFilters().size(), before + 1);
    chatTabOptionsClose(false);
    frame(server);
    serve_menus();
    while (chatFilters().size() < size_t(kChatMaxTabs)) ASSERT_NE(chatFilterCreate("Veraviri"), nullptr);
    button();
    EXPECT_EQ(chatFilters().size(), size_t(kChatMaxTabs));
    EXPECT_EQ(chatTabOptionsEditedTab(), nullptr);
}

// The model's member reports reach the channel members tab the start-up installed.
TEST_F(ChatWiring, MemberChangesReachTheMembersTab) {
    ChatChannel* c = chatChannelCreate("Plaza", false);
    chatChannelMarkJoined(c);
    chatChannelUserSet(c, "Ann", 5, kChatModeMaySend);
    channelMembersShow(c);
    EXPECT_EQ(chatModelHooks().channelMembersShown(), c);
    ChatChannelUser* ann = chatChannelFindUser(c, "Ann");
    channelMembersSelect(ann);
    chatChannelUserRemove("Ann", c);  // the selection goes with the member
    EXPECT_EQ(channelMembersSelected(), nullptr);
    EXPECT_TRUE(channelMembersRebuildPending());
    chatChannelDestroy(c);  // the tab stops showing it
    EXPECT_EQ(channelMembersShown(), nullptr);
}

// The chat fonts keep their fixed style through the font layer's override.
TEST_F(ChatWiring, TheChatFontsStyleReachesTheFontLayer) {
    struct Row {
        int font;
        uint32_t flags;
    };
    for (const Row& r : {Row{kChatFontItalic, kTTItalic}, Row{kChatFontBold, kTTBold}, Row{12, 0xffu}}) {
        TTDrawContext style{};
        style.flags = 0xffu;  // every style bit and the keep-colour bit
        style.outlineWidth = style.shadowX = style.shadowY = style.shadowBlur = 3;
        ttApplyFontStyle(&style, r.font);
        const uint8_t kept = r.font == 12 ? 3 : 0;
        EXPECT_EQ(style.flags & 0x1fu, r.flags & 0x1fu) << "font " << r.font;
        EXPECT_EQ(style.flags & kTTKeepRgba, kTTKeepRgba) << "only the five style bits change";
        EXPECT_EQ(style.outlineWidth, kept);
        EXPECT_EQ(style.shadowX, kept);
        EXPECT_EQ(style.shadowY, kept);
        EXPECT_EQ(style.shadowBlur, kept);
    }
}

// An invitation typed as a command is checked by the members tab's rule: room below 2500
// members, and a public channel or operator rights.
TEST_F(ChatWiring, TypedInvitationsFollowTheMembersTabsRule) {
    auto receive = [](std::vector<std::string> words) {
        std::vector<char*> p;
        for (std::string& w : words) p.push_back(w.data());
        return chatReceiveMessage(p.data(), int(p.size()));
    };
    chatClientResetForTests();
    ASSERT_TRUE(receive({"Login", "0", "Veraviri", "Ixatrel"}));
    ASSERT_TRUE(receive({"LoginEnd"}));
    ASSERT_TRUE(receive({"Join", "Docks", "Veraviri", "1", "jso", "1"}));
    ChatChannel* c = chatJoinedChannelFind("Docks");
    ASSERT_NE(c, nullptr);
    for (int i = 1; c->members.size() < 2499; ++i) chatChannelUserSet(c, ("Crew" + std::to_string(i)).c_str(), i + 10, 3);
    EXPECT_TRUE(chatChannelCheckInvite("Docks")) << "2499 members: room for one more";
    chatChannelUserSet(c, "Crew2500", 9000, 3);
    EXPECT_FALSE(chatChannelCheckInvite("Docks")) << "2500 members: no more invitations";

    // A plain member of a public channel may invite, though the chat server gave no rights.
    ASSERT_TRUE(receive({"Join", "Quay", "Veraviri", "1", "js", "1"}));
    ChatChannel* quay = chatJoinedChannelFind("Quay");
    ASSERT_NE(quay, nullptr);
    EXPECT_FALSE(chatChannelCheckInvite("Quay"));
    quay->mode = kChatModeMayJoin;
    EXPECT_TRUE(chatChannelCheckInvite("Quay"));
    chatClientResetForTests();
}
