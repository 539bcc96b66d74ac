// Cascaded shadow maps from the main thread's update to the render thread's copy: cascades made
// through a fake viewport layer, splits, the light direction, the atlas matrices, texel
// snapping, and the scene overrides and defaults of the render thread.
#include "../renderthread/rtfixture.h"
#include "renderer/shadowmap.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rttweak.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Stands in for the viewport layer. width plays the shared depth target's size, failAt makes one
// cascade come back without a texture, and the counters and log record what the shadow code asked
// for. SetUp puts it back to these defaults before each test.
struct FakeViewports {
    int width = 0;            // the shared target's width
    int failAt = -1;          // index whose depth texture comes back 0
    int creations = 0, releases = 0, adds = 0;
    std::vector<std::string> log;
};
FakeViewports g_fake;

const ShadowMapViewportServices kFakeServices = {
    [](ShadowMap* map, int index, int w, int) {
        ++g_fake.creations;
        // Cascade 0 sets the size of the target all cascades share: two tiles of w side by side,
        // so w = 1024 gives 2048.
        if (index == 0) g_fake.width = 2 * w;
        map->depthTexture[0] = index == g_fake.failAt ? 0 : 77;
        return true;
    },
    [](ShadowMap*, bool owner) {
        ++g_fake.releases;
        if (owner) g_fake.width = 0;
    },
    [](ShadowMap*, const float*, const float*, const float*) { ++g_fake.adds; },
    [](const ShadowMap*) { return g_fake.width; },
    [](const char* text) { g_fake.log.emplace_back(text); },
};

class ShadowMaps : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rdrCreateQueue(1 << 16);
        rdrSetThreaded(false);
        rtShadowReset();
        g_fake = FakeViewports{};
        shadowMapSetViewportServices(&kFakeServices);
        shadowMapReset();
        shadowMapSettings() = ShadowMapSettings{};
        rtShadowMapInitMenuCmd(nullptr);
        ShadowMapSettings& s = shadowMapSettings();
        s.shadowMode = 2;
        s.numCascades = 4;
        s.mapSize = 1024;
        s.shaderSelect = s.shaderSelectApplied = 1;
    }
    void TearDown() override {
        shadowMapSetViewportServices(nullptr);
        shadowMapReset();
        rtShadowReset();
        RecordingGl::TearDown();
    }
    // A camera at (0, 10, 0) looking along -Z, 90 by 60 degrees, 1..5000.
    static ShadowMapFrameInputs frame() {
        ShadowMapFrameInputs in{};
        const float sun[3] = {0.3f, 0.9f, 0.3f};
        // 0.09 + 0.81 + 0.09 = 0.99, so dividing by its root gives a unit vector. The sun then
        // stands about 25 degrees from the zenith, inside the clamp of 50.
        const float len = std::sqrt(0.99f);
        for (int k = 0; k < 3; ++k) in.sunDirection[k] = sun[k] / len;
        const float camera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 0};
        std::memcpy(in.camera, camera, sizeof camera);
        in.nearPlane = 1;
        in.farPlane = 5000;
        in.fovX = 90;
        in.fovY = 60;
        return in;
    }
};

TEST_F(ShadowMaps, NoCascadesSendAnEmptySet) {
    shadowMapSettings().numCascades = 0;
    // With zero cascades the update still sends its set, so the render thread's copy becomes empty
    // instead of keeping an older one. mapsActive stays 1: the mode is on, there is just nothing
    // to draw into.
    shadowMapUpdate(frame(), true);
    EXPECT_EQ(shadowMapSet().count, 0);
    EXPECT_EQ(rtShadowMaps().count, 0);
    EXPECT_NE(rtNoShadowTexture(), 0u);
    // With no cascade the main view samples the far-depth texture.
    EXPECT_EQ(rtShadowMapDepthTexture(), rtNoShadowTexture());
    EXPECT_EQ(rtShadowMapTexMatrix(0), nullptr);
    EXPECT_EQ(shadowMapSettings().mapsActive, 1);

    // Shadow maps off, the editor or a base: the cascades go and the set is empty.
    shadowMapSettings().numCascades = 3;
    shadowMapUpdate(frame(), true);
    ASSERT_EQ(rtShadowMaps().count, 3);
    ShadowMapFrameInputs editing = frame();
    editing.editorActive = true;
    shadowMapUpdate(editing, true);
    EXPECT_EQ(rtShadowMaps().count, 0);
    EXPECT_EQ(shadowMapSettings().mapsActive, 0);
    EXPECT_EQ(g_fake.releases, 3);
}

