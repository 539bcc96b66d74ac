// The search, status, debug-point, LOD-editor and cut-scene installs, reached through the lower
// tables: the frame loop's "search_visible" step, the game command SERVER_DEBUG_LOCATION, the
// 3-D frame's debug points, the per-map reset, the demo's picked entity, the world receive's
// cut-scene cameras, the camera's cut-scene step, the overlay pass's camera editor, and the
// editor frame's status, search and wait-window steps.
#include "devtools/editsearchinstall.h"

#include "app/mainloop.h"
#include "app/services.h"
#include "devtools/cutscenecam.h"
#include "devtools/debugpoints.h"
#include "devtools/editsearch.h"
#include "devtools/editstatus.h"
#include "devtools/edittoolsinstall.h"
#include "devtools/entdebug.h"
#include "devtools/lodeditor.h"
#include "devtools/tkpanel.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"
#include "support/testutil.h"
#include "toolfixture.h"
#include "world/groupprops.h"
#include "world/worldreceive.h"

namespace {

// The lambdas that SetUp installs as sinks capture nothing, so they count in these file-level
// variables and not in the fixture. SetUp puts both back to 0, which lets a test compare them with
// exact numbers.
int g_triangles = 0;
int g_lines = 0;

class SearchInstall : public tooltest::ToolTest {
protected:
    vtrtest::TempDir dir;
    // These copies are made while the fixture is constructed, before SetUp runs the two installs
    // that write into the same tables. Taken any later, they would hold the installed hooks, and
    // TearDown would leave those in place for the next test.
    DevToolsServices savedTools = svcDevTools();
    DemoServices savedDemo = svcDemo();
    GameStartServices savedStart = gameStartServices();
    GfxUpperHooks savedFrame = gfxUpperHooks();
    CameraHooks savedCam = camHooks();
    EntDebugSteps savedSteps = entDebugSteps();
    GameCmdHandler savedHandler = commGameCmdHandler(SERVER_DEBUG_LOCATION);

    void SetUp() override {
        ToolTest::SetUp();
        editorUIResetForTests();
        editSearchResetForTests();
        debugPointsResetForTests();
        cutSceneResetForTests();
        lodEditorResetForTests();
        editStatusResetForTests();
        editToolsInstall();
        editSearchInstall();
        g_triangles = g_lines = 0;
        // The sinks go in after the resets and the installs, so neither of those can put something
        // else over them. They count calls and keep none of the arguments.
        debugPointsSetTriangleSink([](const float*, const float*, const float*, uint32_t, uint32_t, uint32_t) {
            ++g_triangles;
        });
        editStatusSetSink([](const EditStatusText&) { ++g_lines; });
        editSearchSetTabulationFolder(dir.path().c_str());
    }
    // The hook tables go back before the modules are reset, and the base fixture is torn down
    // last, as it was set up first.
    void TearDown() override {
        svcSetDevTools(savedTools);
        svcSetDemo(savedDemo);
        gameStartSetServices(savedStart);
        gfxUpperHooks() = savedFrame;
        camSetHooks(savedCam);
        entDebugSteps() = savedSteps;
        commSetGameCmdHandler(SERVER_DEBUG_LOCATION, savedHandler);
        editSearchResetForTests();
        debugPointsResetForTests();
        cutSceneResetForTests();
        lodEditorResetForTests();
        editStatusResetForTests();
        editorUIResetForTests();
        entResetForTests();
        ToolTest::TearDown();
    }
};

TEST_F(SearchInstall, TheFrameLoopsSearchVisibleStepTabulates) {
    ASSERT_NE(svcDevTools().searchResults, nullptr);
    // The request travels in this global: the step finds 4 there and must put it back to 0,
    // otherwise the same request would still stand at the next call.
    g_searchVisible = 4;
    svcDevTools().searchResults();
    EXPECT_EQ(g_searchVisible, 0);
    // A reverse search limited to position 0 can match at the very start or nowhere, so this is a
    // "starts with" test. The rows after the heading are left unchecked.
    EXPECT_EQ(editSearchTabulation().rfind("Count, Radius, Model Name\n", 0), 0u);
}

TEST_F(SearchInstall, DebugLocationsArriveDrawAndGoWithTheMap) {
    GameCmdHandler handler = commGameCmdHandler(SERVER_DEBUG_LOCATION);
    ASSERT_NE(handler, nullptr);
    Packet* out = pktCreate(__FILE__, __LINE__);
    // The handler reads by position: one bit, a packed count of 2, then three floats and a 32-bit
    // colour for each point. The points are (0, 1, 2) and (1, 2, 3). A handler that stopped short
    // of this would fail the pktEnd check below.
    pktSendBits(out, 1, 1);
    pktSendBitsPack(out, 1, 2);
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 3; ++k) pktSendF32(out, float(i + k));
        pktSendBits(out, 32, 0xFF0000FF);
    }
    Packet* in = vtrtest::receivedCopy(out);
    handler(in, SERVER_DEBUG_LOCATION);
    EXPECT_TRUE(pktEnd(in));
    pktFree(in);
    pktFree(out);
    ASSERT_EQ(debugPointsCount(), 2);
    ASSERT_NE(gfxUpperHooks().debugPointsDraw, nullptr);
    gfxUpperHooks().debugPointsDraw();
    // Two points arrived, and each is drawn with 2 * kDebugPointTubeSegments triangles.
    EXPECT_EQ(g_triangles, 2 * 2 * kDebugPointTubeSegments);
    ASSERT_NE(gameStartServices().debugPointsClear, nullptr);
    // The points are cleared through the map reset and not by calling the hook, which shows that
    // the reset really reaches the installed function.
    initClientResetMapState();
    EXPECT_EQ(debugPointsCount(), 0);
    ASSERT_NE(svcDevTools().markTrackerAt, nullptr);
    const Vec3 a = {0, 0, 0}, b = {0, 5, 0};
    svcDevTools().markTrackerAt(a, b, 0xFF);  // an empty world: nothing is met
}

