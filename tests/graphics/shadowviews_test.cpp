// The cascade views of the shadow maps made, placed and released by the renderer's update through
// the frame's own services, and the main loop's lighting step that feeds it.
#include "framefixture.h"
#include "graphics/debugtext.h"
#include "graphics/gfxsettings.h"
#include "graphics/loadscreen.h"
#include "graphics/shadowviews.h"
#include "graphics/sky.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrtarget.h"
#include "renderer/shadowmap.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtshadow.h"
#include "renderer/rtreeview.h"

#include <algorithm>
#include <vector>

#include <cmath>
#include <cstring>

namespace {

using gfxtest::Frame;
using gfxtest::log;

class ShadowViews : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        viewportListReset();
        gfxShadowViewsReset();
        shadowMapReset();
        shadowMapSettings() = ShadowMapSettings{};
        rtShadowMapInitMenuCmd(nullptr);
        savedFeatures_ = rdrFeaturesAllowed;
        savedCaps_ = rdr_caps.rdrCapsFlags;
        savedLive_ = gfxLiveSettings();
        savedSun_ = sun_light;
        rdrFeaturesAllowed |= kGfxFeatureShadowmap;
        rdr_caps.rdrCapsFlags = kRdrCapsFbo;
        gfxShadowViewsInstall();
        g_gameVars.shadowMode = 2;
        g_gameVars.numShadowCascades = 4;
        gfxLiveSettings().shadowMapSize = 512;
        gfxLiveSettings().shadowMapShader = 1;
        const float sun[3] = {0.3f, 0.9f, 0.3f};
        const float len = std::sqrt(0.99f);
        for (int k = 0; k < 3; ++k) sun_light.direction[k] = sun[k] / len;
        Mat4 camera = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 10, 0}};
        std::memcpy(gfxFrameCamera().cameraMatrix, camera, sizeof(Mat4));
    }
    void TearDown() override {
        shadowMapSetViewportServices(nullptr);
        gfxShadowViewsReset();
        shadowMapReset();
        viewportListReset();
        rdrFeaturesAllowed = savedFeatures_;
        rdr_caps.rdrCapsFlags = savedCaps_;
        gfxLiveSettings() = savedLive_;
        sun_light = savedSun_;
        Frame::TearDown();
    }
    // Cascade 0's target as the render thread leaves it after making it 1024 x 1024, depth only.
    static void targetAlreadyMade(uint32_t depthName) {
        Viewport probe{};
        viewportInitToDefault(&probe);
        probe.width = probe.height = 1024;
        probe.targetColorTexture = false;
        probe.targetDepthTexture = true;
        PBuffer& t = gfxShadowView(0)->ownTarget;
        t.width = t.height = 1024;
        t.requestedSamples = 1;
        t.flags = viewportTargetFlags(&probe);
        t.depthTextures[0] = depthName;
    }
    static ShadowMapSet lastSet() {
        ShadowMapSet set{};
        for (const gfxtest::Command& c : log().commands) {
            if (c.id == RDRCMD_SHADOW_SET_STATE && c.payload.size() >= sizeof set)
                std::memcpy(&set, c.payload.data(), sizeof set);
        }
        return set;
    }

private:
    uint32_t savedFeatures_ = 0, savedCaps_ = 0;
    GfxLiveSettings savedLive_{};
    SkyLight savedSun_{};
};