TEST_F(ShadowMaps, CascadesAreRemadeWhenTheMapSizeChanges) {
    shadowMapUpdate(frame(), true);
    ASSERT_EQ(shadowMapSet().count, 4);
    EXPECT_EQ(g_fake.width, 2048);
    EXPECT_STREQ(shadowMapSet().maps[2].name, "shadowmap_2_csm");
    EXPECT_FLOAT_EQ(shadowMapSet().maps[3].debugColour[1], 0.5f);
    shadowMapSettings().mapSize = 256;  // never below 512
    shadowMapUpdate(frame(), true);
    // 256 is raised to 512, so the four cascades are made anew, 4 + 4 = 8 creations, and the atlas
    // is 2 x 512 = 1024 wide. Asking for 512 afterwards matches that width, and the count stays at
    // 8.
    EXPECT_EQ(g_fake.creations, 8);
    EXPECT_EQ(g_fake.width, 1024);
    // Still 1024 wide against a map size of 256: every update re-makes them.
    shadowMapSettings().mapSize = 512;
    shadowMapUpdate(frame(), true);
    EXPECT_EQ(g_fake.creations, 8);
}

TEST_F(ShadowMaps, ACascadeWithoutADepthTextureEndsCreation) {
    // Creation stops at the first failure: cascades 0 and 1 stay usable, 2 is given up and 3 is
    // not tried. The set sent to the render thread has the same two.
    g_fake.failAt = 2;
    shadowMapUpdate(frame(), true);
    EXPECT_EQ(shadowMapSet().count, 2);
    EXPECT_EQ(rtShadowMaps().count, 2);
    ASSERT_EQ(g_fake.log.size(), 2u);
    EXPECT_EQ(g_fake.log[0], "The pbuffer failed to return a depth texture\n");
    EXPECT_EQ(g_fake.log[1], "Failed to create shadowmap 2\n");
}

TEST_F(ShadowMaps, FrozenCascadesSendNothing) {
    shadowMapUpdate(frame(), true);
    const float far = rtShadowMaps().maps[0].splitFar;
    shadowMapSettings().freeze = 1;
    // The distance limit is changed while frozen, so a set sent by mistake would show up as a
    // different splitFar on the render side.
    shadowMapSettings().maxShadowVisZ = 100;
    shadowMapUpdate(frame(), true);
    EXPECT_FLOAT_EQ(rtShadowMaps().maps[0].splitFar, far);
    ShadowMap& m = shadowMapSet().maps[0];
    uint32_t state = 0;
    // A frozen map refuses to be rendered. Once thawed, the pre and post calls work as a pair, the
    // first setting kRenderStateShadowMap in the caller's state and the second taking it out.
    EXPECT_FALSE(shadowMapPreRender(&m, &state));
    shadowMapSettings().freeze = 0;
    EXPECT_TRUE(shadowMapPreRender(&m, &state));
    EXPECT_EQ(state, kRenderStateShadowMap);
    EXPECT_TRUE(shadowMapPostRender(&m, &state));
    EXPECT_EQ(state, 0u);
}

TEST_F(ShadowMaps, SplitsFollowTheirMode) {
    struct Case {
        int mode, n;
        float lambda;
        int count;
        std::vector<float> expected;
    };
    const float nearZ = -1, farZ = -1000;
    // Despite its name this is a depth, about -31.6: the geometric mean of 1 and 1000, negated.
    const float log2 = -std::sqrt(1000.0f);  // halfway in log space
    // Lambda blends even spacing at 0 with logarithmic spacing at 1: over 1 to 1000 in two parts
    // the middle is 500.5 or 31.6. Mode 1 makes n cascades; mode 0 makes 4 although n is 2; mode 2
    // uses fixed distances and ignores both n and lambda. N cascades have N + 1 boundaries, near
    // and far included.
    const Case cases[] = {
        {0, 2, 1.0f, 4, {-1, -std::pow(1000.0f, 0.25f), log2, -std::pow(1000.0f, 0.75f), -1000}},
        {1, 2, 0.0f, 2, {-1, -500.5f, -1000}},
        {1, 2, 1.0f, 2, {-1, log2, -1000}},
        {2, 3, 0.5f, 4, {-1, -55, -135, -400, -1000}},
        {2, 1, 0.9f, 4, {-1, -55, -135, -400, -1000}},
    };
    for (const Case& c : cases) {
        shadowMapSettings().splitMode = c.mode;
        float s[5] = {};
        ASSERT_EQ(shadowMapSplits(s, c.n, c.lambda, nearZ, farZ), c.count) << c.mode;
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(s[i], c.expected[i], 0.01f) << "mode " << c.mode << " split " << i;
    }
}

