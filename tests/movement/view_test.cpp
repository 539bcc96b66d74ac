// The body's orientation (facing, the pitch blend, the no-strafe turn) and the camera input
// (turning, mouse look and its pitch settings, the pitch limits, zoom, the hand-back from a
// facing).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "support/quietinput.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "movement/control.h"
#include "movement/moveinput.h"
#include "movement/player.h"
#include "movement/view.h"

namespace {

constexpr float kDeg = kPi / 180.0f;

struct Options {
    float mouseSpeed = 1, speedTurn = 3;
    int invert = 0, camFree = 0, pitchSetting = 0;
};
Options g_options;
int g_settles = 0;
std::vector<float> g_settleSpeeds;
std::vector<int> g_thirdSent;
Vec3 g_shake;
int g_mouseX = 0, g_mouseY = 0;
float g_cameraYaw = 0;

// A focused window whose mouse moves by (g_mouseX, g_mouseY) in every frame.
const InputDevices kDevices = [] {
    InputDevices devices = vtrtest::kQuietInputDevices;
    devices.readMouse = [](PlatMouseEvent* out, int max) {
        if (max < 1 || (g_mouseX == 0 && g_mouseY == 0)) return 0;
        out[0] = {PlatMouseEventKind::Motion, g_mouseX, g_mouseY, 0, false, 0, 1000};
        return 1;
    };
    return devices;
}();

// One frame of camera input: the input layer reads the devices first, as the frame does.
void cameraInput(int ticks) {
    inpUpdate();
    playerCameraInput(ticks);
}

class View : public ::testing::Test {
protected:
    Entity* e = nullptr;

    void SetUp() override {
        entResetForTests();
        cmdControlResetForTests();
        movementResetForTests();
        playerResetForTests();
        g_options = Options{};
        g_settles = 0;
        g_settleSpeeds.clear();
        g_thirdSent.clear();
        g_mouseX = g_mouseY = 0;
        g_canLook = g_camRotate = 0;
        g_alwaysMobile = 0;
        g_gameVars.camdist = 10;
        g_gameVars.ortho = 0;
        OptionServices o;
        o.get = [](int id) {
            switch (id) {
                case kOptionMouseInvert: return g_options.invert;
                case kOptionCamFree: return g_options.camFree;
                case kOptionMousePitchSetting: return g_options.pitchSetting;
                default: return 0;
            }
        };
        o.getf = [](int id) {
            return id == kOptionMouseSpeed ? g_options.mouseSpeed : id == kOptionSpeedTurn ? g_options.speedTurn : 0.0f;
        };
        svcSetOptions(o);
        ConnectionServices c;
        c.sendThird = [](int first) { g_thirdSent.push_back(first); };
        svcSetConnections(c);
        ViewHooks h;
        h.settle = [] { ++g_settles; };
        h.setSettleSpeed = [](float s) { g_settleSpeeds.push_back(s); };
        h.camShake = [](float p, float y, float r) { setVec3(g_shake, p, y, r); };
        h.cameraYaw = [](float* yaw) {
            *yaw = g_cameraYaw;
            return true;
        };
        playerSetViewHooks(h);
        inpSetDevices(&kDevices);
        ASSERT_EQ(inpInit(), 0);
        e = entCreate();
        ASSERT_NE(e, nullptr);
    }
    void TearDown() override {
        inpShutdown();
        inpSetDevices(nullptr);
        svcSetOptions(OptionServices{});
        svcSetConnections(ConnectionServices{});
        movementResetForTests();
        cmdControlResetForTests();
        entSvcResetAll();
        entResetForTests();
        g_canLook = g_camRotate = 0;
        g_gameVars.camdist = 0;
    }

