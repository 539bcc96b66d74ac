// Views and projection: the view matrix, the field of view the projection gets, the frustum
// planes and outside codes, and the conversions between screen and world.
#include "framefixture.h"

#include "renderer/rdrframe.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "system/mathutil.h"
#include "system/rand.h"

#include <cmath>

namespace {

using gfxtest::Frame;
using gfxtest::log;

constexpr float kPi = 3.14159265f;

// The vertical field of view of the last projection queued, in degrees.
float projectedFovY() {
    const float* m = rdrProjectionMatrix();
    return 2.0f * std::atan(1.0f / m[5]) * 180.0f / kPi;
}

class Views : public Frame {};

TEST_F(Views, TheViewMatrixTakesTheCameraToTheOriginWithXFlipped) {
    Mat4 camera;
    identityMat4(camera);
    yawMat3(camera, 0.7f);
    pitchMat3(camera, -0.3f);
    const Vec3 position = {10, 5, -3};
    copyVec3(camera[3], position);
    Mat4 view, inverse;
    gfxCameraToViewMat(view, camera, inverse);
    Vec3 out;
    mulVecMat4(view, position, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], 0.0f, 1e-4) << i;
    // A point one unit along the camera's x axis lands on view x = -1: the flip.
    Vec3 side;
    for (int i = 0; i < 3; ++i) side[i] = position[i] + camera[0][i];
    mulVecMat4(view, side, out);
    EXPECT_NEAR(out[0], -1.0f, 1e-4);
    EXPECT_NEAR(out[1], 0.0f, 1e-4);
    // And the inverse brings it back.
    Vec3 back;
    mulVecMat4(inverse, out, back);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], side[i], 1e-4);
}

TEST_F(Views, TheFieldOfViewNarrowsOnWideScreensInTheGameView) {
    struct Case {
        int width, height;
        float fov, fov3rd;
        bool gameView, editor;
        float expected;
    } cases[] = {
        {1920, 1080, 60, 55, true, false, 45},  // 60 x (4/3) / (16/9)
        {1920, 1080, 60, 55, true, true, 60},   // the editor keeps it
        {1920, 1080, 60, 55, false, false, 60}, // not the game view
        {1024, 768, 60, 55, true, false, 60},   // 4:3 is not wide
        {1024, 768, 0, 0, true, false, 55},     // 0 -> "fov_3rd" -> 55
        {1024, 768, 0, 70, true, false, 70},
    };
    for (const Case& c : cases) {
        windowSetForcedSize(c.width, c.height);
        log().gameView = c.gameView;
        log().editor = c.editor;
        g_gameVars.fov3rd = c.fov3rd;
        gfxFrameCamera().fov = c.fov;
        gfxSetupMainView(0, 0, 0);
        gfxSetViewport3D(gfxMainViewport(), -1);
        EXPECT_NEAR(projectedFovY(), c.expected, 0.01f) << c.width << "x" << c.height << " fov " << c.fov;
        EXPECT_NEAR(gfxCullValues().fovY, c.expected, 0.01f);
    }
}

TEST_F(Views, TheMainViewSetsItsPassesFromTheGameModeAndSettings) {
    gfxFrameCamera().fov = 60;
    gfxSetupMainView(0, 0, 0);
    const Viewport* vp = gfxMainViewport();
    EXPECT_EQ(vp->kind, kViewportKindMain);
    EXPECT_TRUE(vp->drawSky && vp->drawWorld && vp->drawOpaque && vp->drawAlpha && vp->drawWater && vp->playerView);
    EXPECT_STREQ(vp->name, "main");
    gfxSetupMainView(0, 1, 0);
    EXPECT_EQ(vp->kind, kViewportKindSpecialMain);
    EXPECT_FALSE(vp->drawSky || vp->drawWater || vp->playerView);
    gfxSetupMainView(0, 0, 1);
    EXPECT_FALSE(vp->drawWorld || vp->drawAmbient) << "with clear flags every pass is off";
    g_frame.gameState = kGameModeLoading;
    gfxSetupMainView(0, 0, 0);
    EXPECT_FALSE(vp->drawWorld);
    gfxSetupMainView(1, 0, 0);
    EXPECT_TRUE(vp->drawWorld && vp->drawSky) << "a load-only frame draws the world whatever the mode";
}

