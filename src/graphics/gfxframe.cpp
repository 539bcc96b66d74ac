// The frame driver: the frame's steps in order, the 2-D stage, the finishing step, the frame's
// timing and limiter, and the automatic detail control.
#include "graphics/rdrviewinstall.h"
#include "core/standin.h"
#include "graphics/gfxframe.h"
#include "graphics/zocclusion.h"
#include "graphics/colorbox.h"

#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/window.h"
#include "graphics/debugtext.h"
#include "renderthread/rtqueue.h"
#include "graphics/gfxview.h"
#include "graphics/loadscreen.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "renderer/gpucounters.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdroverlay.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "system/framesplit.h"
#include "system/timing.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <thread>

// Everything starts at zero except walkOutdoors, which is true until a world walk says otherwise.
// gfxFrameReset must restore the same start.
GfxState gfx_state = [] {
    GfxState s{};
    s.walkOutdoors = true;
    return s;
}();
float frameTimeStep = 0;
float frameTimeStepUnscaled = 0;
bool g_imageCaptureRunning = false;

namespace {

// Render commands the frame queues by number; their handlers belong to the render thread.
constexpr int kCmdShadowMapDebug = 64;

constexpr int kFpsTitleMax = 128;

int64_t realTicks() {
    return timerCpuTicksScaled64();
}

void realSleep(uint32_t ms) {
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    threadSleepMs(ms);
}

// What the driver keeps from frame to frame besides gfx_state: the clock, the installed hooks, the
// timing window, the limiter and the automatic detail control.
struct FrameState {
    GfxClock clock{&realTicks, &timerCpuSpeed, &realSleep, &clockMilliseconds};
    GfxFrameSteps steps{};
    GfxUpperHooks upper{};
    GfxTimingStats stats{};
    // False until the first gfxUpdateTiming, which has no earlier tick count to subtract.
    bool timed = false;
    int64_t lastTicks = 0;
    int64_t sampleTicks = 0;
    uint32_t wallMs = 0;
    // waitFps
    bool limiterStarted = false;
    int64_t limiterStart = 0;
    // gfxAutoPerf
    float autoPerfSeen = -1.0f;
    // The scale the automatic control has reached. It is kept apart from visScale, which stays the
    // user's setting and the upper limit.
    float autoPerfScale = 1.0f;
    int64_t autoPerfStart = 0;
    int autoPerfFrame = 0;
};

// The state is built on first use, so hooks can be installed from another file's static
// initialiser whatever the order of initialisation.
FrameState& fs() {
    static FrameState state;
    return state;
}

// A clock that reports no speed gives 0 seconds instead of a division by zero, so gfxAutoPerf then
// never completes a period.
double secondsSince(int64_t then) {
    const uint32_t speed = fs().clock.ticksPerSecond();
    return speed ? double(fs().clock.ticks() - then) / double(speed) : 0.0;
}

bool loadScreenUp() {
    return VTR_HOOK_INSTALLED(fs().steps, loadScreenUp) && fs().steps.loadScreenUp();
}

void dump(const char* suffix) {
    gfxDumpBuffers(gfxMainViewport()->name, suffix);
}

}  // namespace

// While the 2-D layer is suppressed the sprite counters are cleared either way, but the text is
// skipped only when disable2D is set as well. Otherwise the counters are left for
// gfxDrawFinishFrame.
void gfxFontRenderAndReset(int depthMode, float depth) {
    const GfxUpperHooks& ui = fs().upper;
    const bool quiet = gfxTwoDSuppressed();
    if (g_gameVars.disable2D && quiet) {
        gfxRunStep(ui.clearSpriteCounters);
        return;
    }
    gfxRunStep(ui.fontRender, depthMode, depth);
    if (quiet) gfxRunStep(ui.clearSpriteCounters);
}

namespace {

// Queues two opaque black quads across the full width, one at the top and one at the bottom, both
// at the letterbox depth.
void boxes(float barHeight, int width, int height) {
    RtDebugPrimitive box{};
    box.z1 = kLetterboxDepth;
    box.color1 = box.color2 = box.color3 = box.color4 = 0xff000000u;
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    box.x1 = 0;
    box.x2 = float(width);
    box.y1 = 0;
    box.y2 = barHeight;
    rdrQueue(RDRCMD_DRAW_QUAD_2D, &box, sizeof box);
    box.y1 = float(height) - barHeight;
    box.y2 = float(height);
    rdrQueue(RDRCMD_DRAW_QUAD_2D, &box, sizeof box);
    rdrQueueCmd(RDRCMD_END_2D);
}

}  // namespace

