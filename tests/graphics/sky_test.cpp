// Sky files and the time of day: keyframe pairs and weights, the after-load rules, the clock,
// fades, the smoothing of the global light, the depth-of-field override, celestial placement
// and the saved-light stack.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/gfxtree.h"
#include "app/cmdcontrol.h"
#include "core/earray.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/sky.h"
#include "graphics/skyobjects.h"
#include "renderer/rdrfeatures.h"
#include "support/testutil.h"
#include "textparser/structops.h"
#include "renderer/rdrframe.h"
#include "world/scene.h"

namespace {

// The sky, the scene settings and the frame step are globals that outlive a test, so they are put
// back on both sides of each one. A test that changes some other global has to restore it itself.
class Sky : public ::testing::Test {
protected:
    void SetUp() override {
        skyResetForTests();
        sceneSetDefaults(sceneSettings());
        savedStep = frameTimeStep;
        // One tick per update, with 30 ticks to the second. The timescale of 0 below keeps the
        // clock at the hour a test writes.
        frameTimeStep = 1;
        g_serverTimeValues.time = 0;
        g_serverTimeValues.timescale = 0;
        setVec3(cam_info.mat[3], 0, 0, 0);
        gfxTreeInitSkyTree();
    }
    void TearDown() override {
        skyResetForTests();
        sceneSetDefaults(sceneSettings());
        frameTimeStep = savedStep;
    }
    // A loaded sky in the list, read from text.
    SkyFile* add(const std::string& text) {
        // The list holds the raw pointer and no test deletes it. The order of the add calls gives
        // the indexes that skySetServerFade takes.
        auto* sky = new SkyFile{};
        skyReadText(sky, text.c_str());
        skyGlobals().skies.push_back(sky);
        return sky;
    }
    // Builds one keyframe block: key(9) gives "suntime", "Time 9.000000" and "End" on separate
    // lines. End follows the body directly, so a body must finish with its own newline.
    static std::string key(float hour, const std::string& body = "") {
        return "suntime\nTime " + std::to_string(hour) + "\n" + body + "End\n";
    }
    float savedStep = 0;
};

TEST_F(Sky, KeyframePairsAndWeightsFollowTheHour) {
    SkyFile* one = add(key(9));
    SkyFile* night = add(key(22) + key(2));
    SkyFile* same = add(key(5) + key(5));
    // Indexes follow the order in the text, not the hour. For keys 22 and 2 the span over midnight
    // is 4 hours: 23 is 1 hour in, weight 0.25, and 1 is 3 hours in, weight 0.75. Noon lies 10
    // hours into the 20 from 2 to 22, hence from 1, to 0 and weight 0.5.
    struct Case {
        SkyFile* sky;
        float t;
        int from, to;
        float w;
    } cases[] = {
        {one, 3, 0, 0, 1},      {one, 20, 0, 0, 1},      // one keyframe all day
        {night, 23, 0, 1, 0.25f}, {night, 1, 0, 1, 0.75f}, // across midnight
        {night, 12, 1, 0, 0.5f},                          // the pair (2, 22)
        {same, 5, 1, 0, 0},                               // equal hours never fit: the last pair, span 0
    };
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, shows up an output that was never written.
        int from = -1, to = -1;
        float w = -1;
        ASSERT_TRUE(skyKeyPair(c.sky, c.t, &from, &to, &w));
        EXPECT_EQ(from, c.from) << c.t;
        EXPECT_EQ(to, c.to) << c.t;
        EXPECT_NEAR(w, c.w, 1e-5f) << c.t;
    }
}