    std::array<float, 3> body() const {
        Vec3 pyr;
        getMat3PYR(e->mat, pyr);
        return {pyr[0], pyr[1], pyr[2]};
    }
    void setBody(float pitch, float yaw) {
        Mat3 m;
        const Vec3 pyr = {pitch, yaw, 0};
        createMat3PYR(m, pyr);
        entSetMat(e, m);
    }
};

// ---- Facing

TEST_F(View, FacingTurnsTheBodyOverFifteenTicksAndThenTheBodyTurnsBackSlowly) {
    g_canLook = 1;  // the view keeps its own yaw: the body returns to it afterwards
    const Vec3 east = {10, 0, 0};
    playerFaceLocation(east);
    EXPECT_EQ(playerView().faceFlags & kFaceTurnsView, 0u);
    EXPECT_EQ(g_settles, 0);
    // A third, then a half of what is left, then the rest.
    const float expected[] = {30, 60, 90};
    for (float yaw : expected) {
        playerUpdateBody(e, 5);
        EXPECT_NEAR(body()[1], yaw * kDeg, 1e-4f);
    }
    EXPECT_FLOAT_EQ(playerView().faceTime, 0);
    EXPECT_FLOAT_EQ(playerView().turnDelay, kTurnDelayTicks);
    EXPECT_FLOAT_EQ(g_controlState.pyr[1], 0);
    // Back to the view: 25 degrees a tick while the delay runs, then 0.4 of what is left.
    for (float yaw : {65.0f, 40.0f, 15.0f}) {
        playerUpdateBody(e, 1);
        EXPECT_NEAR(body()[1], yaw * kDeg, 1e-4f);
    }
    EXPECT_FLOAT_EQ(playerView().turnDelay, kTurnDelayTicks - 3);
    playerUpdateBody(e, 1);
    EXPECT_NEAR(body()[1], 9 * kDeg, 1e-4f);
    EXPECT_FLOAT_EQ(playerView().turnDelay, 0);
}

TEST_F(View, FacingWithoutMouseLookTurnsTheViewAndTheFreeCameraBack) {
    g_options.camFree = 1;
    const Vec3 north = {0, 0, -10};
    playerFaceLocation(north);
    EXPECT_TRUE(playerView().faceFlags & kFaceTurnsView);
    EXPECT_EQ(g_settles, 1);
    playerUpdateBody(e, 15);
    EXPECT_NEAR(std::fabs(body()[1]), kPi, 1e-4f);
    EXPECT_NEAR(std::fabs(g_controlState.pyr[1]), kPi, 1e-4f);
    EXPECT_NEAR(std::fabs(g_controlState.cameraYawOffset), kPi, 1e-4f);
}

TEST_F(View, FlyingFacingFoldsTheElevationByFortyFiveDegrees) {
    movementState().block.flags = kBlockFlying;
    const struct {
        float elevation, pitch;
    } cases[] = {{60, 15}, {30, 0}, {-50, -5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elevation);
        setBody(0, 0);
        const Vec3 at = {0, 10 * std::tan(c.elevation * kDeg), 10};
        playerFaceLocation(at);
        playerUpdateBody(e, 15);
        EXPECT_NEAR(body()[0], c.pitch * kDeg, 1e-4f);
    }
}

TEST_F(View, FacingFollowsALiveTargetEntity) {
    Entity* target = entCreate();
    const Vec3 start = {10, 0, 0};
    entSetPos(target, start);
    playerFaceEntity(target);
    const Vec3 moved = {0, 0, -10};
    entSetPos(target, moved);
    playerUpdateBody(e, 15);
    EXPECT_NEAR(std::fabs(body()[1]), kPi, 1e-4f);
    playerFaceEntity(nullptr);  // the server's "stop facing"
    EXPECT_FLOAT_EQ(playerView().faceTime, 0);
}

// ---- Body pitch and no-strafe

TEST_F(View, TheBodyPitchBlendsInWithTheViewAndOutAgain) {
    g_controlState.settings.nocoll = 1;
    g_controlState.pyr[0] = 0.5f;
    playerUpdateBody(e, 1);
    EXPECT_NEAR(body()[0], 0.05f, 1e-5f);
    playerUpdateBody(e, 1);
    EXPECT_NEAR(body()[0], 0.095f, 1e-5f);
    // Leaving starts from the pitch shown.
    g_controlState.settings.nocoll = 0;
    playerUpdateBody(e, 1);
    EXPECT_NEAR(body()[0], 0.0855f, 1e-5f);
}

TEST_F(View, NoStrafeTurnsAroundBeyondTheAllowedAngle) {
    g_controlState.settings.nostrafe = 1;
    const struct {
        float offset, side, forward;
        float timer;
        bool turnedAround;
    } cases[] = {
        {-89, 1, 0, kTurnAroundTicks, false},      // 179 degrees: beyond 175
        {-60, 1, 0, 0, false},                     // 150: within
        {-95, 1, 0, kTurnAroundTicks, false},      // an offset beyond 90 allows only 130
        {170, 0, -1, kTurnAroundBackTicks, true},  // backwards: 130, and a longer turn-around
        {100, 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        playerViewReset();
        playerView().turnOffset = c.offset * kDeg;
        setVec3(movementState().lastInputVel, c.side, 0, c.forward);
        playerUpdateBody(e, 1);
        EXPECT_FLOAT_EQ(playerView().turnTimer, c.timer);
        EXPECT_EQ(playerView().turnedAround, c.turnedAround);
        // The offset moves at most 10 degrees a tick.
        EXPECT_LE(std::fabs(subAngle(playerView().turnOffset, c.offset * kDeg)), 10 * kDeg + 1e-5f);
    }
    // Still beyond it, the timer runs down but never below 1.
    playerViewReset();
    playerView().turnOffset = -89 * kDeg;
    setVec3(movementState().lastInputVel, 1, 0, 0);
    playerUpdateBody(e, 1);
    for (int i = 0; i < 10; ++i) {
        playerView().turnOffset = -89 * kDeg;
        playerUpdateBody(e, 1);
    }
    EXPECT_FLOAT_EQ(playerView().turnTimer, 1);
    // Without no-strafe there is no offset.
    g_controlState.settings.nostrafe = 0;
    playerUpdateBody(e, 1);
    EXPECT_FLOAT_EQ(playerView().turnOffset, 0);
}

TEST_F(View, TheServerHoldingTheControlsFreezesTheBodysYaw) {
    g_controlState.pyr[1] = 1.0f;
    movementState().block.flags = kBlockControlsIgnored;
    playerUpdateBody(e, 1);
    EXPECT_FLOAT_EQ(body()[1], 0);
    g_alwaysMobile = 1;
    playerUpdateBody(e, 1);
    EXPECT_NEAR(body()[1], 0.4f, 1e-5f);
}

// ---- Camera

TEST_F(View, ZoomInEntersFirstPersonAndZoomOutLeavesItUpToTheLimit) {
    ControlSettings& s = g_controlState.settings;
    g_gameVars.camdist = 2;
    s.zoomin = 1;
    cameraInput(1);
    EXPECT_FLOAT_EQ(g_gameVars.camdist, 0);
    EXPECT_EQ(s.firstPerson, 1);
    cameraInput(1);  // already there: sent once
    EXPECT_EQ(g_thirdSent, std::vector<int>{1});
    s.zoomin = 0;
    s.zoomout = 1;
    cameraInput(1);
    EXPECT_EQ(s.firstPerson, 0);
    EXPECT_FLOAT_EQ(g_gameVars.camdist, 3);
    EXPECT_EQ(g_thirdSent, (std::vector<int>{1, 0}));
    g_gameVars.camdist = 79;
    cameraInput(1);
    cameraInput(1);
    EXPECT_FLOAT_EQ(g_gameVars.camdist, 80);
}

TEST_F(View, ThePitchIsLimitedToSeventyDegreesOnTheGround) {
    const struct {
        bool flying, nocoll, first;
        float limit;
    } cases[] = {{false, false, false, kPitchMaxGround}, {true, false, false, kHalfPi},
                 {false, true, false, kHalfPi},          {false, false, true, kHalfPi}};
    for (const auto& c : cases) {
        movementState().block.flags = c.flying ? kBlockFlying : 0;
        g_controlState.settings.nocoll = c.nocoll;
        g_controlState.settings.firstPerson = c.first;
        g_controlState.pyr[0] = 2.0f;
        cameraInput(1);
        EXPECT_FLOAT_EQ(g_controlState.pyr[0], c.limit);
        g_controlState.pyr[0] = -2.0f;
        cameraInput(1);
        EXPECT_FLOAT_EQ(g_controlState.pyr[0], -kHalfPi);
    }
}

TEST_F(View, MouseLookTurnsByTheLimitedMouseSpeedAndTheInvertOption) {
    g_canLook = 1;
    g_options.mouseSpeed = 10;  // limited to 6
    g_mouseX = 100;
    g_mouseY = 50;
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[1], 1.2f, 1e-5f);
    EXPECT_NEAR(g_controlState.pyr[0], 0.6f, 1e-5f);
    g_options.invert = 1;
    g_mouseX = 0;
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[0], 0.0f, 1e-5f);
    // The fixed setting ignores the mouse's pitch and drifts to the distance's rest pitch.
    g_options.pitchSetting = kPitchSettingFixed;
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[0], -5 * kDeg, 1e-5f);
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[0], playerDefaultCameraPitch(10), 1e-5f);
    // The camera looks from behind: pitch negated, yaw turned round.
    EXPECT_NEAR(g_shake[0], -g_controlState.pyr[0], 1e-5f);
    EXPECT_NEAR(g_shake[1], angleWrapPi(g_controlState.pyr[1] + kPi), 1e-5f);
}

