// The install of the editor's menus, tracker list, properties and map files, reached through
// the lower tables: a map load titles the window, the world's refresh selects its tracker again,
// the save message adds to the recent maps that "loadRecent" reads, and the editor frame runs
// the menus, property and file steps and opens the right-click menu.
#include "devtools/editmenusinstall.h"

#include "anim/model.h"
#include "anim/trick.h"
#include "app/startup.h"
#include "app/window.h"
#include "devtools/editcmd.h"
#include "devtools/editmsg.h"
#include "menufixture.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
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

// "editTexBind" and "editMaterial" reach the renderer's bindings of the selected piece's model:
// the binding's trick file opens at its texture, the layer's folder in the file browser.
TEST_F(MenusInstall, TheMaterialCommandsReachTheSelectedModelsBindings) {
    BasicTexture base{};
    base.name = "Veraviri_base";
    base.dirname = "Veraviri/walls";
    TextureTrick trick{};
    trick.fileName = const_cast<char*>("texture_library/Veraviri/walls.texture");
    TexBind bind{};
    bind.name = "Veraviri_brick";
    bind.trick = &trick;
    bind.layers[kLayerBase1] = &base;
    TexBind* binds[1] = {&bind};
    uint32_t blends[1] = {0};
    ModelRender render{binds, blends, 1, 0};
    Model model{};
    model.name = "Veraviri_wall";
    model.render = &render;
    DefTracker* root = edittest::openRoot("grpVeraviri", 0);
    root->def->model = &model;
    editSelectTracker(root, 0, kEditSelAdd, 0);

    const EditCmdHooks& hooks = editCmdHooks();
    ASSERT_NE(hooks.modelTextureCount, nullptr);
    EXPECT_EQ(hooks.modelTextureCount(&model), 1);
    std::filesystem::create_directories("data/texture_library/Veraviri/walls");
    std::ofstream("data/texture_library/Veraviri/walls.texture") << "Texture Veraviri_other.\nTexture Veraviri_brick.\n";
    static std::vector<std::vector<std::string>> started;
    started.clear();
    editSetSpawn([](const char* const* argv) {
        started.emplace_back();
        for (; *argv; ++argv) started.back().push_back(*argv);
        return 1;
    });
    g_startupAccessLevel = kEditTrustedAccessLevel;
    EXPECT_EQ(editCmdHandle("editTexBind 0"), 1);
    EXPECT_EQ(editCmdHandle("editMaterial 00"), 1);
    EXPECT_EQ(editCmdHandle("editMaterial 01"), 1);   // no second binding: nothing starts
    ASSERT_EQ(started.size(), 2u);
    EXPECT_NE(started[0].back().find("walls.texture"), std::string::npos) << started[0].back();
    EXPECT_NE(started[1].back().find("texture_library/Veraviri/walls"), std::string::npos) << started[1].back();
    root->def->model = nullptr;
}

}  // namespace
