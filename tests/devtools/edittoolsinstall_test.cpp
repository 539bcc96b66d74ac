// The editor tools' start-up install, reached through the lower tables: the view's 3-D editor
// pass draws the snapping grid, the camera holds still while the transform tool drags, the
// "quickplaceonme" command places and pastes the quick-placement piece, the object library's
// menu changes reach the library menu, the editor frame runs the tools' steps, and the
// selection and the gizmo follow the trackers a world update replaces.
#include "devtools/edittoolsinstall.h"

#include "anim/gfxtree.h"
#include "app/cmddebug.h"
#include "app/services.h"
#include "devtools/editinstall.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "file/conprint.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/loadscreen.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"
#include "support/packetcopy.h"
#include "support/world/groupswriter.h"
#include "toolfixture.h"
#include "world/objlib.h"
#include "world/worldreceive.h"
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

// The whole editor installed, as at start-up, and a map from the server: ref 0 places a row of
// two crates at x = 10, ref 1 a crate at x = -10.
class WorldUpdate : public ToolsInstall {
protected:
    MapLinkServices savedLink = commMapServices();
    DevCmdServices savedDev = devCmdServices();
    DevToolsServices savedTools = svcDevTools();
    LoadScreenUiHooks savedLoad = loadScreenUiHooks();
    WorldReceiveServices savedReceive = worldReceiveServices();

    void SetUp() override {
        ToolsInstall::SetUp();
        conSetLinePrinter([](const char*) {});   // the scene file and welds the load reports
        editInstall();
        vtrtest::GroupsWriter w;
        vtrtest::groupsFullHeader(w, "maps/Veraviri/Veraviri.txt", 1);
        w.fileBlock("maps/Veraviri/Veraviri.txt").pack(1, 1).def("grpVeraviri_crate", 1, {});
        w.pack(1, 2).def("grpVeraviri_row", 1, {{"grpVeraviri_crate", 0}, {"grpVeraviri_crate", 4}}).pack(1, 0);
        w.ref(0, "grpVeraviri_row", 10).ref(1, "grpVeraviri_crate", -10).endRefs();
        receive(w);
    }
    void TearDown() override {
        commSetMapServices(savedLink);
        devCmdSetServices(savedDev);
        svcSetDevTools(savedTools);
        loadScreenSetUiHooks(savedLoad);
        worldSetReceiveServices(savedReceive);
        editToolkitSetHooks({});
        conSetLinePrinter(nullptr);
        ToolsInstall::TearDown();
    }
    static void receive(vtrtest::GroupsWriter& w) {
        Packet* in = vtrtest::receivedCopy(w.p);
        worldReceiveGroups(in);
        pktFree(in);
        editServerReplied();   // what the map link does after SERVER_GROUPS
    }
    // A partial update moving the root references to x.
    static void moveRefs(std::vector<std::pair<uint32_t, float>> refs) {
        vtrtest::GroupsWriter w;
        w.header(2, false).bits(1, 0).pack(1, 0);
        for (auto& [r, x] : refs) w.ref(r, r == 0 ? "grpVeraviri_row" : "grpVeraviri_crate", x);
        w.endRefs();
        receive(w);
    }
    static DefTracker* ref(int r) { return groupInfo()->refs[r]; }
    // Where ghost i stands in the world: its matrix under the gizmo.
    static float ghostX(int i) {
        Mat4 gizmo, world;
        editGizmoTransform(gizmo);
        mulMat4(editGhostAt(i)->mat, gizmo, world);
        return world[3][0];
    }
};

TEST_F(WorldUpdate, TheSelectionAndAGizmoFollowTheTrackersTheUpdateReplaced) {
    ASSERT_NE(worldSvcEditor().layerList, nullptr);
    editSelectTracker(ref(0), 0, kEditSelAdd, 0);
    moveRefs({{1, -20}});
    ASSERT_EQ(editSel().count, 1) << "an update elsewhere keeps the selection";
    EXPECT_EQ(editSel().entries[0].tracker, ref(0));
    EXPECT_FALSE(editGizmoExists()) << "nothing selected was replaced: no gizmo";

    // A move confirmed: the server places the selected root anew.
    moveRefs({{0, 30}});
    ASSERT_EQ(editSel().count, 1);
    EXPECT_EQ(editSel().entries[0].tracker, ref(0));
    EXPECT_TRUE(ref(0)->flags & kTrackerEditorSelected);
    ASSERT_TRUE(editGizmoExists());
    ASSERT_EQ(editGhostCount(), 1);
    EXPECT_FLOAT_EQ(ghostX(0), 30);
    EXPECT_FLOAT_EQ(editGizmoPivot()->mat[3][0], 30);

    // A child named by its path: the row's def changes and its children are made again.
    editTransformDelete();
    editWaitForServer(1);
    trackerOpen(ref(0));
    editSelectTracker(&ref(0)->entries[1], 0, kEditSelAdd, 0);
    vtrtest::GroupsWriter w;
    w.header(3, false).bits(1, 0).pack(1, 1).fileBlock("maps/Veraviri/Veraviri.txt");
    w.pack(1, 2).def("grpVeraviri_row", 2, {{"grpVeraviri_crate", 0}, {"grpVeraviri_crate", 6}}).pack(1, 0).endRefs();
    receive(w);
    ASSERT_EQ(editSel().count, 1);
    ASSERT_NE(ref(0)->entries, nullptr);
    EXPECT_EQ(editSel().entries[0].tracker, &ref(0)->entries[1]);
    EXPECT_FLOAT_EQ(editSel().entries[0].tracker->mat[3][0], 36);
    ASSERT_EQ(editGhostCount(), 1);
    EXPECT_FLOAT_EQ(ghostX(0), 36);
}

TEST_F(WorldUpdate, ACarriedSelectionKeepsItsDragOverTheNewTrackers) {
    editSelectTracker(ref(0), 0, kEditSelAdd, 0);
    editSelectTracker(ref(1), 1, kEditSelAdd, 0);
    editState().copy = 1;
    editCopyOrCut();
    ASSERT_TRUE(editGizmoExists());
    editGizmoPivot()->mat[3][0] += 5;   // dragged 5 along x, not pasted yet
    moveRefs({{1, -20}});
    ASSERT_EQ(editSel().count, 2);
    EXPECT_EQ(editSel().entries[0].tracker, ref(0));
    EXPECT_EQ(editSel().entries[1].tracker, ref(1));
    ASSERT_TRUE(editGizmoExists());
    ASSERT_EQ(editGhostCount(), 2);
    EXPECT_FLOAT_EQ(ghostX(0), 15) << "the drag still applies";
    EXPECT_FLOAT_EQ(ghostX(1), -15) << "over the crate where the server put it";

    // The paste sends each entry's matrix under the gizmo: where its ghost stands.
    Mat4 gizmo, sent;
    editGizmoTransform(gizmo);
    mulMat4(editSel().entries[1].mat, gizmo, sent);
    EXPECT_FLOAT_EQ(sent[3][0], -15);

    // A new map names other trackers by the same ids: nothing comes back.
    vtrtest::GroupsWriter w;
    vtrtest::groupsFullHeader(w, "maps/Veraviri/Roreduzaro.txt", 1);
    w.fileBlock("maps/Veraviri/Roreduzaro.txt").pack(1, 1).def("grpVeraviri_crate", 1, {}).pack(1, 0);
    w.ref(0, "grpVeraviri_crate", 0).endRefs();
    receive(w);
    EXPECT_EQ(editSel().count, 0);
    EXPECT_FALSE(editGizmoExists());
}

}  // namespace