GfxClock& gfxClock() {
    return fs().clock;
}

GfxFrameSteps& gfxFrameSteps() {
    return fs().steps;
}

GfxUpperHooks& gfxUpperHooks() {
    return fs().upper;
}

const GfxTimingStats& gfxTimingStats() {
    return fs().stats;
}

bool gfxEditorActive() {
    return svcDevTools().editorActive();
}

// Does nothing unless renderdump is set and a dump step is installed. A null view name becomes
// "view", giving names such as "view_after3d", and names over 255 characters are cut.
void gfxDumpBuffers(const char* viewName, const char* suffix) {
    if (!g_gameVars.renderdump || !VTR_HOOK_INSTALLED(fs().steps, dumpBuffers)) return;
    char name[256];
    std::snprintf(name, sizeof name, "%s_%s", viewName ? viewName : "view", suffix);
    fs().steps.dumpBuffers(name);
}

int gfxFrameNumber() {
    return g_frame.frameCount;
}

// A running capture lifts the suppression of the game view, but not that of a cut scene.
bool gfxTwoDSuppressed() {
    return svcEntities().cutsceneRunning() || (svcUi().gameViewActive() && !g_imageCaptureRunning);
}

// Draws the secondary images, then the main view, then post-processing or scaling, the 2-D stage
// and the finishing step. The steps that belong to the player's own frame run only when both
// loadOnly and specialView are 0.
void gfxUpdateFrame(int loadOnly, int specialView) {
    const bool normal = !loadOnly && !specialView;
    const int mode = g_frame.gameState;
    GfxFrameSteps& s = fs().steps;
    // Whatever the views do to fxdebug while drawing is undone after the 2-D stage, so the setting
    // carries over to the next frame unchanged.
    const int32_t savedFxdebug = g_gameVars.fxdebug;
    rdrSendFrameSettings();
    if (normal) gpuCountersFrame();  // an installed counter provider samples once a frame

    if (gfx_state.resetPreviousNearest) {
        gfx_state.resetPreviousNearest = false;
        gfx_state.previousNearestModel = 0;
    }
    // Starts at the largest float so that any model distance is smaller. The end of the frame
    // turns an untouched value into 0, which stands for no model found.
    if (normal) gfx_state.nearestModel = FLT_MAX;
    gfx_state.uniformScale = svcUi().usesUniformScale() && specialView == 0;

    gfxSetupMainView(loadOnly, specialView, 0);
    Viewport* main = gfxMainViewport();

    // Cube maps, reflections and secondary viewports are run before the main view is rendered. The
    // editor goes without them unless static cube maps are being generated.
    if (normal && (!gfxEditorActive() || g_gameVars.genStaticCubemaps)) {
        if (rdrFeaturesEnabled & kGfxFeatureCubemap) gfxRunStep(s.cubemapUpdate);
        if (rdrFeaturesEnabled & (kGfxFeatureCubemap | kGfxFeatureWaterReflections)) gfxRunStep(s.updateReflections);
        gfxRunStep(s.renderSecondaryViewports);
    }

    // SSE2 is always there on this platform.
    gfx_state.zocclusion = !g_gameVars.zocclusionOff && (!g_gameVars.useRenderScale || loadScreenUp()) &&
                           main->kind == kViewportKindMain;

    // Both bits are decided afresh each frame, so a change of mode or setting leaves no stale bit
    // behind.
    gfx_state.flags &= ~(kGfxPostprocessing | kGfxRenderScale);
    const bool postFeature = (rdrFeaturesEnabled & (kGfxFeatureBloom | kGfxFeatureDof | kGfxFeatureDesaturate)) != 0;
    const bool preview = VTR_HOOK_INSTALLED(fs().upper, effectPreview) && fs().upper.effectPreview();
    if (specialView == 0 && !preview && !gfxEditorActive() && postFeature && (mode == kGameModePlay || mode == kGameModeShowcase) &&
        !g_gameVars.oldvid && !loadOnly)
        gfx_state.flags |= kGfxPostprocessing;
    if (specialView == 0 && mode == kGameModePlay && g_gameVars.useRenderScale) {
        gfx_state.flags |= kGfxRenderScale;
    } else if (mode == kGameModePlay && !(gfx_state.flags & kGfxPostprocessing) && !g_gameVars.useRenderScale &&
               (g_gameVars.useWater > 1 || g_gameVars.antialiasing > 1)) {
        // Water and antialiasing draw into a multisampled buffer of window size.
        g_gameVars.renderScaleX = g_gameVars.renderScaleY = 1.0f;
        gfx_state.flags |= kGfxRenderScale;
    }

    gfxRunStep(s.swayUpdate, frameTimeStep);
    // Adds the step measured by the last gfxUpdateTiming, since this frame's timing runs only
    // after the drawing. At the wrap of 1,000,000 a float still resolves 1/16, so a 60 fps step of
    // 0.5 is not lost; at normal speed the wrap comes after about nine hours.
    gfx_state.swayTime += frameTimeStep;
    if (gfx_state.swayTime > kSwayTimeWrap) gfx_state.swayTime = 0;

    if (specialView == 2 || specialView == 3) main->clearMask |= kViewportClearColor;

    gfxRenderViewport(main);

    if (normal) gfxRunStep(s.sunVisible);
    if (g_gameVars.shadowMapDebug & 0x1e) rdrQueueCmd(kCmdShadowMapDebug);

    gfxSetCaptureSize(0, 0);
    rdrWindowMakeCurrent();
    if (gfx_state.flags & kGfxRenderScale) {
        int width = 0, height = 0;
        windowGetSize(&width, &height);
        rdrSetViewport(0, 0, width, height, false);
    }
    if (gfx_state.flags & (kGfxPostprocessing | kGfxRenderScale)) {
        PBuffer* scene = VTR_CALL_HOOK(s, mainBufferTarget);
        // When both bits are set post-processing wins, and the plain scaled copy is not run.
        if (gfx_state.flags & kGfxPostprocessing) rdrPostprocessing(scene);
        else rdrRenderScaled(scene);
        rdrWindowMakeCurrent();
    }
    if (g_gameVars.hdrthumb) rdrHDRThumbnailDebug();
    dump("after3d");

    // A player's frame is timed exactly once: at the end of gfxDraw2DStuffPost3D, or in the other
    // branch when disable2D skips that stage. An image capture does not advance the timing on
    // either path.
    if (!g_gameVars.disable2D) {
        FrameStepScope step(kFrameStepInterface);
        gfxDraw2DStuffPost3D(specialView);
        dump("after2d");
    } else if (specialView != 2) {
        gfxUpdateTiming();
    }
    g_gameVars.fxdebug = savedFxdebug;

    gfxDrawFinishFrame(specialView == 0 && !(gfx_state.flags & kGfxNoPresent), specialView);
    if (g_gameVars.renderdump) {
        dump("finish");
        // One request covers one frame: the flag is cleared only after the last dump, so the saved
        // stages belong together.
        g_gameVars.renderdump = 0;
    }

    if (g_gameVars.autoperf && !g_gameVars.useRenderScale && !loadOnly && !loadScreenUp() && !gfxEditorActive()) gfxAutoPerf();
    if (normal && g_frame.frameCount % kTexUnloadPeriod == 0) gfxRunStep(s.texUnloadUnused);

    gfx_state.flags &= ~kGfxPostprocessing;
    if (normal) gfx_state.previousNearestModel = gfx_state.nearestModel == FLT_MAX ? 0 : gfx_state.nearestModel;
}