TEST_F(ShadowMaps, TheSunIsClampedTowardTheZenithKeepingItsAzimuth) {
    ShadowMapFrameInputs in = frame();
    const float az = 0.6f;
    struct Case {
        float zenith, expected;
    };
    for (const Case c : {Case{70, 50}, Case{30, 30}, Case{50, 50}}) {
        const float z = c.zenith * 3.14159265f / 180;
        in.sunDirection[0] = std::sin(z) * std::cos(az);
        in.sunDirection[1] = std::cos(z);
        in.sunDirection[2] = std::sin(z) * std::sin(az);
        float d[3];
        shadowMapLightDir(in, d);
        // The light direction runs from the sun down to the ground, opposite to sunDirection, so
        // both checks negate it before taking the angles back out.
        EXPECT_NEAR(std::acos(-d[1]) * 180 / 3.14159265f, c.expected, 0.01f) << c.zenith;
        EXPECT_NEAR(std::atan2(-d[2], -d[0]), az, 0.001f) << c.zenith;
    }
    // The fixed modes.
    shadowMapSettings().lightDirMode = 6;
    float d[3];
    shadowMapLightDir(in, d);
    EXPECT_NEAR(d[0], -0.5f, 1e-5f);
    EXPECT_NEAR(d[1], -std::sqrt(3.0f) / 2, 1e-5f);
    shadowMapSettings().lightDirMode = 1;
    shadowMapLightDir(in, d);
    EXPECT_FLOAT_EQ(d[1], -0.98f);
}

// Each cascade's texture matrix lands its light box on its own quarter of the atlas.
TEST_F(ShadowMaps, EveryBoundFitMapsItsBoxOntoItsQuarter) {
    shadowMapUpdate(frame(), true);  // the first update installs the defaults
    for (int bound : {0, 1, 2, 3}) {
        shadowMapSettings().viewBound = bound;
        shadowMapUpdate(frame(), true);
        ASSERT_EQ(rtShadowMaps().count, 4) << bound;
        for (int i = 0; i < 4; ++i) {
            const ShadowMap& m = rtShadowMaps().maps[i];
            // The light-space origin (the box centre for the centred fits) and the box's far side.
            const float* t = m.shadowTexMatrix;
            const float* inv = m.lightViewInverse;
            // Elements 9 to 11 of the inverse light view are the world position of the light-space
            // origin. Passing it through the texture matrix, stored by columns, gives the atlas
            // coordinates u and v.
            const float p[3] = {inv[9], inv[10], inv[11]};
            const float u = t[0] * p[0] + t[4] * p[1] + t[8] * p[2] + t[12];
            const float v = t[1] * p[0] + t[5] * p[1] + t[9] * p[2] + t[13];
            // Bit 0 of the index picks the column and bit 1 the row of the atlas: cascade 2 starts
            // at (0, 0.5), cascade 3 at (0.5, 0.5).
            const float lo = 0.5f * float(i & 1), lov = 0.5f * float(i >> 1);
            EXPECT_GE(u, lo - 1e-4f) << bound << " " << i;
            EXPECT_LE(u, lo + 0.5f + 1e-4f) << bound << " " << i;
            EXPECT_GE(v, lov - 1e-4f) << bound << " " << i;
            EXPECT_LE(v, lov + 0.5f + 1e-4f) << bound << " " << i;
            // Fit 1 is not centred on the origin, so there the point need only lie inside the
            // quarter; with the other fits it must be the quarter's middle, 0.25 from its edge.
            if (bound != 1) {
                EXPECT_NEAR(u, lo + 0.25f, 1e-3f) << bound << " " << i;
                EXPECT_NEAR(v, lov + 0.25f, 1e-3f) << bound << " " << i;
            }
            EXPECT_LT(m.splitFar, m.splitNear);
            if (i > 0) {
                // View depths are negative, so a positive blend moves the start of a cascade
                // toward the camera and lets it overlap the end of the one before.
                EXPECT_FLOAT_EQ(m.splitNear, rtShadowMaps().maps[i - 1].splitFar + shadowMapSettings().splitBlend[i]);
            }
        }
        // Shadows end at the default maxShadowVisZ of 2000, not at the camera's far plane of 5000.
        EXPECT_NEAR(rtShadowMaps().maps[3].splitFar, -2000, 0.01f);
    }
}

