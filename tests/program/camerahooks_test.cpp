// What the shell, the entities, player control, demo playback and the map link ask of the camera,
// answered by the program's own installs: the follow reference, the lock, the overrides, the
// landing shake, settling and the control's placement and offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/cmdparse.h"
#include "app/cmdgame.h"
#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/services.h"
#include "app/startup.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entref.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/sky.h"
#include "movement/control.h"
#include "movement/player.h"
#include "movement/view.h"
#include "program.h"
#include "protocol/mapservices.h"
#include "protocol/playercmds.h"

namespace {

using namespace clienttest;

int g_target = 0;
int g_disableShake = 0;

class CameraHooks : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        savedMap_ = commMapServices();
        savedOptions_ = svcOptions();
        savedAccess_ = g_startupAccessLevel;
        savedVars_ = g_gameVars;
        savedControl_ = g_controlState.cameraYawOffset;
        g_startupAccessLevel = 9;
        MapLinkServices map = savedMap_;
        map.currentTarget = [](int* id) {
            *id = g_target;
            return g_target != 0;
        };
        commSetMapServices(map);
        OptionServices options = savedOptions_;
        options.get = [](int id) { return id == kOptionDisableCameraShake ? g_disableShake : 0; };
        svcSetOptions(options);
        g_target = g_disableShake = 0;
    }
    void TearDown() override {
        cam_info.locked = 0;
        camSetOverride(false);
        camSetFollow(0);
        camVars().fovCustom = 0;
        g_cameraShake = 0;
        g_startupAccessLevel = savedAccess_;
        g_gameVars = savedVars_;
        g_controlState.cameraYawOffset = savedControl_;
        svcSetOptions(savedOptions_);
        commSetMapServices(savedMap_);
        Program::TearDown();
    }
    static Entity* serverEntity(int id) {
        Entity* e = entCreate();
        e->serverId = id;
        entFromServerId[id] = e;
        identityMat4(e->mat);
        return e;
    }
    MapLinkServices savedMap_;
    OptionServices savedOptions_;
    int savedAccess_ = 0;
    GameCmdVars savedVars_{};
    float savedControl_ = 0;
};

TEST_F(CameraHooks, TheCameraFollowsTheSelectedEntityUntilItIsGone) {
    Entity* e = serverEntity(77);
    const GraphicsServices& gfx = svcGraphics();
    cmdParse("camerafollowentity", 0, 0);
    EXPECT_EQ(gfx.cameraFollowed(), nullptr) << "nothing selected";
    g_target = 77;
    cmdParse("camerafollowentity", 0, 0);
    EXPECT_EQ(gfx.cameraFollowed(), e);
    EXPECT_EQ(entSvcGraphics().cameraFollow(), erGetRef(e));
    cmdParse("camerafollowentity", 0, 0);
    EXPECT_EQ(gfx.cameraFollowed(), nullptr) << "selecting the followed one stops";
    cmdParse("camerafollowentity", 0, 0);
    entFromServerId[77] = nullptr;
    entFree(e);
    EXPECT_EQ(gfx.cameraFollowed(), nullptr) << "a freed entity is not followed";
    EXPECT_EQ(entSvcGraphics().cameraFollow(), 0u) << "and its reference is dropped";
}

TEST_F(CameraHooks, TheShowcaseLocksTheCameraAtItsFieldOfView) {
    const GraphicsServices& gfx = svcGraphics();
    g_gameVars.fov = 70;
    const Vec3 pos = {1, 2, 3};
    gfx.cameraOverride(true, pos, 30);
    const Vec3 elsewhere = {50, 50, 50};
    gfx.camSetPosition(elsewhere, false);
    gfx.camUpdate();
    EXPECT_EQ(cam_info.mat[3][0], 1);
    EXPECT_EQ(cam_info.mat[3][2], 3);
    EXPECT_EQ(cam_info.mat[0][0], 1) << "identity rotation";
    EXPECT_EQ(gfxFrameCamera().fov, 30);
    EXPECT_TRUE(commPlayerCmdServices().cameraLocked());
    // Beyond the zoom limit: only an unlocked camera's wheel command pulls it back.
    g_gameVars.camdist = 1e6f;
    cmdParse("camdistadjust 0", 0, 0);
    EXPECT_EQ(g_gameVars.camdist, 1e6f) << "the wheel leaves a locked camera alone";
    gfx.cameraOverride(false, pos, 0);
    EXPECT_FALSE(commPlayerCmdServices().cameraLocked());
    EXPECT_EQ(camVars().fovCustom, 0);
    cmdParse("camdistadjust 0", 0, 0);
    EXPECT_LT(g_gameVars.camdist, 1e6f);
}

