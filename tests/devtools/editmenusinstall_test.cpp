// The install of the editor's menus, tracker list, properties and map files, reached through
// the lower tables: a map load titles the window, the world's refresh selects its tracker again,
// the save message adds to the recent maps that "loadRecent" reads, and the editor frame runs
// the menus, property and file steps and opens the right-click menu.
#include "devtools/editmenusinstall.h"

#include "app/window.h"
#include "devtools/editcmd.h"
#include "devtools/editmsg.h"
#include "menufixture.h"
#include "ui/uitoolkit.h"
#include "widgets/install.h"
#include "widgets/uicontextmenu.h"
#include "world/worldreceive.h"
#include "world/worldservices.h"

namespace {

using menutest::MenuTest;
using tooltest::script;

class MenusInstall : public MenuTest {
protected:
    WorldEditorServices savedWorld = worldSvcEditor();
    WorldReceiveServices savedReceive = worldReceiveServices();
    UiToolkitServices savedUi = uiToolkitServices();

    void SetUp() override {
        MenuTest::SetUp();
        editMenusInstall();
    }
    void TearDown() override {
        worldSvcSetEditor(savedWorld);
        worldSetReceiveServices(savedReceive);
        uiSetToolkitServices(savedUi);
        contextMenuResetForTests();
        MenuTest::TearDown();
    }
};

TEST_F(MenusInstall, TheWorldsReceiveReachesTheTitle) {
    ASSERT_NE(worldReceiveServices().windowTitle, nullptr);
    std::snprintf(editState().currentMapName, sizeof editState().currentMapName, "maps/Veraviri.txt");
    worldReceiveServices().windowTitle();
    EXPECT_EQ(editWindowTitleText(), "maps/Veraviri.txt");
}

TEST_F(MenusInstall, TheSaveFeedsLoadRecent) {
    editSendSave("maps/Veraviri/city.txt");
    editState().recentArg = 0;
    EXPECT_EQ(editCmdHandle("loadRecent 0"), 1);
    EXPECT_STREQ(editState().dialogPath, "maps/Veraviri/city.txt");
}

TEST_F(MenusInstall, TheEditorFrameRunsTheStepsAndOpensTheMenu) {
    widgetsInstallToolkit();
    DefTracker* root = edittest::openRoot("grpVeraviri", 1);
    editSelectTracker(root, 0, kEditSelAdd, 0);
    editState().addProp = 1;
    editUpdate();
    EXPECT_NE(editAddProperty().window, 0) << "step 15 opened the window";
    EXPECT_NE(editCommandMenu(), nullptr) << "the menus step made the Command menu";
    EXPECT_NE(editPropertiesMenu(), nullptr);
    editAddPropertyClose();

    editState().clientsave = 1;
    editUpdate();
    EXPECT_EQ(editState().clientsave, 0) << "step 5 ran";

    editEnvironment().rightClicked = [](int* x, int* y) {
        *x = 40;
        *y = 50;
        return true;
    };
    editUpdate();
    EXPECT_NE(contextMenu_openMenu(), nullptr);
}

}  // namespace