// Special views get only the screen text and return before the debug layers, the fade and the
// timing. For the player's view the order decides what covers what, with the letterbox first and
// the screen fade last.
void gfxDraw2DStuffPost3D(int specialView) {
    const GfxUpperHooks& ui = fs().upper;
    if (specialView == 0) {
        displayLetterBox();
        gfxRunStep(ui.drawStuffOnEntities);
    }
    if (gfx_state.uniformScale) {
        gfxSetup2DScreen();
        gfxSetViewport3D(gfxMainViewport(), -1);
    }
    if (specialView == 0) {
        gfxRunStep(ui.debugOverlay2D);
        // The overlay's panels and gauges lie under the screen text printed on them.
        frameBoxesFlush();
    }
    if (g_frame.gameState == kGameModeShowcase) {
        gfxFontRenderAndReset(1, g_gameVars.nearz);
    } else {
        gfxFontRenderAndReset(0, 0);
    }
    if (specialView != 0) return;
    gfxRunStep(fs().steps.shadowMapDebug);
    gfxRunStep(fs().steps.netStatusDisplay);
    debugTextRender();
    gfxRdrViewDebugFlush();
    zoDebugDraw();
    frameBoxesFlush();
    gfxRunStep(fs().steps.screenFadeDisplay);
    rdrQueueCmd(RDRCMD_BEGIN_2D);
    rdrQueueCmd(RDRCMD_END_2D);
    // Timing comes last and prints the status lines after debugTextRender has run, so they wait
    // for the next call that renders debug text.
    gfxUpdateTiming();
}