TEST_F(CameraHooks, DemoPlaybackPlacesTheCameraAndSetsItsTarget) {
    const GraphicsServices& gfx = svcGraphics();
    const DemoServices& demo = svcDemo();
    demo.cameraOverride(true);
    Mat3 rotation;
    const Vec3 pyr = {0, 1.0f, 0};
    createMat3PYR(rotation, pyr);
    const Vec3 eye = {10, 20, 30};
    gfx.camSetRotation(rotation);
    gfx.camSetPosition(eye, false);
    gfx.camUpdate();
    EXPECT_EQ(std::memcmp(cam_info.mat, rotation, sizeof(Mat3)), 0) << "the recorded angles, not a mode's";
    EXPECT_EQ(cam_info.mat[3][1], 20);
    Mat4 target;
    identityMat4(target);
    setVec3(target[3], 4, 5, 6);
    demo.setCameraTarget(target);
    EXPECT_EQ(std::memcmp(cam_info.base, target, sizeof(Mat4)), 0);
    EXPECT_FALSE(demo.cutSceneCamera()) << "no cut scene runs";

    camCutScene().active = true;
    commMapServices().cutsceneClear();
    EXPECT_FALSE(camCutScene().active);
}

TEST_F(CameraHooks, ALandingShakesTheCameraUnlessTheOptionForbids) {
    const struct {
        int disabled;
        float shake;
    } cases[] = {{0, 0.4f}, {1, 0}};
    for (const auto& c : cases) {
        g_cameraShake = 0;
        g_disableShake = c.disabled;
        entSvcGraphics().cameraShake(0.4f, 0.02f);
        EXPECT_EQ(g_cameraShake, c.shake) << "option " << c.disabled;
    }
    EXPECT_FLOAT_EQ(g_gameVars.cameraShakeFalloff, 0.02f);
}

TEST_F(CameraHooks, PlayerControlSettlesPlacesAndResetsTheCamera) {
    const ViewHooks& view = playerViewHooks();
    view.settle();
    EXPECT_EQ(cam_info.yawSpring, kCamSettleSpring);
    view.setSettleSpeed(1);
    EXPECT_EQ(cam_info.yawSpring, 1);
    cam_info.pyr[1] = 0.5f;
    float yaw = 0;
    ASSERT_TRUE(view.cameraYaw(&yaw));
    EXPECT_EQ(yaw, 0.5f);

    Entity* e = serverEntity(78);
    setVec3(e->mat[3], 7, 8, 9);
    movementHooks().placed(e);
    EXPECT_EQ(cam_info.base[3][0], 7);
    EXPECT_EQ(cam_info.mat[3][2], 9);
    entFromServerId[78] = nullptr;
    entFree(e);

    g_controlState.cameraYawOffset = 0.7f;
    playerView().cameraPitch = 0.3f;
    cmdParse("camreset", 0, 0);
    EXPECT_EQ(g_controlState.cameraYawOffset, 0);
    EXPECT_EQ(playerView().cameraPitch, 0);
    EXPECT_EQ(g_gameVars.camdist, 10);
}

// The console tells the camera it used this frame's wheel; the next input update forgets it.
TEST_F(CameraHooks, TheConsolesWheelDoesNotZoomTheCamera) {
    inpKeyEvent(INP_MOUSEWHEEL, 2, 0, 0, 0);
    EXPECT_EQ(commPlayerCmdServices().mouseWheelDelta(), 2);
    svcGraphics().consoleUsedWheel();
    EXPECT_EQ(commPlayerCmdServices().mouseWheelDelta(), 0);
    svcGraphics().clearConsoleWheel();
    EXPECT_EQ(commPlayerCmdServices().mouseWheelDelta(), 2);
    inpClear();
}

// Zooming out of first person tells the camera, whose next placement does not stick to the
// distance it had been pushed in to.
TEST_F(CameraHooks, TheWheelOutOfFirstPersonMarksOnePlacement) {
    int* firstPerson = cmdFirstPersonFlag();
    ASSERT_NE(firstPerson, nullptr);
    *firstPerson = 1;
    cam_info.leftFirstPerson = 0;
    inpKeyEvent(INP_MOUSEWHEEL, -2, 0, 0, 0);  // out
    cmdParse("camdistadjust 0", 0, 0);
    inpClear();
    EXPECT_EQ(*firstPerson, 0);
    EXPECT_EQ(cam_info.leftFirstPerson, 1);
    EXPECT_GT(g_gameVars.camdist, 0);
}