TEST_F(ShadowViews, TheUpdateMakesFourCascadesOnQuartersOfOneDepthTarget) {
    targetAlreadyMade(9);
    svcTextures().updateLighting();
    EXPECT_EQ(count(RDRCMD_SHADOW_DEFAULTS), 1);
    EXPECT_EQ(count(RDRCMD_PBUFFER_INIT), 0) << "the target made with these parameters is kept";
    ASSERT_EQ(shadowMapSet().count, 4);
    ASSERT_EQ(viewportCount(), 4);
    const PBuffer* shared = gfxShadowView(0)->target;
    ASSERT_NE(shared, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Viewport* v = viewportAt(i);
        const ShadowMap& map = shadowMapSet().maps[i];
        EXPECT_EQ(v, gfxShadowView(i)) << "listed in cascade order";
        EXPECT_EQ(v->kind, 2 + i);
        EXPECT_EQ(v->target, shared);
        EXPECT_EQ(v->width, 1024);
        EXPECT_EQ(v->subX, 512 * (i & 1));
        EXPECT_EQ(v->subY, 512 * (i >> 1));
        EXPECT_EQ(v->subWidth, 512);
        EXPECT_EQ(v->fov, 0.0f);
        EXPECT_FALSE(v->drawAlpha || v->drawWater);
        EXPECT_STREQ(v->name, map.name);
        EXPECT_EQ(map.depthTexture[0], 9);
        EXPECT_EQ(map.inViewportList, 1);
        // The view looks from the light: its camera is the cascade's light camera.
        EXPECT_EQ(std::memcmp(v->cameraMatrix, map.lightViewInverse, sizeof(Mat4)), 0);
        EXPECT_FLOAT_EQ(v->nearPlane, -2500.0f);
        EXPECT_FLOAT_EQ(v->farPlane, 2500.0f);
        EXPECT_EQ(v->left, std::trunc(v->left));
    }
    const ShadowMapSet sent = lastSet();
    EXPECT_EQ(sent.count, 4);
    EXPECT_EQ(sent.maps[3].depthTexture[0], 9);
    EXPECT_TRUE(rdrViewFacts().shadowMapsActive) << "the main view's lighting block may ask for shadows";

    // The next frame keeps the views where they are.
    svcTextures().updateLighting();
    EXPECT_EQ(viewportCount(), 4);
    EXPECT_EQ(count(RDRCMD_SHADOW_DEFAULTS), 1);

    // Maps off: every view leaves the list and only cascade 0 deletes the shared target.
    g_gameVars.shadowMode = 1;
    svcTextures().updateLighting();
    EXPECT_EQ(viewportCount(), 0);
    EXPECT_EQ(shadowMapSet().count, 0);
    EXPECT_EQ(count(RDRCMD_PBUFFER_DELETE), 1);
    EXPECT_EQ(lastSet().count, 0);
    EXPECT_FALSE(rdrViewFacts().shadowMapsActive);
}

TEST_F(ShadowViews, ACascadeDrawsBetweenItsDepthBiasCommandsWithTheShadowBitSet) {
    targetAlreadyMade(9);
    svcTextures().updateLighting();
    Viewport* v = gfxShadowView(1);
    static uint32_t seen;
    seen = 0;
    v->render = [](Viewport*) { seen = gfxShadowRenderState(); };
    log().commands.clear();
    EXPECT_TRUE(viewportRender(v));
    EXPECT_EQ(seen & 1u, 1u);
    EXPECT_EQ(gfxShadowRenderState() & 1u, 0u);
    ASSERT_EQ(count(RDRCMD_SHADOW_BEGIN_CASCADE), 1);
    ASSERT_EQ(count(RDRCMD_SHADOW_END_CASCADE), 1);
    for (const gfxtest::Command& c : log().commands) {
        if (c.id == RDRCMD_SHADOW_BEGIN_CASCADE || c.id == RDRCMD_SHADOW_END_CASCADE) {
            EXPECT_EQ(c.payload[0], 1);
        }
    }
    // Frozen maps skip the view.
    shadowMapSettings().freeze = 1;
    EXPECT_FALSE(viewportRender(v));
}

TEST_F(ShadowViews, ATargetWithoutADepthTextureMakesNoCascade) {
    // Nothing answers the render thread's creation here: the target has no depth texture.
    svcTextures().updateLighting();
    EXPECT_EQ(count(RDRCMD_PBUFFER_INIT), 1);
    EXPECT_EQ(shadowMapSet().count, 0);
    EXPECT_EQ(viewportCount(), 0);
    EXPECT_EQ(lastSet().count, 0);
    EXPECT_FALSE(rdrViewFacts().shadowMapsActive) << "no cascade was made";
}

