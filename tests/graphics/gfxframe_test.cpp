// The frame driver: the order of a frame's steps and commands, its timing and limiter, the
// automatic detail control and the visibility scale.
#include "framefixture.h"
#include "graphics/loadscreen.h"

#include "app/cmdcontrol.h"
#include "renderer/rdrfeatures.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"

#include <cmath>

namespace {

using gfxtest::Frame;
using gfxtest::log;

// Logged between pass 0 and pass 2, and only for the window's own main view, so its absence tells
// a load-only view from a normal one.
constexpr int kCmdMainViewOpaqueDone = 95;
constexpr int kCmdCardStats = 109;

// Adds nothing to Frame; the separate class gives the order tests a suite name of their own.
class FrameOrder : public Frame {};

TEST_F(FrameOrder, ANormalFrameRunsItsStepsInOrder) {
    rdrFeaturesEnabled = kGfxFeatureCubemap;
    // A multiple of 64, so that the texture unload step is due in this frame. The cubemap feature
    // is on for the same reason: its step has to appear in the list below.
    g_frame.frameCount = 64;
    frameTimeStep = 1;
    gfxUpdateFrame(0, 0);
    // The fixture restores the game variables and frame values but not this global, so a test that
    // changes it puts it back itself.
    rdrFeaturesEnabled = 0;
    // Frame settings first, the secondary views before the main view, then the main view's
    // passes, the 2-D stage and the finishing step.
    const std::vector<std::string> order = {
        "cmd 76", "step cubemapUpdate", "step updateReflections", "step renderSecondaryViewports",
        "step groupDrawWorld", "step entClientProcessVisibility", "step fxRunEngine", "step fxUpdateDebris",
        "step gfxTreeTraverse", "step pass 0", "cmd 95", "step pass 2", "cmd 109", "step partDrawAllSystems",
        "cmd 62", "step sunVisible", "cmd 32", "cmd 21", "cmd 22", "step texUnloadUnused",
    };
    // A missing event has position -1, so starting at -1 makes even the first name fail when it is
    // absent.
    int previous = -1;
    for (const std::string& name : order) {
        const int position = at(name);
        EXPECT_GT(position, previous) << name << " is missing or out of order";
        // Keeping the furthest position means that one misplaced name does not lower the bar for
        // the names after it.
        previous = std::max(previous, position);
    }
    // The clear comes after the view is set up and before the first pass.
    EXPECT_LT(at("cmd 6"), at("cmd 4"));
    EXPECT_LT(at("cmd 4"), at("step pass 0"));
}

TEST_F(FrameOrder, ALoadOnlyFrameDrawsTheWorldButSkipsTheFrameExtras) {
    rdrFeaturesEnabled = kGfxFeatureCubemap;
    // With this frame number and the cubemap feature a normal frame would run the cubemap and
    // unload steps, so their absence below comes from the load-only argument.
    g_frame.frameCount = 64;
    g_gameVars.autoperf = 1;
    frameTimeStep = 1;
    gfxUpdateFrame(1, 0);
    rdrFeaturesEnabled = 0;
    for (const char* skipped : {"step cubemapUpdate", "step updateReflections", "step renderSecondaryViewports",
                                "step sunVisible", "step texUnloadUnused"})
        EXPECT_FALSE(has(skipped)) << skipped;
    EXPECT_TRUE(has("step groupDrawWorld"));
    EXPECT_TRUE(has("step fxRunEngine")) << "a kind-9 main view runs the effects";
    EXPECT_FALSE(has("step fxUpdateDebris")) << "but not the debris, which only the player's view moves";
    EXPECT_EQ(count(kCmdMainViewOpaqueDone), 0) << "a kind-9 view is not the window's main view";
}

TEST_F(FrameOrder, ASpecialViewSkipsTheWorldWalkAndTheEntityPassButRunsTheEffects) {
    frameTimeStep = 1;
    gfxUpdateFrame(0, 1);
    EXPECT_FALSE(has("step groupDrawWorld"));
    EXPECT_FALSE(has("step entClientProcessVisibility"));
    EXPECT_TRUE(has("step fxRunEngine"));
    // A secondary view (kind 2) runs neither the effects nor the debris.
    log().events.clear();
    Viewport shadow;
    viewportInit(&shadow, "shadow", 256, 256);
    shadow.kind = 2;
    // The world is switched on so that groupDrawWorld proves the view was really drawn; the
    // missing effect steps are then due to its kind.
    shadow.drawWorld = shadow.drawEntities = true;
    gfxRenderViewport(&shadow);
    EXPECT_FALSE(has("step fxRunEngine"));
    EXPECT_FALSE(has("step fxUpdateDebris"));
    EXPECT_TRUE(has("step groupDrawWorld"));
}

TEST_F(FrameOrder, TexturesUnloadOnlyEverySixtyFourthFrame) {
    int unloads = 0;
    // The range passes two multiples of 64 and stops well before the third, 192.
    for (int frame = 1; frame <= 130; ++frame) {
        g_frame.frameCount = frame;
        // has() looks through everything logged so far. Without this clear, one unload at frame 64
        // would be counted again in every later frame.
        log().events.clear();
        gfxUpdateFrame(0, 0);
        unloads += has("step texUnloadUnused");
    }
    EXPECT_EQ(unloads, 2);  // frames 64 and 128
}

TEST_F(FrameOrder, Disable2DStillTimesTheFrameExceptInAnImageCapture) {
    g_gameVars.disable2D = 1;
    log().ticks += log().speed;  // one second
    gfxUpdateFrame(0, 0);
    EXPECT_EQ(count(RDRCMD_BEGIN_2D), 0) << "no 2-D stage";
    EXPECT_GT(frameTimeStep, 0.0f) << "timed";
    // The unscaled step is compared because the scaled one stops at 30 after one second, so two
    // different long frames could give the same value.
    const float before = frameTimeStepUnscaled;
    log().ticks += 2 * log().speed;
    gfxUpdateFrame(0, 2);
    EXPECT_EQ(frameTimeStepUnscaled, before) << "an image capture with disable2D does not time itself";
    log().ticks += 2 * log().speed;
    gfxUpdateFrame(0, 1);
    EXPECT_NE(frameTimeStepUnscaled, before) << "a portrait does";
}

TEST_F(FrameOrder, AnImageCaptureClearsColourAndIsNotPresented) {
    gfxUpdateFrame(0, 2);
    int clearMask = -1;
    for (const gfxtest::Command& c : log().commands)
        if (c.id == RDRCMD_CLEAR) std::memcpy(&clearMask, c.payload.data(), sizeof clearMask);
    EXPECT_TRUE(clearMask & kViewportClearColor);
    EXPECT_EQ(count(RDRCMD_SWAP_BUFFERS), 0);
    EXPECT_EQ(count(RDRCMD_BEGIN_2D), 0) << "a special view's 2-D stage stops after the screen text";
}

TEST_F(FrameOrder, PostprocessingAndRenderScaleDrawOffscreenThenOntoTheWindow) {
    struct Case {
        uint32_t features;
        int useRenderScale;
        int command;  // after the 3-D view, before the window is made current again
    } cases[] = {
        {kGfxFeatureBloom, 0, 98},
        {0, 1, 101},
        {0, 0, 0},
    };
    // Bloom sends command 98, render scale sends 101, and with neither the view is drawn straight
    // to the window. The window is made current a second time only after an off-screen view.
    for (const Case& c : cases) {
        log().commands.clear();
        log().events.clear();
        rdrFeaturesEnabled = c.features;
        g_gameVars.useRenderScale = c.useRenderScale;
        gfxUpdateFrame(0, 0);
        if (c.command) {
            EXPECT_EQ(count(c.command), 1);
            EXPECT_EQ(count(RDRCMD_WINDOW_MAKE_CURRENT), 2);
            EXPECT_TRUE(has("step mainBufferMakeCurrent"));
            for (const gfxtest::Command& sent : log().commands) {
                if (sent.id != c.command) continue;
                PBuffer* scene = nullptr;
                ASSERT_GE(sent.payload.size(), sizeof scene);  // padded to the ring's slots
                // The payload begins with the address of the scene target. Comparing addresses
                // shows which buffer the command will read when it is carried out later.
                std::memcpy(&scene, sent.payload.data(), sizeof scene);
                EXPECT_EQ(scene, &gfxtest::sceneTarget()) << "the scene target, not the frame's own record";
            }
        } else {
            EXPECT_EQ(count(98) + count(101), 0);
            EXPECT_EQ(count(RDRCMD_WINDOW_MAKE_CURRENT), 1);
        }
        EXPECT_FALSE(gfx_state.flags & kGfxPostprocessing) << "cleared at the end of the frame";
    }
    // Until a scene target exists there is nothing to post-process.
    gfxFrameSteps().mainBufferTarget = [] { return static_cast<PBuffer*>(nullptr); };
    // The counts below run over the whole command log, so the commands of the three cases must be
    // dropped first.
    log().commands.clear();
    rdrFeaturesEnabled = kGfxFeatureBloom;
    gfxUpdateFrame(0, 0);
    EXPECT_EQ(count(98) + count(101), 0);
    rdrFeaturesEnabled = 0;
}

// Each preload frame records the camera it drew from.
std::vector<std::vector<float>>& preloadCameras() {
    // The recording lambda captures nothing and reaches this storage through the function. The
    // list outlives a test, which is why the preload test empties it first.
    static std::vector<std::vector<float>> cameras;
    return cameras;
}

TEST_F(FrameOrder, ThePreloadDrawsFourLoadOnlyFramesAroundTheCameraAndPutsEverythingBack) {
    preloadCameras().clear();
    // Replaces the fixture's recorder with a differently named event, so that any call during the
    // preload shows up under that name.
    gfxFrameSteps().renderSecondaryViewports = [] { gfxtest::event("not in a load-only frame"); };
    gfxFrameSteps().groupDrawWorld = [] {
        // The camera matrix is four rows of three floats, copied as twelve values: row 2, the
        // viewing axis, is at indices 6 to 8 and the position is at 9 to 11.
        const float* m = &gfxFrameCamera().cameraMatrix[0][0];
        preloadCameras().emplace_back(m, m + 12);
        gfxtest::event(loadScreenDepth() == 2 ? "groupDrawWorld at depth 2" : "groupDrawWorld");
    };
    Mat4 camera;
    identityMat4(camera);
    // The camera is tilted and given an unusual field of view on purpose: the preload frames must
    // be level, and both values must come back afterwards.
    pitchMat3(camera, 0.4f);
    const Vec3 position = {100, 20, -50};
    copyVec3(camera[3], position);
    gfxSetViewMat(camera);
    gfxFrameCamera().fov = 62;
    gfxLoadRelevantTextures();
    EXPECT_FALSE(has("step not in a load-only frame"));
    EXPECT_TRUE(has("step groupDrawWorld at depth 2"));
    EXPECT_EQ(loadScreenDepth(), 0);
    ASSERT_EQ(preloadCameras().size(), 4u);
    for (int turn = 0; turn < 4; ++turn) {
        const std::vector<float>& m = preloadCameras()[std::size_t(turn)];
        // No pitch, a quarter turn more each frame, five units above the camera's place.
        EXPECT_NEAR(m[2 * 3 + 1], 0.0f, 1e-5) << turn;
        EXPECT_NEAR(m[9], 100.0f, 1e-4);
        EXPECT_NEAR(m[10], 25.0f, 1e-4);
        EXPECT_NEAR(m[11], -50.0f, 1e-4);
        // Turn 1 gives sin = 1 and cos = 0, turn 2 gives 0 and -1, so the four frames together
        // look in all four level directions.
        EXPECT_NEAR(m[2 * 3 + 0], std::sin(turn * 1.5707963f), 1e-4) << turn;
        EXPECT_NEAR(m[2 * 3 + 2], std::cos(turn * 1.5707963f), 1e-4) << turn;
    }
    EXPECT_FLOAT_EQ(gfxFrameCamera().fov, 62.0f);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(gfxFrameCamera().cameraMatrix[i][k], camera[i][k]);
}

// A finishing frame that shows the loading screen raises its depth around the drawing only.
TEST_F(FrameOrder, FinishingFramesDrawTheLoadingScreenAtARaisedDepth) {
    // Static so that the lambda can write it without a capture. The value -1 is no screen depth,
    // so it means that the drawing step was not called.
    static int seen = -1;
    gfxFrameSteps().loadScreenDraw = [] { seen = loadScreenDepth(); };
    gfxFrameSteps().loadUpdateFinish = [] { gfxtest::event(loadScreenDepth() == 2 ? "finish at 2" : "finish"); };
    gfxFrameSteps().loadScreenBrowsing = [] { return true; };
    const int savedState = g_frame.gameState;
    // Two separate conditions show the loading screen: first the loading game state, then, with
    // the state put back, a map load state of 2. Both must draw at depth 2 and leave depth 0
    // behind.
    g_frame.gameState = kGameModeLoading;
    gfxDrawFinishFrame(true, 1);
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(loadScreenDepth(), 0);
    g_frame.gameState = savedState;
    // Back to -1, or the 2 left by the first call would satisfy the second check without any
    // drawing.
    seen = -1;
    gfx_state.mapLoadState = 2;
    gfxDrawFinishFrame(true, 1);
    gfx_state.mapLoadState = 0;
    EXPECT_TRUE(has("step finish at 2"));
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(loadScreenDepth(), 0);
}

class FrameTiming : public Frame {};

// Two seconds are 60 thirtieths: the scaled step is cut to 30 while the unscaled one keeps 60.
// Half a second gives 15 in both.
TEST_F(FrameTiming, TheStepIsThirtiethsOfASecondClampedToOneSecond) {
    struct Case {
        double seconds;
        float step, unscaled;
    } cases[] = {
        {2.0, 30.0f, 60.0f},
        {1.0 / 30, 1.0f, 1.0f},
        {0.5, 15.0f, 15.0f},
    };
    gfxUpdateTiming();  // the first call only starts the clock
    for (const Case& c : cases) {
        log().ticks += int64_t(c.seconds * log().speed);
        gfxUpdateTiming();
        EXPECT_NEAR(frameTimeStep, c.step, 1e-3) << c.seconds;
        EXPECT_NEAR(frameTimeStepUnscaled, c.unscaled, 1e-3) << c.seconds;
        EXPECT_EQ(TIMESTEP, frameTimeStep);
    }
}

TEST_F(FrameTiming, AZeroDeltaCountsAsOneTickAndANonPositiveTimeScaleBecomesOne) {
    gfxUpdateTiming();
    // The clock does not move between the two calls, so the delta is zero. A negative scale left
    // in place would turn the step negative; the replacement 1 is also written back to the global.
    g_serverTimeValues.timestepscale = -2;
    gfxUpdateTiming();
    EXPECT_GT(frameTimeStep, 0.0f);
    EXPECT_EQ(g_serverTimeValues.timestepscale, 1.0f);
}

TEST_F(FrameTiming, FrameDelayIsCappedAtOneSecond) {
    // A delay of 5000 ms is cut to 1000, while 20 lies under the cap and is passed on unchanged.
    g_gameVars.framedelay = 5000;
    gfxUpdateTiming();
    ASSERT_EQ(log().sleeps.size(), 1u);
    EXPECT_EQ(log().sleeps[0], 1000u);
    g_gameVars.framedelay = 20;
    gfxUpdateTiming();
    EXPECT_EQ(log().sleeps.back(), 20u);
    // The sleep is measured into the next frame, not this one.
    EXPECT_LT(frameTimeStepUnscaled, 0.01f);
}

TEST_F(FrameTiming, SpinSetsBothStepsToAlmostNothing) {
    g_gameVars.spin360 = 1;
    gfxUpdateTiming();
    // A whole second passes, which would otherwise give a step of 30, so the tiny value can only
    // come from the spin setting.
    log().ticks += log().speed;
    gfxUpdateTiming();
    EXPECT_FLOAT_EQ(frameTimeStep, 0.00001f);
    EXPECT_FLOAT_EQ(frameTimeStepUnscaled, 0.00001f);
}

TEST_F(FrameTiming, ThirtyFramesGiveTheSlowAverageAndFastSteps) {
    // The first window holds the starting call; the second is 29 frames of one thirtieth and one
    // of seven.
    for (int i = 0; i < kTimingWindow; ++i) {
        log().ticks += log().speed / 30;
        gfxUpdateTiming();
    }
    for (int i = 0; i < kTimingWindow; ++i) {
        // The slow frame takes 7/30 s, a step of 7. The average over the window is (29 x 1 + 7) /
        // 30 = 1.2.
        log().ticks += (i == 10 ? 7 : 1) * int64_t(log().speed) / 30;
        gfxUpdateTiming();
    }
    const GfxTimingStats& t = gfxTimingStats();
    EXPECT_NEAR(t.slow, 7.0f, 1e-3);
    EXPECT_NEAR(t.fast, 1.0f, 1e-3);
    EXPECT_NEAR(t.average, 36.0f / 30, 1e-3);
}

TEST_F(FrameTiming, TheRateIsSampledEveryShowfpsSecondsAndPrinted) {
    g_gameVars.showfps = 1;
    gfxUpdateTiming();
    debugTextClear();
    // One frame is 33333 ticks after integer division, so 30 frames make 999990, just short of the
    // one-second sample. The 31st passes it.
    for (int i = 0; i < 31; ++i) {
        log().ticks += log().speed / 30;
        gfxUpdateTiming();
    }
    EXPECT_NEAR(gfxTimingStats().fps, 30.0f, 1.5f);
    // The debug text entries hold offsets into one shared buffer, so each string is found by
    // adding its offset to the start of that buffer.
    bool printed = false;
    for (int i = 0; i < debugTextCount(); ++i)
        printed = printed || std::strstr(debugTextBuffer() + debugTextEntries()[i].textOffset, "m/fm)") != nullptr;
    EXPECT_TRUE(printed);
}

TEST_F(FrameTiming, TheLimiterSleepsOutTheRestOfThePeriod) {
    waitFps(0);
    ASSERT_EQ(log().sleeps.size(), 1u);
    EXPECT_EQ(log().sleeps[0], 0u) << "no limit only yields";
    waitFps(60);  // starts the limiter's timer
    log().sleeps.clear();
    // The period at 60 frames a second is 16.67 ms. After 10 ms 6.67 remain, and the sleep is
    // rounded down to 6. In the next frame 100 ms have passed, so there is nothing left to wait
    // for.
    log().ticks += log().speed / 100;  // a frame of 10 ms
    waitFps(60);
    ASSERT_EQ(log().sleeps.size(), 1u);
    EXPECT_EQ(log().sleeps[0], 6u);
    log().sleeps.clear();
    log().ticks += log().speed / 10;  // overshot
    waitFps(60);
    EXPECT_TRUE(log().sleeps.empty());
}

// The draw scale follows the visibility scale but stops at 1. Below 1 the detail scale falls half
// as fast, (1 + 0.5) / 2 = 0.75 and (1 + 0.8) / 2 = 0.9; above 1 it equals the visibility scale.
TEST_F(FrameTiming, VisibilityScaleSetsDrawAndDetailScales) {
    struct Case {
        float vis, draw, lod;
    } cases[] = {{0.5f, 0.5f, 0.75f}, {1.0f, 1.0f, 1.0f}, {1.5f, 1.0f, 1.5f}, {0.8f, 0.8f, 0.9f}};
    for (const Case& c : cases) {
        gfxSetVisScale(c.vis, true);
        EXPECT_FLOAT_EQ(g_gameVars.visScale, c.vis);
        EXPECT_FLOAT_EQ(g_gameVars.drawScale, c.draw) << c.vis;
        EXPECT_FLOAT_EQ(g_gameVars.lodScale, c.lod) << c.vis;
    }
    g_gameVars.visScale = 1.2f;
    gfxSetVisScale(0.6f, false);
    EXPECT_FLOAT_EQ(g_gameVars.visScale, 1.2f) << "not stored";
}

TEST_F(FrameTiming, AutomaticPerformanceStepsByATenthEveryFiveSeconds) {
    g_gameVars.visScale = 1.0f;
    gfxAutoPerf();  // the measurement starts
    // The rate is the frames counted over the time passed, so both are moved before each call: 50
    // frames in 5 seconds are 10 a second.
    auto run = [](int frames, double seconds) {
        g_frame.frameCount += frames;
        log().ticks += int64_t(seconds * log().speed);
        gfxAutoPerf();
    };
    run(50, 5.0);  // 10 fps: down
    EXPECT_NEAR(g_gameVars.drawScale, 0.9f, 1e-5);
    EXPECT_FLOAT_EQ(g_gameVars.visScale, 1.0f) << "the setting itself stays";
    run(50, 3.0);  // under five seconds: nothing yet
    EXPECT_NEAR(g_gameVars.drawScale, 0.9f, 1e-5);
    // Four steps take the scale from 0.9 to 0.5; the remaining runs press against the floor.
    for (int i = 0; i < 10; ++i) run(50, 5.0);
    EXPECT_NEAR(g_gameVars.drawScale, 0.5f, 1e-5) << "never below 0.5";
    // Five steps lead from 0.5 back to 1.0. The later runs are just as fast, but visScale, still
    // 1.0, is the ceiling.
    for (int i = 0; i < 10; ++i) run(300, 5.0);  // 60 fps: up to the setting, no further
    EXPECT_NEAR(g_gameVars.drawScale, 1.0f, 1e-5);
    EXPECT_NEAR(g_gameVars.lodScale, 1.0f, 1e-5);
}

}  // namespace
