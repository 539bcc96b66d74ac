// The cube map's face views and the planar reflection views over an inline render queue and a
// recording GL table: what the per-frame steps add, schedule and send, and what the render
// thread receives of them.
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "entity/entity.h"
#include "renderer/cubemapviews.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrview.h"
#include "renderer/reflectionviews.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtcubeface.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtstate.h"
#include "renderthread/rttweak.h"
#include "support/glrecord/glrecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The frame's view list as the graphics frame would keep it.
struct Views {
    std::vector<RdrView*> list;
    int created = 0, destroyed = 0;
    int failAt = -1;  // the create call that fails
    int creates = 0;
};
Views& views() {
    static Views v;
    return v;
}

class SecondaryViews : public ::testing::Test {
protected:
    void SetUp() override {
        rtResetHooks();
        static uint32_t ready = 1;
        RtSettings settings{};
        settings.rendererState = &ready;
        rtSetSettings(settings);
        rec_.backing.GenTextures = [](GLsizei n, GLuint* out) {
            static GLuint next = 1;
            for (GLsizei i = 0; i < n; ++i) out[i] = next++;
        };
        platGlRecordStart(&rec_);
        rdrCreateQueue(1 << 12);
        rdrSetThreaded(false);
        views() = Views{};
        rdrViewHooks().create = [](RdrView* v) {
            if (views().creates++ == views().failAt) return false;
            ++views().created;
            if (!v->shareTargetOf) {
                v->face.target.width = v->face.target.height = v->size;
                v->face.target.colorTextures[0] = 900 + uint32_t(views().created);
            }
            return true;
        };
        rdrViewHooks().destroy = [](RdrView*) { ++views().destroyed; };
        rdrViewHooks().add = [](RdrView* v) {
            views().list.push_back(v);
            return true;
        };
        rdrViewHooks().remove = [](RdrView* v) {
            auto& l = views().list;
            l.erase(std::remove(l.begin(), l.end(), v), l.end());
        };
        rdrFrameInputs() = RdrFrameInputs{};
        saved_ = g_gameVars;
        cubemapReset();
        cubemapSettings() = CubemapSettings{};
        reflectionReset();
        rtReflectionMenuReset();
        tweakReset();
        rtState() = RtState{};
    }
    void TearDown() override {
        cubemapFree();
        cubemapReset();
        reflectionReset();
        rdrViewHooks() = RdrViewHooks{};
        g_gameVars = saved_;
        rdrDestroyQueue();
        platGlRecordStop();
        rtReflectionMenuReset();
        tweakReset();
        rtResetHooks();
        rtState() = RtState{};
    }
    // Frame n: the per-frame step, then which faces are due (drawn) this frame.
    std::vector<int> frame(uint32_t n) {
        rdrFrameInputs().frameNumber = n;
        cubemapUpdate();
        std::vector<int> due;
        for (RdrView* v : views().list)
            if (v->period > 0 && int(n % uint32_t(v->period)) == v->phase) due.push_back(v->index);
        std::sort(due.begin(), due.end());
        return due;
    }
    PlatGlRecorder rec_;
    GameCmdVars saved_;
};

TEST_F(SecondaryViews, TheFirstStepSendsTheMenusAndMakesSixFacesOnOneTarget) {
    cubemapSettings().mode = 2;
    frame(0);
    EXPECT_NE(tweakRoot()->items.size(), 0u);  // render command 66 ran
    const CubemapState& s = cubemapState();
    ASSERT_TRUE(s.initialised);
    ASSERT_EQ(views().list.size(), 6u);
    EXPECT_STREQ(s.faces[0].name, "cubemap_face_0_x_pos");
    EXPECT_STREQ(s.faces[5].name, "cubemap_face_5_z_neg");
    EXPECT_EQ(s.faces[0].glTarget, 0x8513u);
    EXPECT_EQ(s.faces[3].glTarget, 0x8518u);
    EXPECT_FLOAT_EQ(s.faces[4].farFactor, 0.08f);
    for (int i = 1; i < 6; ++i) EXPECT_EQ(s.faces[i].face.separateTarget, &s.faces[0].face.target);
    // The default schedule: one face a frame, each every sixth.
    for (uint32_t n = 1; n <= 12; ++n) EXPECT_EQ(frame(n), std::vector<int>{int(n % 6)}) << n;
    // A new size re-creates the faces; mode 0 frees them.
    cubemapSettings().size = 128;
    frame(13);
    EXPECT_EQ(cubemapState().faces[0].size, 128);
    EXPECT_EQ(views().destroyed, 6);
    cubemapSettings().mode = 0;
    frame(14);
    EXPECT_FALSE(cubemapState().initialised);
    EXPECT_TRUE(views().list.empty());
}

