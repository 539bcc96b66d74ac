#include "graphics/frustum.h"
#include "graphics/gfxview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A point by value (a Vec3 temporary decays to a dangling pointer).
struct P {
    Vec3 v;
    operator const float*() const { return v; }
};

// A 90-degree square view, near 1, far 100: the side planes are x = +-d and y = +-d.
class Frustum : public ::testing::Test {
protected:
    void SetUp() override {
        gfxViewReset();
        rdrSetPerspective(90.0f, 90.0f, 1.0f, 100.0f, false);
    }
    void TearDown() override { gfxViewReset(); }
    // The same volume as six user planes (n . p - d >= 0 inside).
    static void useUserPlanes() {
        GfxCullValues& c = gfxCullValues();
        const float k = 1.0f / std::sqrt(2.0f);
        const Vec4 planes[6] = {{0, 0, -1, 1},  {0, 0, 1, -100}, {k, 0, -k, 0},
                                {-k, 0, -k, 0}, {0, -k, -k, 0},  {0, k, -k, 0}};
        std::memcpy(c.orthoPlanes, planes, sizeof planes);
        c.ortho = true;
    }
};

TEST_F(Frustum, SphereClipCodes) {
    struct Case {
        Vec3 centre;
        float radius;
        int code;
    };
    const Case cases[] = {
        {{0, 0, -50}, 1, kClipVisible},                  // wholly inside: exactly 0x40
        {{0, 0, 0}, 1, 0},                               // touches the near plane from behind
        {{0, 0, -1.5f}, 1, kClipVisible | kClipNear},
        {{0, 0, -101}, 1, 0},                            // beyond far (the frustum has no far bit)
        {{-50, 0, -50}, 1, kClipVisible | kClipLeft},
        {{50, 0, -50}, 1, kClipVisible | kClipRight},
        {{0, -50, -50}, 1, kClipVisible | kClipBottom},
        {{0, 50, -50}, 1, kClipVisible | kClipTop},
        {{-60, 0, -50}, 1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(frustumSphereClip(c.centre, c.radius), c.code) << c.centre[0] << "," << c.centre[2];
    // The user planes give the far bit and the same answers elsewhere.
    useUserPlanes();
    EXPECT_EQ(frustumSphereClip(cases[0].centre, 1), kClipVisible);
    EXPECT_EQ(frustumSphereClip(cases[1].centre, 1), 0);
    EXPECT_EQ(frustumSphereClip(P{{0, 0, -99.5f}}, 1), kClipVisible | kClipFar);
    EXPECT_EQ(frustumSphereClip(cases[4].centre, 1), kClipVisible | kClipLeft);
    EXPECT_EQ(frustumSphereClip(cases[7].centre, 1), kClipVisible | kClipTop);
}

TEST_F(Frustum, PointCodes) {
    for (bool planes : {false, true}) {
        if (planes) useUserPlanes();
        EXPECT_EQ(frustumPointClip(P{{0, 0, -50}}), 0);
        EXPECT_EQ(frustumPointClip(P{{0, 0, -1}}), kClipNear);  // on the near plane is outside
        EXPECT_EQ(frustumPointClip(P{{-60, 70, -50}}), kClipLeft | kClipTop);
        EXPECT_EQ(frustumPointClip(P{{50, 0, -50}}), 0) << planes;  // on a side plane is inside
    }
    EXPECT_EQ(frustumPointClip(P{{0, 0, -100}}), kClipFar);
}

TEST_F(Frustum, BoxCullNeedsEveryCornerOutsideOneStraddledPlane) {
    Mat4 m;
    identityMat4(m);
    m[3][2] = -50;  // boxes placed 50 in front of the camera
    const int leftCode = kClipVisible | kClipLeft;
    struct Case {
        Vec3 lo, hi;
        int visible;
    };
    const Case cases[] = {
        {{-70, -1, -1}, {-60, 1, 1}, 0},    // all eight corners left of the plane
        {{-70, -1, -1}, {-40, 1, 1}, 1},    // one side reaches inside
        {{-70, -1, -1}, {-49.5f, 1, 1}, 1}, // the near corners cross (the plane slants with depth)
    };
    for (const Case& c : cases) EXPECT_EQ(frustumBoxCull(m, c.lo, c.hi, leftCode), c.visible);
    // Corners outside different planes never cull: the mask ANDs to nothing.
    EXPECT_EQ(frustumBoxCull(m, P{{-70, -1, -1}}, P{{70, 1, 1}}, kClipVisible | kClipLeft | kClipRight), 1);
    // Only the straddled planes count: the same box is kept under a right-only code.
    EXPECT_EQ(frustumBoxCull(m, cases[0].lo, cases[0].hi, kClipVisible | kClipRight), 1);
}

TEST_F(Frustum, NearCount) {
    for (bool planes : {false, true}) {
        if (planes) useUserPlanes();
        Vec3 corners[8];
        Mat4 m;
        identityMat4(m);
        frustumBoxCorners(m, P{{-1, -1, -0.9f}}, P{{1, 1, 0.5f}}, corners);
        EXPECT_EQ(frustumBoxNearCount(corners), 2) << planes;  // wholly in front of the near plane
        frustumBoxCorners(m, P{{-1, -1, -3}}, P{{1, 1, 0}}, corners);
        EXPECT_EQ(frustumBoxNearCount(corners), 1);
        frustumBoxCorners(m, P{{-1, -1, -9}}, P{{1, 1, -3}}, corners);
        EXPECT_EQ(frustumBoxNearCount(corners), 0);
    }
}

TEST_F(Frustum, PointInViewUsesTheFrameCamera) {
    Mat4 camera;
    identityMat4(camera);
    gfxSetViewMat(camera);
    EXPECT_TRUE(gfxPointInView(P{{0, 0, -10}}));
    EXPECT_FALSE(gfxPointInView(P{{0, 0, 10}}));
}

}  // namespace

namespace {

// The frame camera at the origin looking down -z, on the 90-degree square view.
void frameCameraAtOrigin() {
    Mat4 camera;
    identityMat4(camera);
    gfxSetViewMat(camera);
}

TEST_F(Frustum, FrustumBoxHoldsTheCameraAndTheVolumeBetweenTwoDistances) {
    frameCameraAtOrigin();
    Vec3 lo, hi;
    gfxFrustumBox(lo, hi, 1, 10);
    const float wantLo[3] = {-10, -10, -10}, wantHi[3] = {10, 10, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], wantLo[k], 1e-4f) << k;
        EXPECT_NEAR(hi[k], wantHi[k], 1e-4f) << k;
    }
}