TEST_F(SearchInstall, TheWorldsCamerasReachTheCameraStep) {
    GroupDef* def = vtrtest::kitCube("Veraviri_cam", 1);
    // The group starts with the value "-1". Collecting the cameras writes a number over it, which
    // is why the property is expected to read "1" further down.
    groupDefSetProperty(def, kCutSceneCameraProperty, "-1");
    vtrtest::kitRoot(def, 3, 4, 5);
    // An empty partial update: its end collects the cameras again.
    Packet* out = pktCreate(__FILE__, __LINE__);
    // worldReceiveGroups takes these fields by position, so their order and their kind, packed or
    // fixed width, must stay in step with its reads.
    pktSendBitsPack(out, 1, 1);
    pktSendBitsPack(out, 1, 0);
    pktSendBits(out, 1, 0);
    pktSendBits(out, 1, 0);
    pktSendBitsPack(out, 1, 0);
    pktSendBitsPack(out, 1, 0xffffffffu);
    pktSendBitsPack(out, 1, 5);
    pktSendBitsPack(out, 1, 6);
    pktSendBits(out, 32, 7);
    pktSendBits(out, 32, 8);
    Packet* in = vtrtest::receivedCopy(out);
    worldReceiveGroups(in);
    pktFree(in);
    pktFree(out);
    ASSERT_EQ(cutSceneCameraCount(), 1);
    EXPECT_STREQ(groupDefFindPropertyValue(def, kCutSceneCameraProperty), "1");
    // Row 3 of the matrix is the position. The root was placed at (3, 4, 5), so element 1 is 4,
    // and element 2, checked on the view's camera below, is 5.
    EXPECT_EQ(cutSceneCameraAt(0)->mat[3][1], 4);
    ASSERT_NE(camHooks().entityCutSceneApply, nullptr);
    cutSceneState().cameraOn = true;
    EXPECT_TRUE(camCutSceneApply());
    EXPECT_EQ(cam_info.mat[3][2], 5);
    Entity* e = entAlloc();
    // The picked entity is kept as its server id and not as a pointer: 11 for this one, and 0 once
    // a null entity is handed in.
    e->serverId = 11;
    svcDemo().setDebugCameraEntity(e);
    EXPECT_EQ(cutSceneState().target, 11);
    svcDemo().setDebugCameraEntity(nullptr);
    EXPECT_EQ(cutSceneState().target, 0);
    EXPECT_EQ(entDebugSteps().debugCameraEditor, &displayDebugCameraEditor);
}

TEST_F(SearchInstall, TheEditorFrameRunsTheStatusTheSearchAndTheWaitWindow) {
    // The field is a request: one frame opens the window and sets the field back to 0, so the next
    // frame does not act on it again.
    editState().search = 1;
    editUpdate();
    EXPECT_NE(editSearchWindow(), 0);
    EXPECT_EQ(editState().search, 0);
    EXPECT_GT(g_lines, 0) << "the status block";
    editWaitForServer(2);
    EXPECT_NE(waitWindowHandle(), 0);
    editServerReplied();
    EXPECT_EQ(waitWindowHandle(), 0);
    // These two hooks are checked for being installed and are not called here.
    EXPECT_NE(editCmdHooks().lodEditorOpen, nullptr);
    EXPECT_NE(editCmdHooks().copyAutoLodParams, nullptr);
}

}  // namespace