TEST_F(View, TheSpringSettingPullsThePitchBackWhileMovingUnlessTheMouseMovesIt) {
    g_options.pitchSetting = kPitchSettingSpring;
    movementState().inputSpeedScale = 1;
    setVec3(movementState().lastInputVel, 0, 0, 1);
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[0], -3.75f * kDeg, 1e-5f);
    // Half speed: a quarter of the rate.
    setVec3(movementState().lastInputVel, 0, 0, 0.5f);
    g_controlState.pyr[0] = 0;
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[0], -3.75f * kDeg / 4, 1e-5f);
    // The mouse moving the pitch by 0.05 degrees a frame or more stops the spring.
    g_canLook = 1;
    g_mouseY = 1;  // 0.002 radians
    g_controlState.pyr[0] = 0;
    cameraInput(1);
    EXPECT_NEAR(g_controlState.pyr[0], 0.002f, 1e-6f);
}

TEST_F(View, TurningTheViewTakesItBackFromAFacing) {
    const Vec3 east = {10, 0, 0};
    playerFaceLocation(east);
    ASSERT_TRUE(playerView().faceFlags & kFaceTurnsView);
    cameraInput(1);  // nothing edited: the facing keeps the view
    EXPECT_TRUE(playerView().faceFlags & kFaceTurnsView);
    g_controlState.settings.turnright = 1;
    g_cameraYaw = 1.0f;
    cameraInput(1);
    EXPECT_FALSE(playerView().faceFlags & kFaceTurnsView);
    EXPECT_EQ(g_settleSpeeds, std::vector<float>{1.0f});
    EXPECT_NEAR(g_controlState.pyr[1], angleWrapPi(1.0f + kPi), 1e-5f);
}

// While the camera is rotated (or follows) the turn keys turn the free camera around the
// player, as the rest of the editing does, and leave the view alone.
TEST_F(View, TheTurnKeysTurnARotatedCamerasOffset) {
    g_options.speedTurn = 4;
    g_camRotate = 1;
    g_controlState.settings.turnright = 1;
    cameraInput(2);
    EXPECT_NEAR(g_controlState.cameraYawOffset, 8 * kDeg, 1e-5f);
    EXPECT_FLOAT_EQ(g_controlState.pyr[1], 0);
}

// With "CamFree" and no mouse look the camera's offset is cleared as the keys turn: turning it
// would be undone in the same frame and the keys would do nothing, so the view turns instead.
TEST_F(View, TheTurnKeysTurnByTheTurnSpeedAndSwingAFreeCameraBack) {
    g_options.camFree = 1;
    g_options.speedTurn = 4;
    g_controlState.cameraYawOffset = 0.5f;
    g_controlState.settings.turnleft = 1;
    cameraInput(2);
    EXPECT_NEAR(g_controlState.pyr[1], -8 * kDeg, 1e-5f);
    EXPECT_FLOAT_EQ(g_controlState.cameraYawOffset, 0);
}

}  // namespace
