// The editor tools' start-up install, reached through the lower tables: the view's 3-D editor
// pass draws the snapping grid, the camera holds still while the transform tool drags, the
// "quickplaceonme" command places and pastes the quick-placement piece, the object library's
// menu changes reach the library menu, and the editor frame runs the tools' steps.
#include "devtools/edittoolsinstall.h"

#include "devtools/editinstall.h"
#include "devtools/tkmenu.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "protocol/playercmds.h"
#include "toolfixture.h"
#include "world/objlib.h"
#include "world/worldservices.h"

namespace {

using tooltest::script;
using tooltest::ToolTest;

class ToolsInstall : public ToolTest {
protected:
    GfxUpperHooks savedFrame = gfxUpperHooks();
    CameraHooks savedCam = camHooks();
    PlayerCmdServices savedPlayer = commPlayerCmdServices();
    WorldEditorServices savedWorld = worldSvcEditor();

    void SetUp() override {
        ToolTest::SetUp();
        editToolsInstall();
    }
    void TearDown() override {
        gfxUpperHooks() = savedFrame;
        camSetHooks(savedCam);
        commSetPlayerCmdServices(savedPlayer);
        worldSvcSetEditor(savedWorld);
        ToolTest::TearDown();
    }
};

TEST_F(ToolsInstall, TheViewsEditorPassDrawsTheRequestedGrid) {
    ASSERT_NE(gfxUpperHooks().editorDraw3D, nullptr);
    DefTracker* t = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_crate", 1), 0, 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    script().pointer.leftHeld = true;
    editUpdate();   // the transform step asks for the grid
    lines().clear();
    gfxUpperHooks().editorDraw3D();
    EXPECT_GE(lines().size(), size_t(2 * kEditGridLines));
}

TEST_F(ToolsInstall, TheCameraIsLockedOnlyWhileTheToolDrags) {
    ASSERT_NE(camHooks().editorLocked, nullptr);
    EXPECT_FALSE(camHooks().editorLocked());
    DefTracker* t = vtrtest::kitRoot(vtrtest::kitCube("Veraviri_crate", 1), 0, 0, 0);
    editSelectTracker(t, 0, kEditSelAdd, 0);
    editTransform(nullptr);
    script().pointer.leftHeld = true;
    script().pointer.x = 3;
    editUpdate();
    EXPECT_TRUE(camHooks().editorLocked());
    script().pointer.leftHeld = false;
    editUpdate();
    EXPECT_FALSE(camHooks().editorLocked());
}

TEST_F(ToolsInstall, QuickPlaceOnMePastesTheQuickPieceAtOnce) {
    ASSERT_NE(commPlayerCmdServices().quickPlaceOnMe, nullptr);
    commPlayerCmdServices().quickPlaceOnMe();
    EXPECT_TRUE(names().empty()) << "no quick-placement piece named";
    vtrtest::kitCube("Veraviri_post", 1);
    std::snprintf(editState().quickplacementobject, sizeof editState().quickplacementobject, "Veraviri_post");
    commPlayerCmdServices().quickPlaceOnMe();
    EXPECT_EQ(names(), std::vector<std::string>{"paste"});
    EXPECT_FALSE(editGizmoExists());
}

TEST_F(ToolsInstall, LibraryChangesReachTheLibraryMenu) {
    ASSERT_NE(worldSvcEditor().libraryMenuAdd, nullptr);
    objectLibraryAddDef("object_library/city/props/bench");
    editUpdate();   // the menus' step notes the pieces
    editUpdate();   // and builds the menus
    ASSERT_NE(editLibraryMenu(), nullptr);
    objectLibraryAddDef("object_library/city/props/Veraviri_stool");
    EXPECT_NE(menuFindByName(editLibraryMenu()->root, "Veraviri_stool"), nullptr);
    EXPECT_TRUE(editLibraryIsPiece("Veraviri_stool"));
    objectLibraryRemoveDef("object_library/city/props/Veraviri_stool");
    EXPECT_EQ(menuFindByName(editLibraryMenu()->root, "Veraviri_stool"), nullptr);
}

TEST_F(ToolsInstall, TheFrameRunsTheSelectionRequests) {
    vtrtest::kitRoot(vtrtest::kitCube("Veraviri_a", 1), 0, 0, 0);
    vtrtest::kitRoot(vtrtest::kitCube("Veraviri_b", 1), 4, 0, 0);
    editState().selectall = 1;
    editUpdate();
    EXPECT_EQ(editSel().count, 2);
    EXPECT_EQ(editState().selectall, 0);
    editState().name = 1;   // two selected: refused, the variable cleared
    editUpdate();
    EXPECT_EQ(editState().name, 0);
    ASSERT_FALSE(alerts().empty());
    EXPECT_EQ(alerts().back(), "Need one group only selected to rename it");
}

}  // namespace