TEST_F(ShadowViews, TheSettingsReachTheShadowMapsAndAShaderChangeIsNotReloadedTwice) {
    targetAlreadyMade(9);
    svcTextures().updateLighting();
    const ShadowMapSettings& s = shadowMapSettings();
    EXPECT_EQ(s.shadowMode, 2);
    EXPECT_EQ(s.numCascades, 4);
    EXPECT_EQ(s.mapSize, 512);
    EXPECT_EQ(s.shaderSelect, 1);
    // The settings' own change rebuilt the shaders; the update does not reload them.
    gfxLiveSettings().shadowMapShader = 3;
    svcTextures().updateLighting();
    EXPECT_EQ(s.shaderSelect, 3);
    EXPECT_EQ(count(RDRCMD_RELOAD_SHADER_FILE), 0);
    // A change from the tweak menu is reloaded once, behind the loading screen, and kept.
    shadowMapSettings().shaderSelect = 4;
    const int drawn = loadScreenDrawCount();
    svcTextures().updateLighting();
    svcTextures().updateLighting();
    EXPECT_EQ(count(RDRCMD_RELOAD_SHADER_FILE), 1);
    EXPECT_EQ(s.shaderSelect, 4);
    EXPECT_GT(loadScreenDrawCount(), drawn);
    EXPECT_FALSE(loadScreenLoginShown());
    EXPECT_EQ(g_frame.gameState, kGameModePlay) << "the game state from before the loading screen";
    // A smaller map from the settings re-creates the cascades at the new size.
    gfxLiveSettings().shadowMapSize = 1024;
    svcTextures().updateLighting();
    EXPECT_EQ(gfxShadowView(0)->width, 2048);
    EXPECT_EQ(gfxShadowView(3)->subX, 1024);
}

// The fast depth pass of a cascade: its view made current, the casters collected, and the depth
// drawn into its quarter between the bias commands; with fast generation off it is an ordinary view.
TEST_F(ShadowViews, TheFastPassDrawsTheCastersIntoTheCascadesQuarter) {
    targetAlreadyMade(9);
    svcTextures().updateLighting();
    log().commands.clear();
    log().events.clear();
    gfx_state.walkOutdoors = true;
    ASSERT_TRUE(viewportRender(gfxShadowView(2)));
    std::vector<int> order = ids();
    auto pos = [&](int id) { return int(std::find(order.begin(), order.end(), id) - order.begin()); };
    const int n = int(order.size());
    ASSERT_LT(pos(RDRCMD_SHADOW_DRAW_CASTERS), n);
    EXPECT_LT(pos(RDRCMD_SHADOW_BEGIN_CASCADE), pos(RDRCMD_CLEAR));
    EXPECT_LT(pos(RDRCMD_CLEAR), pos(RDRCMD_SHADOW_DRAW_CASTERS));
    EXPECT_LT(pos(RDRCMD_SHADOW_DRAW_CASTERS), pos(RDRCMD_WINDOW_MAKE_CURRENT));
    EXPECT_LT(pos(RDRCMD_WINDOW_MAKE_CURRENT), pos(RDRCMD_SHADOW_END_CASCADE));
    EXPECT_TRUE(has("step entClientProcessVisibility")) << "skinned casters are drawn outdoors";
    EXPECT_FALSE(rdrPbufferCurrent()) << "the interface measures the window again, not the atlas";
    EXPECT_EQ(gfx_state.current, nullptr) << "the frame's view state is given back";
    EXPECT_FALSE(has("step pass 0"));
    // The quarter (0, 1) of the 1024 x 1024 target, scissored.
    bool quarter = false;
    for (const gfxtest::Command& c : log().commands) {
        if (c.id != RDRCMD_SET_VIEWPORT || c.payload.size() < 5 * sizeof(int32_t)) continue;
        int32_t r[5];
        std::memcpy(r, c.payload.data(), sizeof r);
        quarter = quarter || (r[0] == 0 && r[1] == 512 && r[2] == 512 && r[3] == 512 && r[4] != 0);
    }
    EXPECT_TRUE(quarter);

    // Indoors the entities cast only when the settings ask for it.
    log().events.clear();
    gfx_state.walkOutdoors = false;
    viewportRender(gfxShadowView(2));
    EXPECT_FALSE(has("step entClientProcessVisibility"));
    shadowMapSettings().flags |= kShadowFlagSkinnedInInterior;
    viewportRender(gfxShadowView(2));
    EXPECT_TRUE(has("step entClientProcessVisibility"));

    // Without fast generation the cascade is drawn as a view of its own.
    shadowMapSettings().flags &= ~kShadowFlagFastMapGen;
    log().commands.clear();
    log().events.clear();
    viewportRender(gfxShadowView(2));
    EXPECT_TRUE(has("step pass 0"));
    EXPECT_EQ(count(RDRCMD_SHADOW_DRAW_CASTERS), 0);
}