TEST_F(Views, TheShakeNarrowsTheFieldOfViewOnlyAfterAMainView) {
    gfxFrameCamera().fov = 60;
    g_cameraShake = 1.0f;
    gfxSetupMainView(0, 0, 0);
    EXPECT_FLOAT_EQ(gfxFrameCamera().frameFov, 60.0f) << "no main view was drawn before";
    gfx_state.flags |= kGfxMainView;
    crtSrand(10);
    const float expected = 60.0f - float(crtRand() % 31) * 0.2f;
    crtSrand(10);
    gfxSetupMainView(0, 0, 0);
    EXPECT_FLOAT_EQ(gfxFrameCamera().frameFov, expected);
    g_cameraShake = 0;
}

TEST_F(Views, AFovOverrideAndAnOrthographicViewport) {
    Viewport vp;
    viewportInit(&vp, "thumb", 200, 100);
    vp.fov = 0;  // orthographic
    vp.left = -10;
    vp.right = 10;
    vp.bottom = -5;
    vp.top = 5;
    vp.nearPlane = 1;
    vp.farPlane = 100;
    gfxSetViewport3D(&vp, -1);
    ASSERT_TRUE(gfxCullValues().ortho);
    const Vec3 inside = {0, 0, -50}, right = {11, 0, -50}, behind = {0, 0, 5}, below = {0, -6, -50};
    EXPECT_EQ(gfxPointOutsideCode(inside), 0);
    EXPECT_EQ(gfxPointOutsideCode(right), 8);
    EXPECT_EQ(gfxPointOutsideCode(behind), 16);
    EXPECT_EQ(gfxPointOutsideCode(below), 2);
    // A perspective set-up clears the flag.
    rdrSetPerspective(60, 80, 1, 100, false);
    EXPECT_FALSE(gfxCullValues().ortho);
}

TEST_F(Views, TheViewportRectangleAndItsScissor) {
    Viewport vp;
    viewportInit(&vp, "cascade", 512, 512);
    vp.fov = 45;
    vp.subX = 256;
    vp.subWidth = 256;
    vp.subHeight = 256;
    gfxSetViewport3D(&vp, -1);
    ASSERT_FALSE(log().commands.empty());
    RtViewportCmd rect{};
    for (const gfxtest::Command& c : log().commands)
        if (c.id == RDRCMD_SET_VIEWPORT) std::memcpy(&rect, c.payload.data(), sizeof rect);
    EXPECT_EQ(rect.x, 256);
    EXPECT_EQ(rect.width, 256);
    EXPECT_EQ(rect.height, 256);
    EXPECT_EQ(rect.scissor, 1);
}

TEST_F(Views, FrustumPlanesAndOutsideCodes) {
    rdrSetPerspective(90, 90, 1, 100, false);
    gfxSetupFrustumPlanes();
    const Vec4* planes = gfxMainFrustumPlanes();
    // Inside every plane: normal . p >= distance.
    const Vec3 centre = {0, 0, -10};
    for (int i = 0; i < 6; ++i)
        EXPECT_GE(planes[i][0] * centre[0] + planes[i][1] * centre[1] + planes[i][2] * centre[2], planes[i][3] - 1e-4) << i;
    struct Case {
        Vec3 p;
        int code;
    } cases[] = {
        {{0, 0, -10}, 0},  {{0, 0, -0.5f}, 16}, {{0, 0, -100}, 32}, {{-20, 0, -10}, 4},
        {{20, 0, -10}, 8}, {{0, -20, -10}, 2},  {{0, 20, -10}, 1},  {{20, 20, -10}, 9},
    };
    for (const Case& c : cases) EXPECT_EQ(gfxPointOutsideCode(c.p), c.code) << c.p[0] << "," << c.p[1] << "," << c.p[2];
}