// Once first person has glided all the way in, the controlled entity is hidden through its
// slot's draw bits; leaving first person shows it again.
TEST_F(CameraHooks, FirstPersonHidesTheControlledEntityThroughItsSlot) {
    Entity* e = entCreate();
    ASSERT_NE(e, nullptr);
    entInitPlayerVars(kEntKindPlayer, e);
    playerSetEnt(e);
    cam_info.distance = 0;
    camFirstPerson(&cam_info);
    EXPECT_TRUE(entTypes[e->slot].slotFlags & kEntSlotHidden);
    camEditor(&cam_info);
    EXPECT_FALSE(entTypes[e->slot].slotFlags & kEntSlotHidden);
    playerSetEnt(nullptr);
    entFree(e);
}

// The game starts with the camera behind the character: the start-up's command tables ("stateinit"
// sets them up again the same way) give it its distance, so the first camera frames stay in third
// person (no switch to first person, the character not hidden) and the eye glides out behind the
// character's head as far as the distance search allows in an empty world: a unit short of it.
TEST_F(CameraHooks, TheGameStartsWithTheCameraBehindTheCharacter) {
    g_gameVars.camdist = 0;  // as a player who zoomed all the way in leaves it
    cmdParse("stateinit", 0, 0);
    EXPECT_EQ(g_gameVars.camdist, 10);

    Entity* e = makePlayerEntity();
    ASSERT_NE(e, nullptr);
    playerSetEnt(e);
    setVec3(e->mat[3], 10, 0, 20);
    int* firstPerson = cmdFirstPersonFlag();
    ASSERT_NE(firstPerson, nullptr);
    *firstPerson = 0;
    cam_info = CameraInfo{};            // the record as the process starts
    svcAnimation().loadGraphicsTrees();  // the loading stage's trees, the camera's splat's among them
    const float savedStep = frameTimeStepUnscaled;
    frameTimeStepUnscaled = 1;
    // The main loop's camera step, two seconds of frames: the anchor at the player, the frame.
    int firstPersonFrames = 0;
    for (int i = 0; i < 60; ++i) {
        svcGraphics().camSetPosition(e->mat[3], false);
        svcGraphics().camUpdate();
        firstPersonFrames += *firstPerson;
    }
    frameTimeStepUnscaled = savedStep;
    EXPECT_EQ(firstPersonFrames, 0) << "no frame went to first person";
    EXPECT_FALSE(entTypes[e->slot].slotFlags & kEntSlotHidden) << "the character is drawn";
    // The eye: behind the point above the character's feet, along the camera's back axis.
    Vec3 head, back;
    copyVec3(head, e->mat[3]);
    head[1] += playerGetCameraHeight();
    subVec3(cam_info.mat[3], head, back);
    EXPECT_NEAR(lengthVec3(back), 9, 0.05f) << "glided out all the way";
    EXPECT_GT(dotVec3(back, cam_info.mat[2]), 0.99f * lengthVec3(back)) << "straight behind, as the camera looks";
    EXPECT_EQ(std::memcmp(gfxFrameCamera().cameraMatrix, cam_info.mat, sizeof(Mat4)), 0) << "the frame draws from it";
    playerSetEnt(nullptr);
    entFree(e);
}

// A cut scene's -1 depth of field takes the sky's current distances.
TEST_F(CameraHooks, ACutSceneDepthOfFieldOfMinusOneIsTheSkys) {
    const DofValues saved = sun_light.dof;
    sun_light.dof.focusDist = 40;
    sun_light.dof.nearDist = 12;
    sun_light.dof.farDist = 90;
    CamCutScene cut{};
    Mat4 mat;
    identityMat4(mat);
    std::memcpy(cut.start, mat, sizeof(Mat4));
    std::memcpy(cut.end, mat, sizeof(Mat4));
    cut.startTime = 100;
    cut.endTime = 101;
    cut.endDof = -1;
    camCutSceneStep(&cut, 200000, mat);
    EXPECT_FLOAT_EQ(camDofOverride().focusDist, 40);
    EXPECT_FLOAT_EQ(camDofOverride().nearDist, 12);
    EXPECT_FLOAT_EQ(camDofOverride().farDist, 90);
    sun_light.dof = saved;
}

}  // namespace
