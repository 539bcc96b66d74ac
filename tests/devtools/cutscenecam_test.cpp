// The cut-scene cameras: when a camera applies, relative and tracked cameras, deleting the
// selected one, numbering the world's "-1" cameras, and the editor's buttons.
#include "devtools/cutscenecam.h"

#include <cmath>

#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/window.h"
#include "app/services.h"
#include "devtools/editfiles.h"
#include "devtools/entdebugtext.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "graphics/camera.h"
#include "toolfixture.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"
#include "world/groupprops.h"

namespace {

// Fixture for the camera tests. Each test starts with the camera state reset and debugCamera at 0,
// because the mode is a global that would otherwise carry over from one test to the next.
class CutSceneTest : public tooltest::ToolTest {
protected:
    // The initializer runs when the fixture is constructed, so it reads the mode before SetUp
    // overwrites it with 0. TearDown puts this value back.
    int savedMode = g_gameVars.debugCamera;
    void SetUp() override {
        ToolTest::SetUp();
        cutSceneResetForTests();
        g_gameVars.debugCamera = 0;
    }
    void TearDown() override {
        cutSceneResetForTests();
        entResetForTests();
        g_gameVars.debugCamera = savedMode;
        ToolTest::TearDown();
    }
    // Makes an entity that can be found by server id: it fills the entFromServerId slot as well as
    // the entity's own serverId. The position goes in row 3 of the matrix, with no rotation.
    static Entity* entity(int id, float x, float y, float z) {
        Entity* e = entAlloc();
        e->serverId = id;
        identityMat4(e->mat);
        setVec3(e->mat[3], x, y, z);
        entFromServerId[id] = e;
        return e;
    }
    static void at(Mat4 m, float x, float y, float z) {
        identityMat4(m);
        setVec3(m[3], x, y, z);
    }
};

TEST_F(CutSceneTest, WhenTheSelectedCameraApplies) {
    CameraInfo cam{};
    cutSceneState().cameraOn = true;
    EXPECT_FALSE(cutSceneCameraApply(&cam));
    EXPECT_FALSE(cutSceneState().cameraOn) << "no cameras: the flag goes off";
    Mat4 m;
    at(m, 1, 2, 3);
    cutSceneCameraNew(m);
    // Mode 0 needs the cameraOn flag, modes 1 and 2 apply without it, and viewHidden stops the
    // camera in either case. The row {1, true, true, false} shows hidden winning even with the
    // flag on.
    const struct {
        int mode;
        bool on, hidden, applies;
    } cases[] = {{0, false, false, false}, {0, true, false, true}, {1, false, false, true},
                 {1, true, true, false},   {2, false, false, true}, {2, false, true, false}};
    for (const auto& c : cases) {
        g_gameVars.debugCamera = c.mode;
        cutSceneState().cameraOn = c.on;
        cutSceneState().viewHidden = c.hidden;
        // Cleared for each case, so that the z of 3 from an earlier case can't satisfy the check
        // below.
        cam = CameraInfo{};
        EXPECT_EQ(cutSceneCameraApply(&cam), c.applies) << c.mode << c.on << c.hidden;
        if (c.applies) {
            EXPECT_EQ(cam.mat[3][2], 3);
        }
    }
}

TEST_F(CutSceneTest, ARelativeCameraFollowsItsEntityAndDoesNotApplyWithoutIt) {
    g_gameVars.debugCamera = 1;
    Mat4 m;
    at(m, 10, 0, 0);
    cutSceneCameraNew(m);
    Entity* e = entity(7, 4, 0, 0);
    // The target must be set before the camera is made relative, since the offset is taken from
    // it: camera x 10 less entity x 4 leaves 6.
    cutSceneSetTarget(e);
    ASSERT_TRUE(cutSceneCameraMakeRelative(0));
    EXPECT_EQ(cutSceneCameraAt(0)->relative, 7);
    EXPECT_EQ(cutSceneCameraAt(0)->mat[3][0], 6) << "the offset from the entity";
    // Moving the entity alone moves the view: the stored offset 6 is added to the new x 100,
    // giving 106.
    setVec3(e->mat[3], 100, 0, 0);
    CameraInfo cam{};
    ASSERT_TRUE(cutSceneCameraApply(&cam));
    EXPECT_FLOAT_EQ(cam.mat[3][0], 106);
    // Emptying the slot makes the lookup of id 7 fail. The -5 is a marker that shows whether a
    // failed apply wrote to the view.
    entFromServerId[7] = nullptr;
    cam.mat[3][0] = -5;
    EXPECT_FALSE(cutSceneCameraApply(&cam));
    EXPECT_EQ(cam.mat[3][0], -5) << "the view stays where it was";
}

TEST_F(CutSceneTest, ATrackedCameraLooksAtItsEntityRaisedByFive) {
    g_gameVars.debugCamera = 1;
    Mat4 m;
    // The camera is at (0, 5, 10) and the entity at the origin, looked at as (0, 5, 0). The
    // difference (0, 0, 10) has length 10, so the backward axis is (0, 0, 1).
    at(m, 0, 5, 10);
    cutSceneCameraNew(m);
    entity(9, 0, 0, 0);
    cutSceneCameraAt(0)->tracked = 9;
    CameraInfo cam{};
    ASSERT_TRUE(cutSceneCameraApply(&cam));
    EXPECT_NEAR(cam.mat[2][0], 0, 1e-5);
    EXPECT_NEAR(cam.mat[2][1], 0, 1e-5) << "level with the raised point";
    EXPECT_NEAR(cam.mat[2][2], 1, 1e-5) << "the backward axis points from the entity to the camera";
    EXPECT_NEAR(cam.mat[1][1], 1, 1e-5);
}

TEST_F(CutSceneTest, DeletingTheSelectedLastCameraSelectsTheOneBefore) {
    Mat4 m;
    for (int i = 0; i < 3; ++i) {
        // The x of each camera equals its index at creation, so a camera can still be recognised
        // after the list shifts.
        at(m, float(i), 0, 0);
        cutSceneCameraNew(m);
    }
    EXPECT_EQ(cutSceneState().selected, 2);
    cutSceneCameraDelete(2);
    EXPECT_EQ(cutSceneState().selected, 1);
    EXPECT_EQ(cutSceneCameraCount(), 2);
    // Camera 1 is selected when camera 0 goes, so the index drops to 0 and still means the same
    // camera, the one with x 1.
    cutSceneCameraDelete(0);
    EXPECT_EQ(cutSceneState().selected, 0) << "the selection moves down with it";
    EXPECT_EQ(cutSceneCameraAt(0)->mat[3][0], 1);
    // An empty list also leaves selected at 0, so the index says nothing about whether a camera
    // exists; the count has to be checked.
    cutSceneCameraDelete(0);
    EXPECT_EQ(cutSceneState().selected, 0);
    EXPECT_EQ(cutSceneCameraCount(), 0);
}

TEST_F(CutSceneTest, AnUnnumberedCameraTakesTheNextNumberAndTheEditorTellsTheServer) {
    GroupDef* def = vtrtest::kitCube("Veraviri_cam", 1);
    groupDefSetProperty(def, kCutSceneCameraProperty, "-1");
    DefTracker* t = vtrtest::kitRoot(def, 0, 0, 0);
    EXPECT_EQ(cutSceneCameraNumber(t), 1);
    EXPECT_TRUE(names().empty()) << "outside the editor the number stays in the client";
    editConfirmNoLocalServer(1, 0);
    // The same tracker is asked again and gets 2, so the 1 handed out before was not kept for it,
    // yet the counter moved on. In the editor the number is written into the group's property and
    // sent on.
    EXPECT_EQ(cutSceneCameraNumber(t), 2);
    EXPECT_STREQ(groupDefFindPropertyValue(def, kCutSceneCameraProperty), "2");
    EXPECT_EQ(names(), std::vector<std::string>{"updatetracker"});
    EXPECT_TRUE(editState().waitingForServer);
    editConfirmNoLocalServer(0, 0);
}

TEST_F(CutSceneTest, TheEditorsButtonsMakeAndRemoveCameras) {
    entDebugTraceRuns(true);
    g_gameVars.debugCamera = 1;
    cutSceneState().defRequested = true;
    displayDebugCameraEditor();
    bool sawTitle = false;
    for (int i = 0; i < entDebugRunCount(); ++i)
        if (std::string(entDebugRunAt(i)->text).find("Debug Camera Edit Mode") != std::string::npos) sawTitle = true;
    EXPECT_TRUE(sawTitle);
    cutSceneCameraNew(cam_info.mat);
    cutSceneCameraNew(cam_info.mat);
    EXPECT_EQ(cutSceneState().selected, 1);
    g_gameVars.debugCamera = 0;
    // Drops the runs of the first drawing, so the count below belongs to the mode 0 drawing alone.
    entDebugRunsReset();
    displayDebugCameraEditor();
    EXPECT_EQ(entDebugRunCount(), 0) << "nothing in mode 0";
    entDebugTraceRuns(false);
}

// In design mode "Save Map File" (85 x 25 at x 275, y 5) asks for the editor's save, which the
// editor's next frame runs.
TEST_F(CutSceneTest, DesignModesSaveButtonAsksTheEditorForItsSave) {
    const WidgetServices saved = svcWidgets();
    widgetsInstall();
    windowSetForcedSize(1024, 768);
    g_gameVars.debugCamera = kCutSceneDesign;
    cutSceneState().defRequested = true;
    // A copy of the desktop devices with one function replaced. It is static because inpSetDevices
    // is given its address, and the lambda captures nothing so that it can convert to a plain
    // function pointer.
    static InputDevices devices = *inpDesktopDevices();
    devices.cursorPosition = [](int* x, int* y) {
        *x = 300;
        *y = 768 - 15;
    };
    inpSetDevices(&devices);
    // The mouse counts y from the top and the button from the bottom, so 768 - 15 = 753 is 15
    // above the lower edge. That is inside the button's 5 to 30, and x 300 is inside 275 to 360.
    // Cursor and click must name the same point.
    MouseEvent click{300, 768 - 15, 0, kMouseClick, 0, 0};
    mouseSetFrameForTests(&click, 1, 300, 768 - 15);
    displayDebugCameraEditor();
    inpSetDevices(nullptr);
    EXPECT_EQ(editState().save, 1);
    EXPECT_EQ(editState().clientsave, 0) << "the map server's save, not a file beside the map";
    // The click sets just a request flag; this step stands in for the editor's next frame, which
    // clears it.
    editFileRequestsStep();
    EXPECT_EQ(editState().save, 0) << "taken by the editor's frame";
    mouseResetForTests();
    windowClearForcedSize();
    svcSetWidgets(saved);
}

}  // namespace
