// Leaving the game and the user options through the program's installs: the end of a logout
// to the character select logs in again (past the account server's "still logged in") and
// joins the server last played on; a refusal for another reason stays on the account screen;
// the console's option commands, the full update's new character, the readers of the options
// below the front end and the refused connection's message on the login screen.
#include "loginroad.h"

#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "character/genericinv.h"
#include "entity/entplayerfull.h"
#include "frontend/optionswindow.h"
#include "frontend/quit.h"
#include "frontend/useroptions.h"
#include "net/packet.h"
#include "platform/settingsstore.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "social/chatmodel.h"
#include "sound/sndambient.h"
#include "sound/sound.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include <fstream>

namespace {

using namespace authtest;
using roadtest::LoginRoadScript;

constexpr const char* kAccount = "veraviri";
constexpr const char* kPassword = "Roreduzaro9";

// One login attempt refused for that reason, on its own connection.
void refuse(AccountServer& s, int reason) {
    s.protocolVersion(0x13572468, 30810, serverKey(0));
    Bytes req;
    if (!s.request(&req)) return;
    s.reply(Writer().u8(AC_LOGIN_FAIL).u8(uint8_t(reason)).bytes);
    s.closeClient();
}

using LeaveGame = LoginRoadScript;

TEST_F(LeaveGame, TheWayBackToTheCharacterSelectLogsInAgainAndJoinsTheLastServer) {
    dbtest::CharServer charServer([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendList({dbtest::SlotDesc{.name = "Ilsa Morrow"}});
        // The character select asks for the chosen slot's look and details.
        int command = -1;
        while (Packet* p = s.next(&command, 1500)) {
            if (command == DBCLIENT_REQ_SLOT_COSTUME) s.sendCostume(int(pktGetBitsPack(p, 1)), 1);
            else if (command == DBCLIENT_REQ_SLOT_DETAILS) s.sendDetails(int(pktGetBitsPack(p, 1)), "a", "b");
            pktFree(p);
        }
    });
    const int charPort = charServer.port();
    AccountServer account;
    account.run([charPort](AccountServer& s) {
        // The server still holds the login that just ended, twice.
        for (int i = 0; i < 2; ++i) {
            refuse(s, kAuthReasonAlreadyLoggedIn);
            if (!s.acceptNext()) return;
        }
        s.protocolVersion(0x13572468, 30810, serverKey(0));
        Bytes req;
        if (!s.request(&req)) return;
        s.reply(Writer().u8(AC_LOGIN_OK).u32(1).u32(2).bytes);
        if (!s.request(&req)) return;
        Writer w;
        w.u8(AC_SEND_SERVER_LIST).u8(2).u8(4);  // two servers; the account last played on 4
        w.u8(3).u32(0x0100007F).u32(1).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
        w.u8(4).u32(0x0100007F).u32(uint32_t(charPort)).u8(0).u8(0).u16(10).u16(0).u8(1).u8(0);
        s.reply(w.bytes);
        if (!s.request(&req)) return;
        s.reply(Writer().u8(AC_PLAY_OK).u32(roadtest::kGrantCookie).u32(roadtest::kGrantAccount).u8(0).bytes);
        Bytes none;
        s.request(&none);
    });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    authSetServerPort(account.port());
    loginFieldsSetAccountName(kAccount);
    loginFieldsSetPassword(kPassword);
    loginSetState(kLoginEntering);

    // What the logout's end runs for quit kind 2.
    svcFrontend().loginToCharacterList();
    account.join();
    EXPECT_TRUE(dialogQueueList().empty()) << dialogQueueList()[0]->text;
    EXPECT_EQ(loginState(), kLoginNda);
    EXPECT_EQ(loginPendingState(), kLoginCharacterSelect);
    EXPECT_EQ(loginChosenServer(), 1) << "the server last played on";
    char remembered[kSavedPasswordSize];
    loginFieldsGetPassword(remembered);
    EXPECT_STREQ(remembered, kPassword) << "kept across the tear-down";
    charServer.finish();
}

TEST_F(LeaveGame, ARefusalForAnotherReasonStaysOnTheAccountScreen) {
    AccountServer account;
    account.run([](AccountServer& s) { refuse(s, 3); });
    std::snprintf(g_gameVars.auth, sizeof g_gameVars.auth, "127.0.0.1");
    authSetServerPort(account.port());
    loginFieldsSetAccountName(kAccount);
    loginFieldsSetPassword(kPassword);

    EXPECT_FALSE(svcFrontend().quickLoginConnect());
    account.join();
    EXPECT_FALSE(account.anotherConnects(200)) << "no second try";
    EXPECT_EQ(loginState(), kLoginAccount);
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_STREQ(dialogQueueList()[0]->text, "S_INCORRECT_PWD");
}

// The map link's quit and a refused connection's message end on the login screen, the
// server's words shown as plain text; the program's wiring gives the tear-down its sound and
// chat resets.
TEST_F(LeaveGame, TheMapLinkReturnsToTheLoginScreenWithTheServersWords) {
    EXPECT_EQ(quitResetHooks().sceneChangedForSound, &sndAmbientWorldChanged);
    EXPECT_EQ(quitResetHooks().soundStopAll, &sndStopAll);
    EXPECT_EQ(quitResetHooks().chatReset, &chatReset);
    loginSetState(kLoginEntering);
    windowSetMode(kWdwStatus, kWdwOpen);
    commMapServices().quitToLogin();
    EXPECT_EQ(loginState(), kLoginAccount);
    EXPECT_FALSE(windowIsOpen(kWdwStatus));
    commMapServices().loginMessage("Full <b>tonight</b>");
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_EQ(std::string(dialogQueueList()[0]->text).find("<b>"), std::string::npos) << dialogQueueList()[0]->text;
}

class OptionsWiring : public clienttest::Program {
protected:
    void TearDown() override {
        optionsResetForTests();
        commNewInputPacket();
        Program::TearDown();
    }
    static bool sent() { return commInputPacket()->stream.bitLength > 0; }
};

TEST_F(OptionsWiring, ConsoleCommandsReachTheTableAndTheServer) {
    commNewInputPacket();
    ASSERT_TRUE(cmdParseDefault("mouse_invert 1"));
    EXPECT_EQ(optionGet(kOptionIdMouseInvert), 1);
    EXPECT_TRUE(sent()) << "the change goes to the map server";
    commNewInputPacket();
    ASSERT_TRUE(cmdParseDefault("mouse_speed 2.5"));
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 2.5f);
    EXPECT_TRUE(sent());
    // A word that is no number reads 0 at the console, and 0 is stored and sent.
    commNewInputPacket();
    cmdParseDefault("speed_turn fast");
    EXPECT_EQ(optionGetf(kOptionIdSpeedTurn), 0.0f);
    EXPECT_TRUE(sent());
    ASSERT_TRUE(cmdParseDefault("option_set ChatBubbleColor1 255"));
    EXPECT_EQ(optionGet(kOptionIdChatBubbleColor1), 255);
    ASSERT_TRUE(cmdParseDefault("option_toggle HideHeader"));
    EXPECT_EQ(optionGet(25), 1);