// The level moves by the frame's time step and stays within 0 to 15, so the bars take half a
// second to open or close. At level 7.5 on a screen 1000 pixels high each bar is 0.5 * 0.15 * 1000
// = 75 pixels; fully open it is 150.
void displayLetterBox() {
    const float change = gfx_state.letterboxWanted ? frameTimeStep : -frameTimeStep;
    gfx_state.letterbox = std::clamp(gfx_state.letterbox + change, 0.0f, kLetterboxMax);
    if (gfx_state.letterbox <= 0) return;
    int width, height;
    gfxScreenSize(&width, &height);
    const float fraction = std::clamp(gfx_state.letterbox / kLetterboxMax, 0.0f, 1.0f);
    boxes(fraction * 0.15f * float(height), width, height);
}

void gfxBlankScreen() {
    const RtClearColorCmd black{0, 0, 0};
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &black, sizeof black);
    rdrQueue4(RDRCMD_CLEAR, uint32_t((gfx_state.flags & kGfxStencilAvailable) ? 14 : 10));
}

// Presents the frame or a loading screen, then runs the three cleanup steps whether or not
// anything was presented.
void gfxDrawFinishFrame(bool present, int specialView) {
    GfxFrameSteps& s = fs().steps;
    if (specialView == 0) gfxRunStep(fs().upper.clearSpriteCounters);
    if (present) {
        if (g_gameVars.frameGrabShow) gfxRunStep(s.frameGrabShow, float(g_gameVars.frameGrabShow));
        // The loading screen draws only while its depth is raised (full-screen 2-D scale).
        if (gfx_state.mapLoadState == 2) {
            gfxBlankScreen();
            loadScreenAddDepth(2);
            gfxSetup2DScreen();
            gfxSetViewport3D(gfxMainViewport(), -1);
            gfxRunStep(s.loadUpdateFinish);
            // While the developers' list has pictures the loading screen stays up and is drawn
            // again. Otherwise it is left, and only after the depth has been lowered. Each raise
            // by 2 needs its matching -2 on every path.
            const bool browsing = VTR_CALL_HOOK(s, loadScreenBrowsing);
            if (browsing) gfxRunStep(s.loadScreenDraw);
            loadScreenAddDepth(-2);
            if (!browsing) gfxRunStep(s.loadScreenLeave);
        } else if (g_frame.gameState == kGameModeLoading) {
            gfxBlankScreen();
            loadScreenAddDepth(2);
            gfxSetup2DScreen();
            gfxSetViewport3D(gfxMainViewport(), -1);
            gfxRunStep(s.loadScreenDraw);
            loadScreenAddDepth(-2);
        } else {
            if (g_gameVars.frameGrab) {
                gfxRunStep(s.frameGrab);
                // A value of 1 grabs a single frame; any other non-zero value keeps grabbing on
                // every frame that reaches this branch.
                if (g_gameVars.frameGrab == 1) g_gameVars.frameGrab = 0;
            }
            renderQueueWait();
        }
    } else if (gfx_state.waitQueueAfterSpecial) {
        renderQueueWait();
    }
    gfxRunStep(s.fxFreeDeferredLighting);
    gfxRunStep(s.lightingWorldRefresh);
    gfxRunStep(s.miniTrackersCleanup);
}