TEST_F(ShadowMaps, StaticDeflickerSnapsOnlyUnderAStillSun) {
    ShadowMap m{};
    m.index = 0;
    shadowMapSettings().mapSize = 1024;
    const float camera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const float down[3] = {0, -1, 0};
    const float tilted[3] = {0.1f, -0.99f, 0};
    float out[3];
    shadowMapSettings().deflickerMode = 2;
    const float first[3] = {0, 0, 0};
    // This call leaves a light direction in the map for the next one to differ from. An extent of
    // 1024 over a 1024 map makes a texel 1 unit.
    shadowMapSnapCenter(down, out, &m, first, 1024, camera);
    // A moving sun: the centre is used as it is.
    const float c1[3] = {0.37f, 0, 0.61f};
    shadowMapSnapCenter(tilted, out, &m, c1, 1024, camera);
    EXPECT_FLOAT_EQ(out[0], 0.37f);
    EXPECT_FLOAT_EQ(out[2], 0.61f);
    // A still sun: the move since the last snapped centre is floored to whole texels (1 unit).
    const float c2[3] = {2.8f, 0, 1.3f};
    shadowMapSnapCenter(tilted, out, &m, c2, 1024, camera);
    float light[12], local[3];
    const float origin[3] = {0, 0, 0};
    shadowLightMatrix(tilted, origin, camera, light);
    const float move[3] = {out[0] - c1[0], out[1] - c1[1], out[2] - c1[2]};
    // Each local[k] is the length of the move along light axis k. Axes 0 and 1 span the shadow map
    // and must come out whole; the depth axis has no texels and is not checked.
    for (int k = 0; k < 3; ++k) local[k] = move[0] * light[3 * k] + move[1] * light[3 * k + 1] + move[2] * light[3 * k + 2];
    EXPECT_NEAR(local[0], std::round(local[0]), 1e-4f);
    EXPECT_NEAR(local[1], std::round(local[1]), 1e-4f);
    // The same centre again reuses the snapped one.
    float again[3];
    shadowMapSnapCenter(tilted, again, &m, c2, 1024, camera);
    EXPECT_EQ(std::memcmp(again, out, sizeof out), 0);
    // Mode "none" never snaps.
    shadowMapSettings().deflickerMode = 1;
    const float c3[3] = {5.5f, 0, 5.5f};
    shadowMapSnapCenter(tilted, out, &m, c3, 1024, camera);
    EXPECT_FLOAT_EQ(out[0], 5.5f);
}

// The first 208 bytes of a scene record with every override at -1, "not given".
std::vector<uint8_t> sceneRecord() {
    std::vector<uint8_t> scene(kShadowSceneBytes, 0);
    // The override at byte 168 is a whole number and the ones after it are floats, each 4 bytes.
    // An integer -1 and a float -1 have different bits, so the two kinds are written apart.
    const int32_t off = -1;
    std::memcpy(scene.data() + 168, &off, 4);
    const float none = -1;
    for (int i = 1; i < kShadowOverrideCount; ++i) std::memcpy(scene.data() + 168 + 4 * i, &none, 4);
    return scene;
}