TEST_F(Sky, AlphasScalesColoursAndDepthOfFieldAfterLoading) {
    // Index 0 is the sun and index 1 the moon, and the one MoonAlpha given belongs to the moon.
    // The second keyframe gives no alpha at all: there the sun still becomes 1 while the moon
    // stays at 0.
    SkyFile* sky = add("sun\nMoonName sun\nMoonName moon\nEnd\n" +
                       key(6, "MoonAlpha 128\nAmbient 256 128 0\nShadowAlpha 64\nDOFFocusDist 50\n") + key(18));
    SkyTime* a = sky->data.times[0];
    SkyTime* b = sky->data.times[1];
    EXPECT_FLOAT_EQ(a->alpha[0], 1);  // the sun's alpha never given: fully visible
    EXPECT_FLOAT_EQ(b->alpha[0], 1);
    EXPECT_NEAR(a->alpha[1], 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(b->alpha[1], 0);
    EXPECT_FLOAT_EQ(a->scale[3], 1);
    // Colours and the shadow alpha are divided by 256, so 128 becomes 0.5 and 64 becomes 0.25,
    // whereas the moon's alpha above is divided by 255.
    EXPECT_FLOAT_EQ(a->ambient[0], 1);
    EXPECT_FLOAT_EQ(a->ambient[1], 0.5f);
    EXPECT_FLOAT_EQ(a->shadowAlpha, 0.25f);
    // Luminance 0 is derived from the converted colours.
    EXPECT_NEAR(a->luminance, 0.2125f + 0.7154f * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(a->dof.focusDist, 50);
    EXPECT_FLOAT_EQ(a->dof.farDist, 2080);  // unset: the outdoor default
    EXPECT_FLOAT_EQ(b->dof.focusDist, 400);
    EXPECT_EQ(sky->moonCount, 2);
}

TEST_F(Sky, ColourSwapsAreScaledOncePerSceneAndApplied) {
    SceneSettings* scene = sceneSettings();
    auto* swap = static_cast<SceneColorSwap*>(calloc(1, sizeof(SceneColorSwap)));
    swap->hue = 120;
    swap->saturation = 0;
    swap->brightness = -50;  // percent
    // The swap has to be in the scene before the skies are added, because colours are converted
    // while a sky is read.
    eaPush(&scene->colorSwaps, swap);
    add(key(1, "Diffuse 256 0 0\n"));
    SkyFile* second = add(key(1, "Diffuse 256 0 0\n"));
    EXPECT_FLOAT_EQ(swap->brightness, -0.5f) << "a second sky file does not scale the percentages again";
    // The second sky is the one to look at: had -0.5 been scaled again to -0.005, its green would
    // come out near 0.995 instead of 0.5.
    const float* d = second->data.times[0]->diffuse;
    EXPECT_NEAR(d[0], 0, 1e-5f);
    EXPECT_NEAR(d[1], 0.5f, 1e-5f);  // red turned green, half as bright
    EXPECT_NEAR(d[2], 0, 1e-5f);
    eaDestroyEx(&scene->colorSwaps, +[](SceneColorSwap* s) { free(s); });
}

TEST_F(Sky, TheClockAdvancesByTheTimescaleAndWraps) {
    EXPECT_NEAR(skyAdvanceTime(12, 30, 3600), 13, 1e-4f);   // 1 s at 3600x is an hour
    // 24.5 wraps down to 0.5, and with the negative timescale below -0.75 wraps up to 23.25. A
    // time that is not a number restarts at 0 rather than spreading into later frames.
    EXPECT_NEAR(skyAdvanceTime(23.5f, 30, 3600), 0.5f, 1e-4f);
    EXPECT_NEAR(skyAdvanceTime(0.25f, 30, -3600), 23.25f, 1e-4f);
    EXPECT_FLOAT_EQ(skyAdvanceTime(NAN, 1, 1), 0);
}

TEST_F(Sky, AdjustersFollowTheBumpMapFeature) {
    // The fixture does not reset the feature flags, so they are saved here and put back after the
    // loop.
    const uint32_t saved = rdrFeaturesEnabled;
    for (bool bump : {true, false}) {
        rdrFeaturesEnabled = bump ? kGfxFeatureBumpmaps : 0;
        skySetAdjusters();
        const SkyAdjusters& a = skyGlobals().adjusters;
        EXPECT_FLOAT_EQ(a.playerAmbient, bump ? 2.75f : 1.3f);
        EXPECT_FLOAT_EQ(a.playerDiffuse, bump ? 0.52f : 0.7f);
        EXPECT_FLOAT_EQ(a.minPlayerAmbient, bump ? 0.12f : 0.14f);
        EXPECT_FLOAT_EQ(a.minPlayerDiffuse, bump ? 0.06f : 0.1f);
        EXPECT_FLOAT_EQ(a.minAmbient, 0.08f);
        EXPECT_FLOAT_EQ(a.maxDiffuse, 1);
    }
    rdrFeaturesEnabled = saved;
}

TEST_F(Sky, LightIsScaledClampedAndComesFromTheDefaultPointWithoutASun) {
    add(key(12, "Ambient 2048 0 256\nDiffuse 512 512 512\n"));
    // Standing at x and z 2000 puts the eye directly below the default light point, which makes
    // the direction vertical.
    setVec3(cam_info.mat[3], 2000, 0, 2000);
    skyUpdate(true);
    // With a scale of 63/255, about 0.247, the diffuse 512 becomes 2 and then 0.494. Blue ambient
    // plus diffuse is 3 x 0.247 = 0.741, still below the clamp.
    const float k = kSkyLightScale;
    EXPECT_FLOAT_EQ(sun_light.ambient[0], 1);      // 8 x 63/255 clamped to 1
    EXPECT_FLOAT_EQ(sun_light.ambient[1], 0.08f);  // raised to the minimum
    EXPECT_NEAR(sun_light.ambient[2], k, 1e-6f);
    EXPECT_NEAR(sun_light.diffuse[0], 2 * k, 1e-6f);
    EXPECT_NEAR(sun_light.ambientPlusDiffuse[2], 3 * k, 1e-6f);
    EXPECT_FLOAT_EQ(sun_light.position[1], 7000);
    EXPECT_NEAR(sun_light.direction[1], 1, 1e-6f);  // straight up from this eye
    EXPECT_NEAR(rdrSceneLight().ambient[0], 1, 1e-6f) << "the renderer takes the light";
}

TEST_F(Sky, TheFadeRateSmoothsAndZeroFreezesAfterTheFirstFrame) {
    // The ambients load as 1 and 4 and scale to about 0.247 and 0.988. Both stay under the clamp
    // at 1, so the blend can be checked exactly.
    SkyFile* sky = add(key(0, "Ambient 256 256 256\n") + key(12, "Ambient 1024 1024 1024\n"));
    for (float rate : {0.0f, 0.5f}) {
        sceneSettings()->skyFadeRate = rate;
        // Makes the next update take its light unsmoothed; otherwise the second rate would start
        // from the light the first one left.
        skyClearFirstFrameFlags();
        g_serverTimeValues.time = 0;
        skyUpdate(false);
        const float first = sun_light.ambient[0];
        g_serverTimeValues.time = 12;
        skyUpdate(false);
        // The sky's own state holds the unsmoothed light for the hour. At rate 0.5 the global
        // light moves halfway to it, from 0.247 to about 0.618; at rate 0 it does not move.
        const float target = sky->state.light.ambient[0];
        if (rate == 0) EXPECT_FLOAT_EQ(sun_light.ambient[0], first);
        else EXPECT_NEAR(sun_light.ambient[0], 0.5f * target + 0.5f * first, 1e-5f);
    }
}

TEST_F(Sky, FadeIndexesFromOutsideAreChecked) {
    add(key(12, "Ambient 256 256 256\n"));
    add(key(12, "Ambient 768 768 768\n"));
    // Weight 0 gives the first sky and 1 the second, so 0.5 between ambients 1 and 3 gives 2. An
    // index outside the list becomes 0, which turns the pair 7 and -1 into sky 0 twice. A weight
    // that is not finite counts as 0, infinity included.
    struct Case {
        int sky1, sky2;
        float weight;
        float ambient;
    } cases[] = {
        {0, 1, 1, 3 * kSkyLightScale},   {0, 1, 0, kSkyLightScale},        {0, 1, 0.5f, 2 * kSkyLightScale},
        {-4, 1, 1, 3 * kSkyLightScale},  {7, -1, 0.5f, kSkyLightScale},   // out of range: sky 0
        {0, 1, NAN, kSkyLightScale},     {0, 1, INFINITY, kSkyLightScale},
    };
    for (const Case& c : cases) {
        // Without this the smoothing could mix in the light of the case before.
        skyClearFirstFrameFlags();
        skySetServerFade(c.sky1, c.sky2, c.weight);
        skyUpdate(false);
        EXPECT_NEAR(sun_light.ambient[0], c.ambient, 1e-5f) << c.sky1 << " " << c.sky2 << " " << c.weight;
    }
}

TEST_F(Sky, DepthOfFieldOverrideModes) {
    add(key(12, "DOFFocusDist 100\nDOFNearDist 10\nDOFFarDist 1000\n"));
    skyUpdate(false);
    // Switch type 0, every value from the sky, duration 0: held indefinitely.
    dofOverrideSet(0, -1, -1, -1, -1, 0);
    // Far more than a second of updates, to show that a duration of 0 does not run out.
    for (int i = 0; i < 100; ++i) skyUpdate(false);
    EXPECT_EQ(skyGlobals().dof.mode, 2);
    EXPECT_FLOAT_EQ(sun_light.dof.focusDist, 100);
    EXPECT_FLOAT_EQ(sun_light.dof.nearValue, 1);
    dofOverrideEnd();
    EXPECT_EQ(skyGlobals().dof.mode, 0);
    // Switch type 1 blends, holds when close, and returns after its duration.
    dofOverrideSet(1, 300, 0.5f, 20, 900, 1);
    EXPECT_EQ(skyGlobals().dof.mode, 1);
    // A duration of 1 second is 30 updates at this step. After 29 the override still holds, and 3
    // more carry it past the end, where it is either on its way back (3) or already off (0).
    for (int i = 0; i < 29; ++i) skyUpdate(false);
    EXPECT_NE(skyGlobals().dof.mode, 0);
    for (int i = 0; i < 3; ++i) skyUpdate(false);
    EXPECT_TRUE(skyGlobals().dof.mode == 3 || skyGlobals().dof.mode == 0);
}

TEST_F(Sky, ADayAngleAndOrbits) {
    EXPECT_NEAR(skyDayAngle(12), 0, 1e-6f);
    EXPECT_NEAR(skyDayAngle(0), kPi, 1e-5f);
    // Both midnights give plus pi, so the angle does not change sign between hour 0 and hour 24.
    EXPECT_NEAR(skyDayAngle(24), kPi, 1e-5f);
    EXPECT_NEAR(skyDayAngle(18), -skyDayAngle(6), 1e-5f);
    const SkyOrbit sun = skyDefaultOrbit(0);
    EXPECT_FLOAT_EQ(sun.tilt, 112.5f);
    EXPECT_FLOAT_EQ(skyDefaultOrbit(13).turn, 120);
    EXPECT_FLOAT_EQ(skyDefaultOrbit(26).phase, 180);
    // Any orbit keeps the object 3000/7500 away from the eye.
    Mat4 m;
    const Vec3 eye = {10, 20, 30};
    skyCelestialMatrix(skyDefaultOrbit(4), 0.7f, eye, 2, m);
    Vec3 d;
    // The matrix holds a world position, so the eye is taken off before measuring; the distance is
    // about 8077.7.
    subVec3(m[3], eye, d);
    EXPECT_NEAR(lengthVec3(d), std::sqrt(3000.f * 3000 + 7500.f * 7500), 0.5f);
    EXPECT_NEAR(lengthVec3(m[0]), 2, 1e-4f);
}

TEST_F(Sky, ASunOfSpeedZeroIsFixedAndFileFaultsAreCapped) {
    // The 0 after the model name is the speed that marks a fixed sun. With the 40 moons that makes
    // 41 names, and 10 clouds follow; both lists exceed their limits and the surplus is dropped.
    std::string moons = "sun\nMoonName sunmodel 0\n";
    for (int i = 0; i < 40; ++i) moons += "MoonName moon" + std::to_string(i) + "\n";
    moons += "End\n";
    for (int i = 0; i < 10; ++i) moons += "cloud\nName c\nEnd\n";
    SkyFile* sky = add(moons + key(12));
    EXPECT_EQ(sky->moonCount, kSkyCelestials);
    EXPECT_EQ(sky->cloudCount, kSkyMaxClouds);
    skyBuildObjects(sky, true);
    EXPECT_EQ(sky->objects.sunFixed, 1);
    EXPECT_NE(sky->objects.sunGlow, nullptr);
    skyFreeObjects(sky);
    // Freeing also clears the pointer, so nothing is left pointing at a deleted node.
    EXPECT_EQ(sky->objects.sunGlow, nullptr);
}

TEST_F(Sky, AnUnreadableSkyFileIsReportedAndLeavesAnEmptySky) {
    vtrtest::TempDir dir;
    SkyFile sky{};
    // The folder is never created inside the temporary one, so opening the file must fail.
    EXPECT_FALSE(skyReadFile(&sky, dir.file("none_such_folder/sky.txt").c_str()));
    EXPECT_FALSE(sky.loaded);
    EXPECT_EQ(sky.timeCount, 0);
}

TEST_F(Sky, SavedLightNestsAndAnUnmatchedRestoreDoesNothing) {
    // The lamp value merely marks which light is current: each pop brings back the value from
    // before its push.
    sun_light.lamp = 1;
    skyLightPush();
    sun_light.lamp = 2;
    skyLightPush();
    sun_light.lamp = 3;
    skyLightPop();
    EXPECT_FLOAT_EQ(sun_light.lamp, 2);
    skyLightPop();
    EXPECT_FLOAT_EQ(sun_light.lamp, 1);
    // One pop more than there were pushes: light and depth must both stay as they are.
    skyLightPop();
    EXPECT_FLOAT_EQ(sun_light.lamp, 1);
    EXPECT_EQ(skyLightDepth(), 0);
}

TEST_F(Sky, ObjectListsSortAndMergeByModelAndPosition) {
    GfxNode a{}, b{}, c{};
    setVec3(a.mat[3], 1, 2, 3);
    setVec3(b.mat[3], 1.005f, 2, 3);  // within 0.01 of a
    setVec3(c.mat[3], 5, 2, 3);
    // All three nodes have a null model, so position alone decides. The far node comes first to
    // show the sorting; the two near ones merge into the first of them and their alphas add up,
    // 0.25 + 0.25 = 0.5.
    std::vector<SkyObjectEntry> list = {{&c, 0.5f, 0}, {&a, 0.25f, 0}, {&b, 0.25f, 0}};
    skySortObjectAlphas(&list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].node, &a);
    EXPECT_FLOAT_EQ(list[0].alpha, 0.5f);
    EXPECT_EQ(list[1].node, &c);
}

}  // namespace

namespace {

// The sky's objects hang side by side in one list: each keeps the alpha it was given, and only
// what hangs below an object takes its alpha with it.
TEST(SkyObjectAlpha, AnObjectsAlphaLeavesItsSiblingsAlone) {
    GfxNode dayDome{}, nightDome{}, sun{}, sunChild{};
    dayDome.next = &nightDome;
    nightDome.next = &sun;
    sun.child = &sunChild;
    skySetObjectAlpha(&dayDome, 200);
    skySetObjectAlpha(&nightDome, 0);
    skySetObjectAlpha(&sun, 90);
    EXPECT_EQ(dayDome.alpha, 200);
    EXPECT_EQ(nightDome.alpha, 0);
    EXPECT_EQ(sun.alpha, 90);
    // Never set directly: the value comes down from its parent.
    EXPECT_EQ(sunChild.alpha, 90);
}

}  // namespace
