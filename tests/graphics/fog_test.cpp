// Fog: the height blend of the sky fog, the scene override, fog nodes (inside, near, cached,
// pulled in), and the ramp's limited speed.
#include <gtest/gtest.h>

#include <cmath>

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "graphics/camera.h"
#include "graphics/fog.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "world/scene.h"

namespace {

const uint8_t kRed[3] = {255, 0, 0}, kBlue[3] = {0, 0, 255}, kGrey[3] = {100, 100, 100};

// Each test starts from an empty sky and default scene settings, with frameTimeStep pinned to 1.
// The teardown also puts the camera position back to the origin, because the height test moves it.
class Fog : public ::testing::Test {
protected:
    void SetUp() override {
        skyResetForTests();
        sceneSetDefaults(sceneSettings());
        savedStep = frameTimeStep;
        frameTimeStep = 1;
    }
    void TearDown() override {
        skyResetForTests();
        frameTimeStep = savedStep;
        setVec3(cam_info.mat[3], 0, 0, 0);
    }
    // Evaluates the nodes against one fixed sky fog, 100 to 1000 in grey, so every blended number
    // below can be worked out from it and the node alone. The returned value is the ramp speed.
    float nodes(const Vec3 eye, FogValues out[2]) {
        return fogNodes(eye, false, 100, 1000, kGrey, false, true, out);
    }
    float savedStep = 0;
};

TEST_F(Fog, InsideANodeItsFogHoldsAndStandingStillIsNotReevaluated) {
    const Vec3 at = {0, 0, 0};
    fogGlobals().nodes.push_back(fogMakeNode(at, 5, 50, 10, 1, kRed, kBlue, false));
    FogValues out[2] = {};
    const Vec3 eye = {1, 0, 0};
    EXPECT_FLOAT_EQ(nodes(eye, out), 1);
    EXPECT_FLOAT_EQ(out[0].nearDist, 5);
    EXPECT_FLOAT_EQ(out[0].farDist, 50);
    EXPECT_FLOAT_EQ(out[0].color[0], 1);
    EXPECT_FLOAT_EQ(out[1].color[2], 1);
    EXPECT_EQ(fogGlobals().result.inside, 1);
    // The node goes away unseen: a still eye keeps the cached answer.
    fogGlobals().nodes.clear();
    // A fresh zeroed pair, so the 50 below must be written by this call and cannot be left over
    // from the first one. The eye has moved by only 0.05, which still counts as standing still.
    FogValues again[2] = {};
    const Vec3 still = {1.05f, 0, 0};
    nodes(still, again);
    EXPECT_FLOAT_EQ(again[0].farDist, 50);
    // Marking the state dirty forces a new evaluation from the same place. With no node left,
    // nothing is written and set stays 0.
    fogGlobals().dirty = true;
    FogValues gone[2] = {};
    nodes(still, gone);
    EXPECT_EQ(gone[0].set, 0);
}

TEST_F(Fog, OnTheRadiusIsNearAndTheNearWeightBlendsWithTheSky) {
    const Vec3 at = {0, 0, 0};
    fogGlobals().nodes.push_back(fogMakeNode(at, 10, 100, 10, 1, kRed, kRed, false));
    FogValues out[2] = {};
    // A distance equal to the radius is not inside: the node counts as near and goes through the
    // fade.
    const Vec3 edge = {10, 0, 0};
    const float speed = nodes(edge, out);
    EXPECT_EQ(fogGlobals().result.inside, 0);
    EXPECT_EQ(fogGlobals().result.nearCount, 1);
    // t = (1.2 - 1) x 1 x 5 = 1: the node's fog in full.
    EXPECT_NEAR(speed, 1, 1e-5f);
    EXPECT_NEAR(out[0].farDist, 100, 1e-3f);
    // Half way through the shell: t = 0.5.
    fogGlobals().dirty = true;
    // At distance 11 the ratio is 1.1, so t = (1.2 - 1.1) x 1 x 5 = 0.5. Near is then 0.5 x 100 +
    // 0.5 x 10 = 55, and far 0.5 x 1000 + 0.5 x 100 = 550.
    const Vec3 shell = {11, 0, 0};
    nodes(shell, out);
    EXPECT_NEAR(out[0].nearDist, 55, 1e-3f);
    EXPECT_NEAR(out[0].farDist, 550, 1e-3f);
    // The blend is rounded in byte units before the division: 177.5 becomes 178, then 178 / 255.
    // Without the rounding the result would miss the tolerance.
    EXPECT_NEAR(out[0].color[0], std::round(0.5f * 100 + 0.5f * 255) / 255, 1e-5f);
}

TEST_F(Fog, AFadeSpeedOfZeroHasNoShellAndAFarNodeIsPulledIn) {
    const Vec3 at = {0, 0, 0};
    const FogNodeEntry still = fogMakeNode(at, 10, 100, 10, 0, kRed, kRed, false);
    EXPECT_TRUE(std::isfinite(still.fadeScale));
    EXPECT_FLOAT_EQ(still.fadeRadiusSq, still.radiusSq);
    // The node's far distance of 3000 lies 2000 beyond the sky's 1000, so it is cut to 1000 and
    // the near distance is moved in by the same 2000.
    fogGlobals().nodes.push_back(fogMakeNode(at, 400, 3000, 10, 1, kRed, kRed, false));
    FogValues out[2] = {};
    const Vec3 inside = {0, 0, 0};
    fogNodes(inside, false, 100, 1000, kGrey, false, false, out);
    EXPECT_FLOAT_EQ(out[0].farDist, 1000);
    EXPECT_FLOAT_EQ(out[0].nearDist, 100);  // 400 - 2000 is below both nears: the sky's
}

TEST_F(Fog, HeightBlendsToTheHighFogAndEqualEndsDoNotDivideByZero) {
    SkyFile sky{};
    skyReadText(&sky, "sun\nFogHeightRange 100 100\nFogDist 5 20\nEnd\nsuntime\nFogDist 50 500\nFogColor 256 0 0\n"
                      "HighFogColor 0 0 256\nEnd\n");
    SkyState st{};
    // The suntime block holds the low fog and the sun block the high one. The same time is passed
    // twice with weight 0, so height alone decides the result.
    const SkyTime* k = sky.data.times[0];
    for (float y : {50.0f, 150.0f}) {
        setVec3(cam_info.mat[3], 0, y, 0);
        skyComputeFog(&sky, k, k, 0, &st);
        EXPECT_TRUE(std::isfinite(st.fogDist[0]));
        if (y < 100) {
            EXPECT_FLOAT_EQ(st.fogDist[1], 500);
            EXPECT_FLOAT_EQ(st.fogColor[0], 1);
        } else {
            EXPECT_FLOAT_EQ(st.fogDist[1], 20);
            EXPECT_FLOAT_EQ(st.fogColor[2], 1);
        }
    }
    skyClearFile(&sky);
}

TEST_F(Fog, TheSceneOverridesAndTheRampMovesAtItsSpeed) {
    SceneSettings* scene = sceneSettings();
    FogValues v{1, 2, {0, 0, 0}, 0};
    EXPECT_FALSE(fogSceneOverride(&v));
    scene->fogFar = 300;
    g_serverTimeValues.svrFogDist = 0;
    EXPECT_TRUE(fogSceneOverride(&v));
    EXPECT_FLOAT_EQ(v.farDist, 300);
    EXPECT_FLOAT_EQ(v.nearDist, 1);
    // Speed 25 over a step of 2 allows each distance to move 50. The colour is not limited that
    // way: it takes the 0.25 blend between the two ends directly.
    const FogValues a{0, 100, {0, 0, 0}, 1}, b{50, 1000, {1, 1, 1}, 1};
    FogValues r{};
    fogStep(a, b, 0.25f, 25, 2, &r);
    EXPECT_FLOAT_EQ(r.nearDist, 50);   // 50 away, 50 allowed
    EXPECT_FLOAT_EQ(r.farDist, 150);   // 900 away, 50 allowed
    EXPECT_FLOAT_EQ(r.color[1], 0.25f);
}

}  // namespace