TEST_F(SecondaryViews, FourFaceModeRedrawsThreeFacesEveryFourthFrameAndReChoosesEveryTwelve) {
    cubemapSettings().mode = 1;
    g_gameVars.cubemapUpdate4Faces = 1;
    const float lookingDownX[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};  // third axis +X
    std::memcpy(rdrFrameInputs().cameraRotation, lookingDownX, sizeof lookingDownX);
    frame(1);
    auto periods = [] {
        std::vector<int> p;
        for (const RdrView& v : cubemapState().faces) p.push_back(v.period);
        return p;
    };
    int fours = 0;
    for (int p : periods()) fours += p == 4;
    EXPECT_EQ(fours, 3);
    EXPECT_EQ(cubemapState().faces[0].period, 4);  // +X faces the camera's axis
    EXPECT_EQ(cubemapState().faces[1].period, 12);
    // The camera turns to -X: nothing changes before frame 12. Frames 4 to 7 draw the three
    // facing faces once each and one other face.
    const float lookingBack[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    std::memcpy(rdrFrameInputs().cameraRotation, lookingBack, sizeof lookingBack);
    std::vector<int> drawn(6, 0);
    for (uint32_t n = 2; n < 12; ++n)
        for (int f : frame(n))
            if (n >= 4 && n < 8) ++drawn[std::size_t(f)];
    for (int i = 0; i < 6; ++i) {
        const RdrView& f = cubemapState().faces[i];
        const int want = f.period == 4 || f.phase == 7 ? 1 : 0;
        EXPECT_EQ(drawn[std::size_t(i)], want) << i;
    }
    EXPECT_EQ(cubemapState().faces[0].period, 4);
    frame(12);
    EXPECT_EQ(cubemapState().faces[0].period, 12);
    EXPECT_EQ(cubemapState().faces[1].period, 4);
}

TEST_F(SecondaryViews, ForcedFacesAndTheThreeFaceMode) {
    cubemapSettings().mode = 1;
    frame(0);
    g_gameVars.forceCubeFace = 3;
    EXPECT_EQ(frame(1), std::vector<int>{2});
    EXPECT_EQ(views().list.size(), 1u);
    EXPECT_EQ(cubemapState().faces[2].period, 1);
    g_gameVars.forceCubeFace = -1;
    EXPECT_EQ(frame(2), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    g_gameVars.forceCubeFace = 0;
    EXPECT_EQ(frame(3), std::vector<int>{3});
    EXPECT_EQ(views().list.size(), 6u);
    // Three faces: -X and -Z leave the list, +X, +Z and -Y take turns, +Y every hundredth frame.
    g_gameVars.cubemapUpdate3Faces = 1;
    frame(4);
    EXPECT_EQ(views().list.size(), 4u);
    EXPECT_EQ(frame(6), std::vector<int>{0});
    EXPECT_EQ(frame(7), std::vector<int>{4});
    EXPECT_EQ(frame(8), std::vector<int>{3});
    g_gameVars.cubemapUpdate3Faces = 0;
    frame(9);
    EXPECT_EQ(views().list.size(), 6u);
}

TEST_F(SecondaryViews, AFaceThatCannotGetItsTargetTurnsDynamicCubeMapsOff) {
    cubemapSettings().mode = 3;
    views().failAt = 2;
    rdrFeaturesAllowed = rdrFeaturesEnabled = kGfxFeatureCubemap | kGfxFeatureWater;
    frame(0);
    EXPECT_FALSE(cubemapState().initialised);
    EXPECT_EQ(cubemapSettings().mode, 0);
    EXPECT_EQ(rdrFeaturesEnabled, kGfxFeatureWater);
    EXPECT_EQ(rdrFeaturesAllowed, kGfxFeatureWater);
    EXPECT_TRUE(views().list.empty());
    EXPECT_EQ(views().destroyed, 2);
    rdrFeaturesAllowed = rdrFeaturesEnabled = 0;
}

TEST_F(SecondaryViews, AFaceDrawsFromThePlayerAndTellsTheRenderThreadItsFace) {
    cubemapSettings().mode = 1;
    frame(0);
    RdrFrameInputs& in = rdrFrameInputs();
    // The controlled player at (5, 1, 0) with a camera height of 6.
    static Entity player{};
    player.mat[3][0] = 5;
    player.mat[3][1] = 1;
    const MovementServices saved = svcMovement();
    MovementServices movement = saved;
    movement.player = [] { return &player; };
    movement.cameraHeight = [] { return 6.0f; };
    svcSetMovement(movement);
    RdrView& face = cubemapState().faces[3];
    ASSERT_TRUE(face.beforeDraw(&face));
    EXPECT_EQ(face.position[1], 4.0f);
    EXPECT_EQ(cubemapState().centre[0], 5.0f);
    // Render command 67 marked the shared target with the face.
    EXPECT_EQ(cubemapState().faces[0].face.target.cubeFace, 0x8518u);
    face.afterDraw(&face);
    // Outside the game, or with both static switches and no draw asking, it is skipped.
    in.gameMode = 2;
    EXPECT_FALSE(face.beforeDraw(&face));
    in.gameMode = 1;
    g_gameVars.staticcubemapchars = g_gameVars.staticcubemapterrain = 1;
    EXPECT_FALSE(face.beforeDraw(&face));
    // A draw that asks for the dynamic map keeps the faces drawn from the next frame on.
    EXPECT_EQ(cubemapTexture(false, true), cubemapState().faces[0].face.target.colorTextures[0]);
    EXPECT_FALSE(face.beforeDraw(&face));
    frame(1);
    EXPECT_TRUE(face.beforeDraw(&face));
    face.afterDraw(&face);
    svcSetMovement(saved);
}

TEST_F(SecondaryViews, TheDrawTakesTheDynamicTextureAndOneMatrixCommandAFrame) {
    RtHooks hooks = rtHooks();
    hooks.shaderMode = [] { return 1; };
    rtSetHooks(hooks);
    cubemapSettings().mode = 1;
    frame(0);
    rtCubeFaceStats() = RtCubeFaceStats{};
    rdrFrameInputs().viewFlags = kRdrViewCubemapMatrices;
    const uint32_t dynamicName = cubemapState().faces[0].face.target.colorTextures[0];
    EXPECT_EQ(cubemapTexture(true, false), dynamicName);
    EXPECT_EQ(cubemapTexture(false, false), dynamicName);
    EXPECT_EQ(rtCubeFaceStats().matrixUploads, 1);
    // The three-face mode's fixed matrix is the other command: sent once as well.
    g_gameVars.cubemapUpdate3Faces = 1;
    cubemapTexture(true, false);
    cubemapTexture(true, false);
    EXPECT_EQ(rtCubeFaceStats().matrixUploads, 2);
    // Next frame they count afresh.
    rdrFrameInputs().frameNumber = 1;
    cubemapTexture(true, false);
    EXPECT_EQ(rtCubeFaceStats().matrixUploads, 3);
    // The static switch of the kind turns to the static map unless the draw wants the dynamic one.
    g_gameVars.staticcubemapterrain = 1;
    EXPECT_EQ(cubemapTexture(true, false), 0u);  // no static texture in the library
    EXPECT_EQ(cubemapTexture(true, true), dynamicName);
    EXPECT_TRUE(cubemapState().wanted);
    EXPECT_STREQ(cubemapStaticName(), "generic_cubemap_face0.tga");
}

TEST_F(SecondaryViews, TheFadeFollowsTheDistanceTheStaticSwitchAndTheNight) {
    g_gameVars.cubemapAttenuationStart = 2;
    g_gameVars.cubemapAttenuationEnd = 4;
    g_gameVars.cubemapAttenuationSkinStart = 0;
    g_gameVars.cubemapAttenuationSkinEnd = 10;
    g_gameVars.buildingReflectionNightReduction = 0.5f;
    RdrFrameInputs& in = rdrFrameInputs();
    in.night = 255;
    const float at3[3] = {3, 0, 0};
    const struct {
        bool world, force, staticSwitch, indoors;
        float want;
    } cases[] = {
        {true, false, false, false, 0.25f},  // halfway, night halves it
        {true, false, false, true, 0.5f},    // indoors: no night reduction
        {false, false, false, true, 0.7f},   // skinned range 0..10
        {true, false, true, false, 0.5f},    // static: the night factor alone
        {true, true, true, false, 0.25f},    // forced: by distance again
    };
    for (const auto& c : cases) {
        g_gameVars.staticcubemapterrain = c.staticSwitch;
        in.indoors = c.indoors;
        EXPECT_NEAR(cubemapFade(c.world, at3, 1, c.force), c.want, 1e-6f);
    }
    in.gameMode = 0;
    EXPECT_EQ(cubemapFade(true, at3, 1, false), 1.0f);
}

// ---- Planar reflections ----

TEST_F(SecondaryViews, TheBuildingReflectionMirrorsTheCameraAndSendsItsPlaneNextFrame) {
    g_gameVars.reflectionEnable = 2;
    cubemapSettings().mode = 2;
    ReflectionCandidates& c = reflectionCandidates();
    c.buildingScore = c.waterScore = 10;
    const float plane[4] = {0, 1, 0, -2};  // y = 2
    std::memcpy(c.buildingPlane, plane, sizeof plane);
    RdrFrameInputs& in = rdrFrameInputs();
    in.cameraPosition[1] = 5;
    reflectionUpdate();
    const ReflectionState& s = reflectionState();
    ASSERT_TRUE(s.buildingActive);
    EXPECT_FALSE(s.waterActive);
    EXPECT_STREQ(s.building.name, "generic reflection");
    EXPECT_EQ(s.building.sortPriority, 8);
    EXPECT_EQ(s.building.targetFlags, 0x40u | 0x800u);
    EXPECT_FLOAT_EQ(s.building.position[1], -1.0f);
    EXPECT_FLOAT_EQ(s.building.clipPlane[3], -2.05f);
    EXPECT_TRUE(in.viewFlags & kRdrViewBuildingReflection);
    EXPECT_EQ(reflectionCandidates().buildingScore, kReflectionNoCandidate);
    // The next frame's step sends the plane in view space: the view moves the world down by 3.
    const float view[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -3, 0};
    std::memcpy(in.viewMatrix, view, sizeof view);
    reflectionUpdate();
    const RtReflectionParams& p = rtState().reflectionParams;
    EXPECT_EQ(p.buildingActive, 1);
    EXPECT_EQ(p.waterActive, 0);
    EXPECT_FLOAT_EQ(p.buildingPlane[1], 1.0f);
    EXPECT_FLOAT_EQ(p.buildingPlane[3], 1.0f);  // y = -1 in view space
    // No candidate this time: the view leaves the list and the flag clears.
    EXPECT_FALSE(reflectionState().buildingActive);
    EXPECT_TRUE(views().list.empty());
    EXPECT_FALSE(in.viewFlags & kRdrViewBuildingReflection);
}

TEST_F(SecondaryViews, ASkyOnlyWaterViewJoinsTheWinningBuildingReflection) {
    g_gameVars.reflectionEnable = 3;
    g_gameVars.allowSimpleWaterReflection = 1;
    rdrFrameInputs().waterLevel = 3;
    ReflectionCandidates& c = reflectionCandidates();
    c.buildingScore = 5;
    c.waterScore = 5;
    reflectionUpdate();
    const ReflectionState& s = reflectionState();
    ASSERT_TRUE(s.waterActive && s.buildingActive);
    EXPECT_EQ(s.water.size, 512);
    EXPECT_EQ(s.water.sortPriority, 7);
    EXPECT_TRUE(s.water.drawSky);
    EXPECT_FALSE(s.water.drawWorld || s.water.drawCharacters || s.water.drawOpaque || s.water.drawAlpha);
    // Water wins the next frame: the full water reflection is back on.
    c.buildingScore = 4;
    c.waterScore = 5;
    reflectionUpdate();
    EXPECT_TRUE(reflectionState().water.drawWorld);
    EXPECT_FALSE(reflectionState().buildingActive);
}

TEST_F(SecondaryViews, ThePlanarReflectionModeSetsTheBuildingViewsPasses) {
    const struct {
        int mode;
        bool sky, world;
        int clear;
    } cases[] = {{0, false, true, 11}, {1, false, false, 11}, {2, true, true, 14}};
    for (const auto& c : cases) {
        *rtReflectionMenuVars().planarReflectionMode = c.mode;
        RdrView v{};
        const float plane[4] = {0, 1, 0, 0};
        reflectionViewSetup(&v, plane, "generic reflection", false, false);
        EXPECT_EQ(v.drawSky, c.sky) << c.mode;
        EXPECT_EQ(v.drawWorld, c.world) << c.mode;
        EXPECT_EQ(v.clearMask, c.clear) << c.mode;
        EXPECT_FALSE(v.drawWater);
        rdrViewDestroy(&v);
    }
}

TEST_F(SecondaryViews, TheGrabRingsReallocateOncePerNewEntryAndReachTheRenderThread) {
    RdrFrameInputs& in = rdrFrameInputs();
    in.waterLevel = 1;
    in.renderWidth = 300;
    in.renderHeight = 200;
    g_gameVars.sliFBOs = 1;
    waterTexturesUpdate(false);
    const RtWaterTextures& w = rtState().grabRecord;
    EXPECT_EQ(w.colorCount, 1);
    EXPECT_EQ(w.depthCount, 1);  // an empty depth ring is sent as the white texture
    EXPECT_EQ(w.textureWidth, 512);
    EXPECT_EQ(w.textureHeight, 256);
    EXPECT_EQ(w.copyWidth, 300);
    auto allocated = [] { return (reflectionState().grab.flags & kGrabAllocated) != 0; };
    EXPECT_FALSE(allocated());  // the first pass makes the textures
    waterTexturesUpdate(false);
    EXPECT_TRUE(allocated());
    // Three entries: two re-allocations pending, then allocated again.
    g_gameVars.sliFBOs = 3;
    std::vector<bool> seen;
    for (int k = 0; k < 4; ++k) {
        waterTexturesUpdate(false);
        seen.push_back(allocated());
    }
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(rtState().grabRecord.colorCount, 3);
    // Reflection targets go along only while wanted and active.
    g_gameVars.reflectionEnable = 2;
    reflectionCandidates().buildingScore = 1;
    reflectionUpdate();
    waterTexturesUpdate(false);
    EXPECT_EQ(rtState().grabRecord.buildingReflection, nullptr);
    waterTexturesUpdate(true);
    EXPECT_EQ(rtState().grabRecord.buildingReflection, &reflectionState().building.face.target);
    EXPECT_EQ(reflectionTextureSize(300, true), 300);
    EXPECT_EQ(reflectionTextureSize(256, false), 256);
}

}  // namespace