    // Named files: a bare name in the settings folder; a path inside the game folder is no
    // bare name and is refused.
    ASSERT_TRUE(cmdParseDefault("option_save_file mine.txt"));
    std::ifstream saved(settingsUserFolder() + "/mine.txt");
    ASSERT_TRUE(saved.good());
    std::string first;
    std::getline(saved, first);
    EXPECT_EQ(first, "MouseSpeed 2.500000");
    cmdParseDefault("option_save_file sub/mine.txt");
    EXPECT_FALSE(std::ifstream(std::string(cmdPlayerFolder()) + "/sub/mine.txt").good());
    optionSetf(kOptionIdMouseSpeed, 1.0f, false);
    ASSERT_TRUE(cmdParseDefault("option_load_file mine.txt"));
    EXPECT_EQ(optionGetf(kOptionIdMouseSpeed), 2.5f);
}

TEST_F(OptionsWiring, TheSubsystemsBelowReadAndSetTheOptions) {
    optionSet(kOptionIdMouseInvert, 1, false);
    optionSetf(kOptionIdMouseSpeed, 1.75f, false);
    optionSetf(kOptionIdCursorScale, 1.5f, false);
    EXPECT_EQ(svcOptions().get(kOptionIdMouseInvert), 1);
    EXPECT_EQ(svcOptions().getf(kOptionIdMouseSpeed), 1.75f);
    EXPECT_EQ(svcDemo().mouseSpeed(), 1.75f);
    EXPECT_EQ(uiFrontendHooks().optionGet(kOptionIdMouseInvert), 1);
    EXPECT_EQ(uiFrontendHooks().optionGetf(kOptionIdMouseSpeed), 1.75f);
    EXPECT_EQ(uiFrontendHooks().cursorScale(), 1.5f);
    EXPECT_EQ(windowHooks().optionGet("mouseinvert"), 1);
    EXPECT_EQ(windowHooks().optionGet("ShowSalvage"), 0);
    EXPECT_EQ(commGameCmdServices().userOption(5), optionFind(5));

    commNewInputPacket();
    svcOptions().setUnsaved(82, 0);
    EXPECT_EQ(optionGet(82), 0);
    EXPECT_FALSE(sent());
    genericinv_Services().optionSet(96, 1, 1);
    EXPECT_EQ(optionGet(96), 1);
    EXPECT_TRUE(sent());
    commNewInputPacket();
    windowHooks().optionsSend();
    EXPECT_TRUE(sent());
    commNewInputPacket();
    commGameCmdServices().setOption(kOptionIdEnableClickToMove, 1);
    EXPECT_EQ(optionGet(kOptionIdEnableClickToMove), 1);
    EXPECT_TRUE(sent());
}