TEST_F(Frustum, BoxCornerInView) {
    frameCameraAtOrigin();
    struct Case {
        const char* what;
        Vec3 lo, hi;
        bool seen;
    };
    const Case cases[] = {
        {"ahead", {-1, -1, -6}, {1, 1, -4}, true},
        {"behind", {-1, -1, 4}, {1, 1, 6}, false},
        {"one corner in", {5, 5, -10}, {50, 50, -8}, true},
        // Round the whole view: every corner outside although the box holds the view.
        {"round the view", {-500, -500, -50}, {500, 500, 50}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(gfxBoxCornerInView(c.lo, c.hi), c.seen) << c.what;
}

TEST_F(Frustum, BoxScreenAreaIsItsLargestFaceClampedToTheWindow) {
    gfxSetCaptureSize(200, 200);
    Mat4 identity;
    identityMat4(identity);
    // The near face at depth 2 spans x and y from -1 to 1: half the 200-pixel screen each way.
    EXPECT_NEAR(gfxBoxScreenArea(identity, P{{-1, -1, -3}}, P{{1, 1, -2}}), 100.0f * 100.0f, 1.0f);
    // A box far wider than the view covers the whole window and no more.
    EXPECT_NEAR(gfxBoxScreenArea(identity, P{{-50, -50, -3}}, P{{50, 50, -2}}), 200.0f * 200.0f, 1.0f);
    // Seen edge-on, a flat box has faces of no area.
    EXPECT_NEAR(gfxBoxScreenArea(identity, P{{0, -1, -3}}, P{{0, 1, -2}}), 0.0f, 1.0f);
    gfxSetCaptureSize(0, 0);
}

}  // namespace
