// Custom windows and the dock menu as the program installs them: the window manager's start-up
// loads the player's ".window" files through its hook, the console commands reach the module
// through the command layer, and "menu" opens the dock's menu.
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "../widgets/widgetfixture.h"
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "protocol/uicmds.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "platform/settingsstore.h"
#include "ui/uicustomwindow.h"
#include "ui/uidock.h"
#include "widgets/uicontextmenu.h"

extern "C" const bool vtrSubsystemInterface;

namespace {

class CustomWindowsInstalled : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        ASSERT_TRUE(vtrSubsystemInterface);
        dir_ = std::filesystem::temp_directory_path() / ("vtr_cwi_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "customwindows");
        settingsSetFolders(dir_.c_str(), dir_.c_str());
        customWindowsResetForTests();
        dockResetForTests();
        appInstallProgram();
        cmdGameInit();
        uiCmdsInstallHandlers();  // the protocol's registrar is not linked into this program
        // The program installs once a process; earlier fixtures' resets cleared the manager's
        // hooks and contents, which these installs put back.
        windowsResetForTests();
        windowsInstall();
        customWindowsInstall();
        dockInstall();
        windowInitAll(true);
        menu(MENU_GAME);
        savedLevel_ = g_startupAccessLevel;
        g_startupAccessLevel = 1;  // the window commands' level
    }
    void TearDown() override {
        g_startupAccessLevel = savedLevel_;
        contextMenu_close();
        customWindowsResetForTests();
        windowsResetForTests();
        settingsSetFolders(nullptr, nullptr);
        std::filesystem::remove_all(dir_);
        ArtFixture::TearDown();
    }
    std::filesystem::path dir_;
    int savedLevel_ = 0;
};

TEST_F(CustomWindowsInstalled, StartUpLoadsTheFilesAndTheCommandsReachTheWindows) {
    std::ofstream(dir_ / "customwindows" / "mine.window") << "Window Veraviri\r\n\tOpen 1\r\nEnd\r\n";
    svcUi().windowInitAll();
    ASSERT_EQ(customWindowList().size(), 1u);
    EXPECT_EQ(windowState(128)->drawFunction, &customWindowDraw);

    cmdParse("custom_window Oskuna", 0, 0);
    ASSERT_EQ(customWindowList().size(), 2u);
    EXPECT_EQ(customWindowList()[1]->windowId, 129);
    EXPECT_TRUE(std::filesystem::exists(dir_ / "customwindows" / "custom.window"));

    cmdParse("custom_window_toggle veraviri", 0, 0);
    EXPECT_EQ(customWindowIsOpen(128), 0);
    EXPECT_EQ(customWindowIsOpen(129), 1);
}

TEST_F(CustomWindowsInstalled, MenuCommandOpensTheDockMenu) {
    svcUi().windowInitAll();
    cmdParse("menu", 0, 0);
    ASSERT_NE(dockMenu(), nullptr);
    EXPECT_EQ(contextMenu_openMenu(), dockMenu());
    EXPECT_EQ(windowState(kWdwDock)->drawFunction, &dockWindow);
}

}  // namespace