// A character without stored options: the three values, "ShowPets" for the mastermind class,
// "WebHideFriends", then the player's own options file.
TEST_F(OptionsWiring, ANewCharacterFromTheFullUpdate) {
    g_safeMode = 0;
    std::ofstream(settingsUserFolder() + "/options.txt") << "DefaultChatFontSize 16\n";
    entPlayerFullServices().defaultOptions(1, 2.0f, 4.0f, true);
    EXPECT_EQ(optionGet(kOptionIdMouseInvert), 1);
    EXPECT_EQ(optionGetf(kOptionIdSpeedTurn), 4.0f);
    EXPECT_EQ(optionGet(kOptionIdShowPets), 1);
    EXPECT_EQ(optionGet(kOptionIdWebHideFriends), 1);
    EXPECT_EQ(optionGet(74), 16);
}

}  // namespace

// The options window through the window manager: the front end's install puts its draw
// function in the window table, the window pass opens it at the front-end screen on its one
// page, and Cancel from there closes it.
TEST_F(OptionsWiring, TheWindowManagerDrawsTheOptionsWindow) {
    ASSERT_EQ(windowState(kWdwOptions)->drawFunction, &optionsWindowDraw);
    optionCapsInject(OptionCaps{});
    menuSetLogin();
    windowsProcessAll();  // the first pass lays out the default windows
    windowSetMode(kWdwOptions, kWdwOpen);
    ASSERT_EQ(windowGetMode(kWdwOptions), kWdwOpen);
    ASSERT_TRUE(menuIsCurrent(MENU_LOGIN));
    windowsProcessAll();
    EXPECT_TRUE(optionsWindowState().opened);
    EXPECT_EQ(optionsWindowState().tab, kOptionsTabGraphics);
    optionsWindowCancel();
    EXPECT_EQ(windowGetMode(kWdwOptions), kWdwShrinking);
    optionsWindowResetForTests();
    toolTipsResetForTests();
}