TEST_F(Views, ASweptSphereIsOutsideOnlyWhenBothEndsAreBehindOnePlane) {
    Vec4 planes[6];
    gfxFrustumPlanesFromFov(planes, kPi / 2, 1.0f, 1, 100);
    struct Case {
        Vec3 start, direction;
        float radius;
        bool outside;
    } cases[] = {
        {{0, 0, -10}, {0, 0, -10}, 1, false},
        {{0, 0, 10}, {0, 0, 5}, 1, true},      // behind the near plane all the way
        {{0, 0, 10}, {0, 0, -30}, 1, false},   // it crosses into view
        {{50, 0, -10}, {10, 0, 0}, 1, true},   // right of the right plane
        {{0, 0, -200}, {0, 0, -10}, 1, true},  // beyond far
        {{0, 0, 1.5f}, {0, 0, 0}, 3, false},   // the radius reaches back in
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gfxSegmentOutsidePlanes(planes, c.start, c.direction, c.radius), c.outside) << c.start[2];
        EXPECT_EQ(gfxSegmentOutsidePlanesFast(planes, c.start, c.direction, c.radius), c.outside) << c.start[2];
    }
}

TEST_F(Views, ScreenAndWorld) {
    windowSetForcedSize(800, 600);
    gfxFrameCamera().fov = 60;
    Mat4 camera;
    identityMat4(camera);
    yawMat3(camera, 1.1f);
    const Vec3 position = {3, 4, 5};
    copyVec3(camera[3], position);
    gfxSetViewMat(camera);
    gfxSetupMainView(0, 0, 0);
    gfxSetViewport3D(gfxMainViewport(), -1);
    // The centre pixel's ray starts one unit in front of the camera, along its view direction.
    Vec3 start, end;
    gfxScreenToWorldRay(400, 300, 1000, start, end);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(start[i], position[i] - camera[2][i], 1e-4) << i;
        EXPECT_NEAR(end[i], position[i] - camera[2][i] * 1000, 1e-2) << i;
    }
    // A point on the view axis lands on the window centre.
    const Vec3 onAxis = {0, 0, -7};
    Vec2 screen;
    gfxWorldToScreen(screen, onAxis);
    EXPECT_FLOAT_EQ(screen[0], 400);
    EXPECT_FLOAT_EQ(screen[1], 300);
    // A ray through another pixel projects back onto that pixel. The ray takes the mouse's rows
    // from the top; the projection counts them from the bottom, as the 2-D layer does.
    gfxScreenToWorldRay(600, 200, 50, start, end);
    Vec3 view;
    mulVecMat4(gfxFrameCamera().viewMatrix, end, view);
    gfxWorldToScreen(screen, view);
    EXPECT_NEAR(screen[0], 600, 0.5f);
    EXPECT_NEAR(600 - screen[1], 200, 0.5f);
}

TEST_F(Views, TheFourThirdsScreenMapping) {
    windowSetForcedSize(1280, 720);
    gfxUpperHooks().calcScreenScaleOffset = [](float* sx, float* sy, float* ox, float* oy) {
        *sx = *sy = 720.0f / 768;
        *ox = (1280 - 1024 * 720.0f / 768) / 2;
        *oy = 0;
    };
    gfxSetupMainView(0, 0, 0);
    gfxSetup2DScreen();
    const Viewport* vp = gfxMainViewport();
    EXPECT_EQ(vp->subX, 160);
    EXPECT_EQ(vp->subWidth, 960);
    EXPECT_EQ(vp->subHeight, 720);
    EXPECT_FLOAT_EQ(vp->aspect, 4.0f / 3);
    EXPECT_FALSE(vp->useFrameFov);
}

}  // namespace
