// The detached camera: its 14 commands and their key state, its key profile on the stack, the
// flight with and without mouse speed, the roll reset, and the program's rows through the
// tables the lower subsystems call.
#include "graphics/detachedcam.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "app/cmdcontrol.h"
#include "app/cmddebug.h"
#include "app/keybind.h"
#include "app/services.h"
#include "entity/entservices.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/periphinstall.h"
#include "protocol/playercmds.h"
#include "system/mathutil.h"

namespace {

// Flies the detached camera by command lines and reads back its key state, its key profile and its
// matrix. The usual order is detachedCamInitCommands with the fixture's camera, then commands
// through run, then detachedCamUpdate where movement matters. The last test switches the camera
// through the service tables instead. Options, time step and speed scale are global, so the
// fixture fixes them for a test and restores them afterwards.
float g_mouseSpeed = 1;

class DetachedCam : public ::testing::Test {
protected:
    void SetUp() override {
        options_ = svcOptions();
        OptionServices o = options_;
        // The getter reads g_mouseSpeed at the time of the call, so a test can change the speed
        // without installing options again. Other float options read as 0.
        o.getf = [](int id) { return id == kOptionMouseSpeed ? g_mouseSpeed : 0.0f; };
        svcSetOptions(o);
        g_mouseSpeed = 1;
        std::memset(&cam, 0, sizeof cam);
        Vec3 pyr = {0, 0, 0};
        // After the memset the rotation part is all zeroes and has no direction to fly along;
        // building it from zero angles gives a usable one.
        createMat3PYR(cam.mat, pyr);
        speed_ = g_controlState.settings.speedScale;
        g_controlState.settings.speedScale = 1;
        step_ = frameTimeStep;
        // With step, speed scale and mouse speed all 1, a single update turns by exactly the 2
        // degrees the flight test expects.
        frameTimeStep = 1;
    }
    void TearDown() override {
        // The module keeps the address of cam, as the roll reset shows by changing it without
        // being passed it, so it is reset before the fixture goes away.
        detachedCamResetForTests();
        svcSetOptions(options_);
        frameTimeStep = step_;
        g_controlState.settings.speedScale = speed_;
    }
    bool run(const char* line) { return detachedCamHandleCommand(line, 0, 0) != 0; }
    CameraInfo cam{};
    OptionServices options_{};
    float step_ = 0, speed_ = 0;
};

TEST_F(DetachedCam, EachCommandSetsItsAxis) {
    detachedCamInitCommands(true, &cam);
    const struct {
        const char* line;
        bool move;
        int axis, value;
    } cases[] = {
        {"detachedCam_move_forward 1", true, 2, -1}, {"detachedCam_move_back 1", true, 2, 1},
        {"detachedCam_move_left 1", true, 0, 1},     {"detachedCam_move_right 1", true, 0, -1},
        {"detachedCam_move_ascend 1", true, 1, 1},   {"detachedCam_move_descend 1", true, 1, -1},
        {"detachedCam_turn_up 1", false, 0, -1},     {"detachedCam_turn_down 1", false, 0, 1},
        {"detachedCam_turn_left 1", false, 1, -1},   {"detachedCam_turn_right 1", false, 1, 1},
        {"detachedCam_turn_clockwise 1", false, 2, -1}, {"detachedCam_turn_counterclockwise 1", false, 2, 1},
        {"detachedCam_move_forward 0", true, 2, 0},
    };
    // Key state carries over from row to row. Back leaves move[2] at 1, and the last row's
    // "forward 0" sets it to 0: releasing either key of a pair clears their shared axis.
    for (const auto& c : cases) {
        EXPECT_TRUE(run(c.line)) << c.line;
        const int got = c.move ? detachedCamKeys().move[c.axis] : detachedCamKeys().turn[c.axis];
        EXPECT_EQ(got, c.value) << c.line;
    }
    // w and s held together: the last event wins.
    run("detachedCam_move_forward 1");
    run("detachedCam_move_back 1");
    EXPECT_EQ(detachedCamKeys().move[2], 1);
    EXPECT_FALSE(run("jump 1")) << "other lines go to the profiles below";
}

TEST_F(DetachedCam, TheProfileSitsOnTopWhileOn) {
    detachedCamInitCommands(true, &cam);
    ASSERT_NE(keybindTopProfile(), nullptr);
    EXPECT_STREQ(keybindTopProfile()->name, kDetachedCamProfileName);
    EXPECT_EQ(keybindTopProfile()->flags & 2, 2);
    EXPECT_TRUE(detachedCamActive());
    EXPECT_TRUE(run("detachedCam_exit"));
    EXPECT_FALSE(detachedCamActive());
    // The stack may be empty once the profile is gone, so the name is read only if a profile
    // remains.
    EXPECT_NE(keybindTopProfile() ? keybindTopProfile()->name : nullptr, kDetachedCamProfileName);
}

TEST_F(DetachedCam, FlightWithAndWithoutMouseSpeed) {
    detachedCamInitCommands(true, &cam);
    run("detachedCam_move_forward 1");
    run("detachedCam_turn_right 1");
    // Both keys stay held through the two passes. The first turns yaw by 2 degrees, the second
    // leaves it there, yet the camera moves forward in both: mouse speed scales turning and does
    // not stop flight.
    for (float speed : {1.0f, 0.0f}) {
        g_mouseSpeed = speed;
        const float z = cam.mat[3][2], yaw = cam.pyr[1];
        detachedCamUpdate(&cam);
        EXPECT_LT(cam.mat[3][2], z) << speed;  // along -row 2
        if (speed == 0) EXPECT_FLOAT_EQ(cam.pyr[1], yaw);
        else EXPECT_NEAR(cam.pyr[1], yaw + 2 * float(M_PI) / 180, 1e-6);
    }
}

TEST_F(DetachedCam, ResetRollKeepsPitchAndYaw) {
    detachedCamInitCommands(true, &cam);
    Vec3 pyr = {0.3f, -0.5f, 0.7f};
    // Angles and matrix are stored separately, so both are set to the same pose. The reset must
    // then clear roll in both: nearly zero when recovered from the matrix, exactly zero in
    // cam.pyr.
    std::memcpy(cam.pyr, pyr, sizeof pyr);
    createMat3PYR(cam.mat, pyr);
    EXPECT_TRUE(run("detachedCam_reset_roll"));
    Vec3 got;
    getMat3PYR(cam.mat, got);
    EXPECT_NEAR(got[0], 0.3f, 1e-4);
    EXPECT_NEAR(got[1], -0.5f, 1e-4);
    EXPECT_NEAR(got[2], 0, 1e-4);
    EXPECT_EQ(cam.pyr[2], 0);
}

// The program's rows: the lower tables reach the camera.
TEST_F(DetachedCam, TheInstalledRowsReachTheFrame) {
    gfxPeripheryInstall();
    // No detachedCamInitCommands call here: the row in the player-command table has to switch the
    // camera on by itself, and three other tables must then report it.
    commPlayerCmdServices().detachCamera(1);
    EXPECT_TRUE(camHooks().detachedActive());
    EXPECT_TRUE(svcGraphics().detachedCamera());
    Vec3 pos;
    EXPECT_TRUE(entSvcGraphics().detachedCameraPos(pos));
    commPlayerCmdServices().detachCamera(0);
    EXPECT_FALSE(camHooks().detachedActive());
    // The position call also tells whether the camera is detached, so its result has to be checked
    // before pos is used.
    EXPECT_FALSE(entSvcGraphics().detachedCameraPos(pos));
}

}  // namespace