TEST_F(ShadowMaps, ASceneGivingOnlyTheDistanceResetsTheOtherOverrides) {
    ShadowMapTweaks& t = shadowMapTweaks();
    t.ambientClamp = 0.3f;  // changed in the tweak menu since the defaults
    shadowMapSettings().splitLambda = 0.2f;
    std::vector<uint8_t> scene = sceneRecord();
    const float distance = 750;
    // Byte 196 is slot (196 - 168) / 4 = 7. The other slots stay at -1, which puts their settings
    // back to the defaults instead of leaving the values changed above.
    std::memcpy(scene.data() + 196, &distance, 4);
    rtShadowMapApplySceneOverridesCmd(scene.data());
    EXPECT_FLOAT_EQ(shadowMapSettings().maxShadowVisZ, 750);
    EXPECT_FLOAT_EQ(t.ambientClamp, 0.85f);
    EXPECT_FLOAT_EQ(shadowMapSettings().splitLambda, 0.9f);
    EXPECT_EQ(shadowSceneMapsOff(), 0);

    // A next scene without it: back to the default; "ShadowMaps_Off" is a whole number.
    scene = sceneRecord();
    const int32_t off = 1;
    std::memcpy(scene.data() + 168, &off, 4);
    const float sunAngle = 30;
    std::memcpy(scene.data() + 204, &sunAngle, 4);
    rtShadowMapApplySceneOverridesCmd(scene.data());
    EXPECT_FLOAT_EQ(shadowMapSettings().maxShadowVisZ, 2000);
    EXPECT_FLOAT_EQ(shadowMapSettings().sunAngleClamp, 30);
    EXPECT_EQ(shadowSceneMapsOff(), 1);
}

TEST_F(ShadowMaps, ResetToDefaultsKeepsTheTestToggle) {
    ShadowMapSettings& s = shadowMapSettings();
    s.flags = kShadowFlagTestToggle | 0x200;
    s.maxShadowVisZ = 10;
    shadowMapTweaks().slopeBias = 0;
    rtShadowMapInitMenuCmd(nullptr);
    EXPECT_EQ(s.flags, kShadowDefaultFlags | kShadowFlagTestToggle | 0x200);
    EXPECT_FLOAT_EQ(s.maxShadowVisZ, 2000);
    EXPECT_FLOAT_EQ(shadowMapTweaks().slopeBias, 8);
    // Running it again adds no menu item twice.
    auto count = [] {
        for (const TweakItem& item : tweakRoot()->items)
            if (item.type == kTweakSubmenu && std::string(item.name) == "ShadowMap")
                return static_cast<const TweakMenu*>(item.value)->items.size();
        return std::size_t(0);
    };
    const std::size_t items = count();
    EXPECT_GT(items, 30u);
    rtShadowMapInitMenuCmd(nullptr);
    EXPECT_EQ(count(), items);
}

TEST_F(ShadowMaps, TheShadingConstantsOfTheMainView) {
    shadowMapSettings().numCascades = 2;
    shadowMapUpdate(frame(), true);
    const float camera[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    ShadowShadingConstants c = rtShadowMapConstants(camera, 0, false);
    const float far0 = -rtShadowMaps().maps[0].splitFar, far1 = -rtShadowMaps().maps[1].splitFar;
    EXPECT_FLOAT_EQ(c.splits[0], far0);
    EXPECT_FLOAT_EQ(c.splits[1], far1);
    EXPECT_EQ(c.splits[2], 0.0f);
    EXPECT_FLOAT_EQ(c.params2[0], far1);
    // The fade runs over the last cascade, so its factor is one over that cascade's length.
    // params2[3] is the size of one texel in the atlas, 2 x 1024 wide.
    EXPECT_FLOAT_EQ(c.params2[1], 1 / (far1 - far0));
    EXPECT_FLOAT_EQ(c.params2[3], 1.0f / 2048);
    EXPECT_FLOAT_EQ(c.params[0], 0.85f);
    // Full night moves each clamp toward no shadow by the night reduction.
    c = rtShadowMapConstants(camera, 255, false);
    // A clamp c moves to c + (1 - c) x 0.5 at full night: 0.15 becomes 0.575 and 0.35 becomes
    // 0.675. Passing true as the last argument leaves 0.15 as it is.
    EXPECT_FLOAT_EQ(c.params[1], 0.15f + 0.85f * 0.5f);
    EXPECT_FLOAT_EQ(c.ambientOnly, 0.35f + 0.65f * 0.5f);
    EXPECT_FLOAT_EQ(rtShadowMapConstants(camera, 255, true).params[1], 0.15f);
    // No fade over the last cascade.
    shadowMapTweaks().fadeOverLastCascade = 0;
    EXPECT_FLOAT_EQ(rtShadowMapConstants(camera, 0, false).params2[1], 100000.0f);
}

}  // namespace
