// The window manager through the program's installs: the console's window and layout-file
// commands, the frame step's window pass, and the records of the player's full update and the
// client input packet through the lower subsystems' tables.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "app/pophelp.h"
#include "app/subsystems.h"
#include "entity/entity.h"
#include "entity/entplayerfull.h"
#include "entity/initclient.h"
#include "net/packet.h"
#include "platform/settingsstore.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "protocol/uicmds.h"
#include "support/packetcopy.h"
#include "ui/uiwindows.h"
#include "uifixture.h"

extern "C" const bool vtrSubsystemInterface;

namespace {

class WindowsInstalled : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(vtrSubsystemInterface);
        appInstallProgram();
        cmdGameInit();
        uiCmdsInstallHandlers();  // the protocol's registrar is not linked into this program
        // The program installs once a process; the fixture's reset cleared the shell's slots.
        windowsInstall();
        windowsResetForTests();
        windowsPassResetForTests();
        setWindow(1280, 1024);
        dir_ = std::filesystem::temp_directory_path() / ("vtr_wdwinst_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        settingsSetFolders(dir_.c_str(), dir_.c_str());
        EntityServices e = svcEntities();
        e.controlled = [] { return present_ ? &player_ : nullptr; };
        svcSetEntities(e);
        present_ = true;
        TIMESTEP = 1;
        menu(MENU_GAME);
        windowInitAll(true);
        windowResetDefaults();
    }
    void TearDown() override {
        settingsSetFolders(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
        windowsResetForTests();
        UiFixture::TearDown();
    }
    static void run(const char* line) { ASSERT_EQ(cmdGameHandle(line), 1) << line; }
    static inline Entity player_{};
    static inline bool present_ = true;
    std::filesystem::path dir_;
};

TEST_F(WindowsInstalled, ConsoleCommandsReachTheWindows) {
    run("window_show map");
    EXPECT_EQ(windowGetMode(kWdwMap), kWdwGrowing);
    run("window_scale chat 0.3");
    EXPECT_FLOAT_EQ(windowState(kWdwChat)->base.scale, kWdwMinScale);
    run("window_color 10 20 30 40");
    EXPECT_EQ(windowState(kWdwTarget)->base.colour, 0x0a141effu);
    EXPECT_EQ(windowState(kWdwTarget)->base.backColour, 40u);
    run("wdw_save_file mine.txt");
    ASSERT_TRUE(std::filesystem::exists(dir_ / "mine.txt"));
    run("window_resetall");  // a colour the player chose stays
    EXPECT_FLOAT_EQ(windowState(kWdwChat)->base.scale, 1.0f);
    EXPECT_EQ(windowGetMode(kWdwMap), kWdwClosed);
    run("wdw_load_file mine.txt");
    EXPECT_FLOAT_EQ(windowState(kWdwChat)->base.scale, kWdwMinScale);
    EXPECT_EQ(windowState(kWdwTarget)->base.colour, 0x0a141effu);
    run("wdw_save_file ../escape.txt");
    EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "escape.txt"));
}

// Entering a character closes the pop-help windows and shows no entry's text.
TEST_F(WindowsInstalled, EnteringACharacterGoesThroughTheGameStartTable) {
    const GameStartServices& start = gameStartServices();
    ASSERT_NE(start.popHelpResetCurrent, nullptr);
    EXPECT_EQ(start.popHelpResetCurrent, &popHelpResetCurrent);
    start.popHelpResetCurrent();
    EXPECT_EQ(popHelpClient()->current, -1);
}

TEST_F(WindowsInstalled, TheFrameStepRunsTheWindowPass) {
    static int drawn = 0;
    drawn = 0;
    windowSetDrawFunction(kWdwInfo, [] { return ++drawn, 0; });
    windowSetMode(kWdwInfo, kWdwGrowing);
    for (int frame = 0; frame < 7; ++frame) svcUi().serveMenus();
    EXPECT_EQ(drawn, 7);
    EXPECT_EQ(windowGetMode(kWdwInfo), kWdwOpen);
    EXPECT_TRUE(windowIsTop(kWdwInfo));
    present_ = false;  // no controlled character: nothing is drawn
    svcUi().serveMenus();
    EXPECT_EQ(drawn, 7);
}

TEST_F(WindowsInstalled, RecordsTravelThroughTheLowerTables) {
    // The player's full update hands each received record to the window layer.
    WindowState sent = *windowState(kWdwMap);
    sent.base.x = -80;
    sent.base.mode = kWdwOpen;
    sent.base.colour = 0;
    Packet* out = pktCreate(__FILE__, __LINE__);
    commGameCmdServices().windowSendFields(out, kWdwStatus);  // through the game commands' table
    wdwbase_SendFields(out, &sent, kWdwMap);
    Packet* in = vtrtest::receivedCopy(out);
    for (int i = 0; i < 2; ++i) {
        const int id = int(pktGetBitsPack(in, 1));
        entPlayerFullServices().windowReceive(in, id, id < kWdwBuiltinCount);
    }
    EXPECT_EQ(windowState(kWdwMap)->base.x, -80);
    EXPECT_EQ(windowState(kWdwMap)->base.colour, 0xFFFFFFFFu);  // 0 is opaque white
    EXPECT_EQ(commGameCmdServices().windowMode(kWdwMap), kWdwOpen);
    pktFree(in);
    pktFree(out);
    // The status window's colours spread to every window and become the colour command's values.
    windowState(kWdwStatus)->base.colour = 0x10203040u;
    windowState(kWdwStatus)->base.backColour = 0x55u;
    entPlayerFullServices().windowColours(&player_);
    EXPECT_EQ(windowState(kWdwTray)->base.colour, 0x10203040u);
    EXPECT_EQ(g_gameVars.windowColor[1], 0x20);
    EXPECT_EQ(g_gameVars.windowColor[3], 0x55);
    commMapServices().windowCloseAll();
    EXPECT_EQ(windowGetMode(kWdwMap), kWdwClosed);
    // A changed window goes to the client input packet as a full record.
    Packet* input = commInputPacket();
    const uint32_t before = input->stream.bitLength;
    commGameCmdServices().windowSend(kWdwMap);
    EXPECT_GT(input->stream.bitLength, before);
}

}  // namespace