// Measures the time since the last call and derives the game's time step, the fps sample and the
// 30-frame window from it. It must run once per drawn frame, because every call counts as one.
void gfxUpdateTiming() {
    FrameState& f = fs();
    GfxTimingStats& t = f.stats;
    const int64_t now = f.clock.ticks();
    // The first call has no predecessor and counts as one tick. A delta of 0 is raised to 1 too,
    // so the step does not become zero.
    int64_t delta = f.timed ? now - f.lastTicks : 1;
    if (delta == 0) delta = 1;
    if (!f.timed) f.sampleTicks = now;
    f.timed = true;
    if (g_gameVars.framedelay) {
        f.clock.sleepMs(uint32_t(std::min(std::max(g_gameVars.framedelay, 0), kFrameDelayMaxMs)));
        // The clock is read again after the sleep, so the artificial delay is left out of the next
        // time step.
        f.lastTicks = f.clock.ticks();
    } else {
        f.lastTicks = now;
    }
    // Written as a negated test so that NaN is replaced by 1 along with zero and negative values.
    if (!(g_serverTimeValues.timestepscale > 0)) g_serverTimeValues.timestepscale = 1.0f;
    const uint32_t speed = f.clock.ticksPerSecond();
    // Converts ticks to thirtieths of a second: a frame of 1/60 second gives 0.5. Without a clock
    // speed the step is 1.
    frameTimeStep = speed ? float(double(delta) / double(speed) * 30.0) : 1.0f;
    frameTimeStepUnscaled = frameTimeStep;
    f.wallMs = f.clock.wallMs();

    // The window takes the raw step, before the clamp to 30 and the spin360 override, so it shows
    // real frame times.
    t.windowMax = std::max(t.windowMax, frameTimeStep);
    // The statistics start zeroed, and a minimum of 0 would never be replaced. It is raised to 100
    // before the first frame is compared.
    if (t.windowCount == 0 && t.windowMin == 0) t.windowMin = 100;
    t.windowMin = std::min(t.windowMin, frameTimeStep);
    t.windowSum += frameTimeStep;

    frameTimeStep = std::min(frameTimeStep, kTimeStepMax);
    if (g_gameVars.spin360) frameTimeStep = frameTimeStepUnscaled = 0.00001f;

    const double sinceSample = speed ? double(f.lastTicks - f.sampleTicks) / double(speed) : 0.0;
    // showfps is both the switch and the sample length in seconds: at 2, 120 frames counted over 2
    // seconds give 60 fps. The frame of this call is counted afterwards, towards the next sample.
    if (sinceSample > double(g_gameVars.showfps)) {
        t.fps = sinceSample > 0 ? float(double(t.framesSinceSample) / sinceSample) : 0.0f;
        t.framesSinceSample = 0;
        f.sampleTicks = f.lastTicks;
        if (g_gameVars.quillan && g_gameVars.showfps > 1) {
            char title[kFpsTitleMax];
            std::snprintf(title, sizeof title, "Vantara : PID: %d FPS: %1.2f", int(processCurrentId()), double(t.fps));
            winSetTitle(title);
        }
    }
    ++t.framesSinceSample;
    if (++t.windowCount >= kTimingWindow) {
        // Steps are durations, so the largest one is the slowest frame.
        t.slow = t.windowMax;
        t.fast = t.windowMin;
        t.average = t.windowSum / float(kTimingWindow);
        t.windowMax = 0;
        t.windowMin = 100;
        t.windowSum = 0;
        t.windowCount = 0;
    }
    TIMESTEP = frameTimeStep;
    gfxShowStatusLines();
}

// Prints nothing during an image capture, which keeps these lines out of the picture. The row
// counter moves on only for lines that are shown, and the timing window follows two rows below.
void gfxShowStatusLines() {
    if (g_imageCaptureRunning) return;
    const GfxTimingStats& t = fs().stats;
    int row = 1;
    if (!g_gameVars.e3screenshot) {
        if (g_gameVars.showActiveVolume) {
            const char* name = VTR_HOOK_INSTALLED(fs().upper, activeVolumeName) ? fs().upper.activeVolumeName() : "";
            xyprintf(kDebugTextAnchor + 38, 1, "active volume: %s", name ? name : "");
        }
        row = 2;
        if (t.fps != 0 && g_gameVars.showfps) xyprintf(kDebugTextAnchor + 38, row++, "% 2.2f (%0.1fm/fm)", double(t.fps), 1000.0 / double(t.fps));
        const int pps = VTR_HOOK_INSTALLED(fs().steps, texWordsPixelsPerSecond) ? fs().steps.texWordsPixelsPerSecond() : 0;
        if (g_gameVars.showfps && pps) xyprintf(kDebugTextAnchor + 35, row++, "% 9d TexWordsPPS", pps);
        if (g_gameVars.showtime)
            xyprintf(kDebugTextAnchor + 35, row++, "time % 2.2f     timescale % 2.2f", double(g_serverTimeValues.time),
                     double(g_serverTimeValues.timescale));
    }
    if (g_debugInfo || g_gameVars.e3screenshot) {
        const int r = row + 2;
        // A step of 6 thirtieths is 5 frames a second, so a larger one earns the warning.
        if (t.slow > 6) xyprintf(kDebugTextAnchor + 45, r, "## < 5 ##");
        // Turns a step back into a rate, 0.5 into 60 fps. Before the first window is full the
        // values are 0 and print as 0.
        const auto per = [](float v) { return v > 0 ? 30.0 / double(v) : 0.0; };
        xyprintf(kDebugTextAnchor + 55, r, "Slow: % 2.2f", per(t.slow));
        xyprintf(kDebugTextAnchor + 55, r + 1, "Avg:  % 2.2f", per(t.average));
        xyprintf(kDebugTextAnchor + 55, r + 2, "Fast: % 2.2f", per(t.fast));
    }
}