// Caster culling of the pass just drawn (cascade 0, 0.73 to about 55 along the view, the light
// straight down, ground at 0): too small a caster never casts; one above the view casts only when
// its shadow, extruded down the light, crosses the view (the capsule test).
TEST_F(ShadowViews, CastersAreCulledAlongTheLight) {
    targetAlreadyMade(9);
    sun_light.direction[0] = sun_light.direction[2] = 0;
    sun_light.direction[1] = 1;
    rdrTreeView().lowestPoint = 0;
    svcTextures().updateLighting();
    ShadowMap* map = &shadowMapSet().maps[0];
    ASSERT_TRUE(shadowMapDrawScene(map));
    EXPECT_FLOAT_EQ(shadowMapSmallestCaster(), 2 * map->minCasterSize);
    struct Case {
        const char* what;
        float world[3];
        float radius;
        bool capsule, visible;
    } cases[] = {
        {"in the slice", {0, 10, -30}, 1, true, true},
        {"past the slice", {0, 10, -200}, 1, true, false},
        {"above the view, shadow crossing it", {0, 200, -30}, 1, true, true},
        {"above the view, sphere test", {0, 200, -30}, 1, false, false},
        {"smaller than a texel", {0, 10, -30}, 0.5f * shadowMapSmallestCaster(), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.capsule) shadowMapSettings().flags |= kShadowFlagCapsuleCull;
        else shadowMapSettings().flags &= ~kShadowFlagCapsuleCull;
        // The caster's centre in the cascade's view space, as its walk offers it.
        const float* v = map->lightView;
        float centre[3];
        for (int k = 0; k < 3; ++k)
            centre[k] = c.world[0] * v[k] + c.world[1] * v[3 + k] + c.world[2] * v[6 + k] + v[9 + k];
        EXPECT_EQ(shadowCasterVisible(centre, c.radius), c.visible);
    }
}

// The 2-D stage's debug views: "Show Maps" and "Show Overview" queue command 63 inside a 2-D
// projection; "Show Splits" alone prints the split line and queues nothing.
TEST_F(ShadowViews, TheOverlayQueuesTheTwoDimensionalViews) {
    targetAlreadyMade(9);
    struct Case {
        int flags;
        bool views, text;
    } cases[] = {{0x1, true, false}, {0x20, true, false}, {0x10, false, true}, {0x2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        g_gameVars.shadowMapDebug = c.flags;
        svcTextures().updateLighting();
        log().commands.clear();
        const int lines = debugTextCount();
        gfxRunStep(gfxFrameSteps().shadowMapDebug);
        const std::vector<int> order = ids();
        if (c.views) {
            EXPECT_EQ(order, (std::vector<int>{RDRCMD_BEGIN_2D, RDRCMD_SHADOW_DEBUG_2D, RDRCMD_END_2D}));
        } else {
            EXPECT_TRUE(order.empty());
        }
        EXPECT_EQ(debugTextCount() > lines, c.text);
    }
}

TEST(ShadowCullSlice, TheSplitWidensByTheDebugPercentagesWhileInFrontOfTheEye) {
    ShadowMapSettings& s = shadowMapSettings();
    const ShadowMapSettings saved = s;
    struct Case {
        float splitNear, splitFar, p1, p2, nearZ, farZ;
    } cases[] = {
        {-10, -110, 0.01f, 0.05f, -9, -115},
        {-0.5f, -100, 1.0f, 0.05f, -0.5f, -104.975f},  // would pass the eye: the split's own near end
        {-10, -110, 0, 0, -10, -110},
    };
    for (const Case& c : cases) {
        s.debugPercent1 = c.p1;
        s.debugPercent2 = c.p2;
        ShadowMap map{};
        map.splitNear = c.splitNear;
        map.splitFar = c.splitFar;
        float nearZ, farZ;
        shadowMapCullSlice(&map, &nearZ, &farZ);
        EXPECT_FLOAT_EQ(nearZ, c.nearZ);
        EXPECT_FLOAT_EQ(farZ, c.farZ);
    }
    s = saved;
}

}  // namespace