// Sleeps for what is left of the frame's share of a second; a limit of 0 or less only yields.
void waitFps(int limit) {
    FrameState& f = fs();
    if (limit <= 0) {
        f.clock.sleepMs(0);
        return;
    }
    if (!f.limiterStarted) {
        f.limiterStarted = true;
        f.limiterStart = f.clock.ticks();
    }
    const double wait = 1.0 / double(limit) - secondsSince(f.limiterStart);
    // The cast drops the fraction: at a limit of 60 with 10 ms used, 6.67 ms are left and 6 are
    // slept. The start is then read again, so a late frame is not made up for by shorter ones.
    if (wait > 0) f.clock.sleepMs(uint32_t(wait * 1000.0));
    f.limiterStart = f.clock.ticks();
}

// Below 1 the draw scale takes the whole reduction and the level-of-detail scale half: 0.6 gives
// 0.6 and 0.8. Above 1 only the level of detail rises. With store false the user's visScale stays
// as it was.
void gfxSetVisScale(float value, bool store) {
    if (store) g_gameVars.visScale = value;
    if (value < 1.0f) {
        g_gameVars.drawScale = value;
        g_gameVars.lodScale = 1.0f - (1.0f - value) * 0.5f;
    } else {
        g_gameVars.drawScale = 1.0f;
        g_gameVars.lodScale = value;
    }
}

// Compares the average frame rate with a band of 20 to 40 fps every five seconds and moves the
// scale by 0.1 when it falls outside. A changed visScale, or the first call, restarts the
// measurement from the user's value.
void gfxAutoPerf() {
    FrameState& f = fs();
    const float vis = g_gameVars.visScale;
    if (vis != f.autoPerfSeen) {
        f.autoPerfSeen = vis;
        f.autoPerfScale = vis;
        f.autoPerfStart = f.clock.ticks();
        f.autoPerfFrame = g_frame.frameCount;
        return;
    }
    const double elapsed = secondsSince(f.autoPerfStart);
    if (elapsed < kAutoPerfPeriodSeconds) return;
    const double fps = double(g_frame.frameCount - f.autoPerfFrame) / elapsed;
    const float before = f.autoPerfScale;
    if (fps > 40) f.autoPerfScale += kAutoPerfStep;
    if (fps < 20) f.autoPerfScale -= kAutoPerfStep;
    // The user's setting is the ceiling, so the control never goes above it. The inner maximum
    // keeps the upper bound from falling below 0.5, since std::clamp requires ordered bounds.
    f.autoPerfScale = std::clamp(f.autoPerfScale, kAutoPerfMinScale, std::max(vis, kAutoPerfMinScale));
    // Passing false matters: storing the value would change visScale, which the next call would
    // take for a new user setting and a new ceiling.
    if (f.autoPerfScale != before) gfxSetVisScale(f.autoPerfScale, false);
    f.autoPerfStart = f.clock.ticks();
    f.autoPerfFrame = g_frame.frameCount;
}

void gfxResetRenderLists() {
    GfxFrameSteps& s = fs().steps;
    gfxRunStep(s.fxRunEngine);
    gfxRunStep(s.fxUpdateDebris);
    gfxRunStep(s.particlesUpdate);
    gfxRunStep(fs().upper.clearSpriteCounters);
    // Nothing is drawn: what was queued for the screen this frame goes.
    debugTextClear();
    debugLinesClear();
}

// The clock survives so that an injected one stays in use, but both hook tables are emptied with
// the rest. Their owners must install them again before those steps run.
void gfxFrameReset() {
    FrameState& f = fs();
    const GfxClock clock = f.clock;
    f = FrameState{};
    f.clock = clock;
    gfx_state = GfxState{};
    gfx_state.walkOutdoors = true;
    frameTimeStep = frameTimeStepUnscaled = 0;
    g_imageCaptureRunning = false;
    gfxPassesReset();
}
