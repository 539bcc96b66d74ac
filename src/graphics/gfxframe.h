// The frame driver: one tick of the main loop becomes one drawn frame. It decides which views
// and passes run in which order, hands each to its owner, and times the frame.
#pragma once

#include "graphics/viewport.h"

#include <cstdint>

// gfx_state flag bits.
inline constexpr uint32_t kGfxWaterThisFrame = 1u << 0;
inline constexpr uint32_t kGfxPostprocessing = 1u << 1;
inline constexpr uint32_t kGfxRenderScale = 1u << 2;
inline constexpr uint32_t kGfxRenderToPBuffer = 1u << 3;
inline constexpr uint32_t kGfxStencilAvailable = 1u << 4;
inline constexpr uint32_t kGfxStencilShadowsThisView = 1u << 5;
inline constexpr uint32_t kGfxCubemapsThisView = 1u << 6;
inline constexpr uint32_t kGfxReflectionsThisView = 1u << 7;
inline constexpr uint32_t kGfxNoPresent = 1u << 8;
inline constexpr uint32_t kGfxMainView = 1u << 9;
inline constexpr uint32_t kGfxReflecting = 1u << 10;

inline constexpr float kSwayTimeWrap = 1000000.0f;
inline constexpr float kTimeStepMax = 30.0f;  // one second of game time a frame
inline constexpr int kTimingWindow = 30;
inline constexpr int kFrameDelayMaxMs = 1000;
inline constexpr int kTexUnloadPeriod = 64;
inline constexpr float kLetterboxMax = 15.0f;
inline constexpr float kLetterboxDepth = 3000.0f;
inline constexpr float kAutoPerfPeriodSeconds = 5.0f;
inline constexpr float kAutoPerfStep = 0.1f;
inline constexpr float kAutoPerfMinScale = 0.5f;

// Game modes the frame reads (the shell's game state).
inline constexpr int kGameModePlay = 1;
inline constexpr int kGameModeShowcase = 2;
inline constexpr int kGameModeLoading = 3;

// The frame's flag word and the current view's values, recomputed every frame and every view.
struct GfxState {
    uint32_t flags;
    Viewport* current;
    int viewKind;
    PBuffer* target;
    float nearPlane, farPlane, lodScale;
    float nearestModel, previousNearestModel;
    bool resetPreviousNearest;  // one shot: the previous value becomes 0
    float swayTime;
    bool uniformScale;
    bool zocclusion;       // the frame may use z-occlusion
    bool viewZocclusion;   // this view does
    bool mirrored;         // the view is mirrored in x
    bool walkOutdoors;     // the last world walk ended outdoors (the sky is drawn)
    bool waterPlane;       // the underwater pass clipped at the water
    bool simpleShadows;
    float letterbox;       // 0..15
    bool letterboxWanted;
    int mapLoadState;      // 2: loading has just finished
    bool waitQueueAfterSpecial;  // a frame not presented still waits for the render queue (pictures)
};
extern GfxState gfx_state;

// The last frame's length in thirtieths of a second; the first clamped to 30.
extern float frameTimeStep;
extern float frameTimeStepUnscaled;

struct GfxTimingStats {
    float fps;
    float slow, average, fast;  // of the last full window of 30 frames
    float windowMax, windowMin, windowSum;
    int windowCount;
    int framesSinceSample;
};
const GfxTimingStats& gfxTimingStats();

// The clock the frame reads and sleeps on; tests inject their own.
struct GfxClock {
    int64_t (*ticks)();
    uint32_t (*ticksPerSecond)();
    void (*sleepMs)(uint32_t ms);  // 0 yields
    uint32_t (*wallMs)();
};
GfxClock& gfxClock();

// Steps of the frame owned by parts not built yet (the renderer's draw lists and targets, the
// world walk, sky, effects, particles, viewports, loading screens, captures). A step left null
// is skipped; its owner fills it when it is built.
struct GfxFrameSteps {
    void (*cubemapUpdate)();
    void (*updateReflections)();
    void (*renderSecondaryViewports)();
    void (*swayUpdate)(float timeStep);
    void (*sunVisible)();
    void (*frameGrab)();
    void (*frameGrabShow)(float scale);
    void (*dumpBuffers)(const char* name);  // "renderdump"
    void (*texUnloadUnused)();
    void (*fxFreeDeferredLighting)();
    void (*lightingWorldRefresh)();
    void (*miniTrackersCleanup)();
    void (*loadUpdateFinish)();
    void (*loadScreenDraw)();
    void (*loadScreenLeave)();
    bool (*loadScreenUp)();
    bool (*loadScreenBrowsing)();  // the developers' list of loading pictures is not empty
    void (*shadowMapDebug)();
    void (*netStatusDisplay)();
    void (*screenFadeDisplay)();
    // The passes of a view.
    void (*entLightReset)();
    void (*makeTargetCurrent)(PBuffer* target);
    void (*mainBufferMakeCurrent)();
    void (*mainBufferInit)(int width, int height, int flags, int samples, int stencilBits, int colorTargets,
                           bool floatColor);
    void (*mainBufferDelete)();
    PBuffer* (*mainBufferTarget)();  // the scene target the main view is drawn into; null while none
    void (*floatColorChanged)();  // the shaders are rebuilt behind the login loading screen
    void (*shadowLightDir)();
    void (*stencilShadowInit)();
    void (*groupDrawWorld)();
    void (*sortVisTrays)();
    void (*entClientProcessVisibility)();
    void (*powerRechargeUpdate)(float seconds);
    void (*fxRunEngine)();
    void (*fxUpdateDebris)();
    void (*particlesUpdate)();  // the particle systems' run without drawing (inactive frames)
    void (*entCollisionDebugDraw)();
    void (*gfxTreeTraverse)();
    void (*swapModelLists)();
    void (*sortModels)(bool opaque, bool alpha);
    void (*mainViewSetup)();
    void (*drawSky)();
    void (*drawSortedModels)(int pass, Viewport* viewport, int specialView, bool playerView);
    void (*ambientOcclusion)();
    void (*drawReflectionQuads)(bool mainView);
    void (*stencilShadowFinish)();
    void (*partDrawAllSystems)();
    void (*sunGlowApply)(bool drawSky);
    int (*texWordsPixelsPerSecond)();
    // The scene reset.
    void (*fxDeleteAll)();
    void (*fxDebrisFreeAll)();  // every debris piece freed and the debris state reset
};
GfxFrameSteps& gfxFrameSteps();

// What the frame asks of the subsystems above it (interface, HUD, editor); each does nothing
// until its owner installs it.
struct GfxUpperHooks {
    void (*calcScreenScaleOffset)(float* scaleX, float* scaleY, float* offsetX, float* offsetY);
    void (*drawStuffOnEntities)();  // name plates and target indicators
    // The frame's screen text at a depth mode (0 none, 1 and 2 at the given depth).
    void (*fontRender)(int depthMode, float depth);
    void (*clearSpriteCounters)();
    void (*editorDraw3D)();
    // The developer overlays: the 2-D pass before the frame's screen text goes out, and the
    // 3-D pass after the camera is set and before the frame's debug lines are drawn.
    void (*debugOverlay2D)();
    void (*debugOverlay3D)();
    bool (*effectPreview)();  // the front end's effect preview is on
    bool (*interfaceShown)();
    const char* (*activeVolumeName)();  // the sound volume the camera is in
    void (*drawBackground)(BasicTexture* image, float scaleX, float scaleY);
    void (*debugPointsDraw)();  // the point lists the server sent, when it sent any
};
GfxUpperHooks& gfxUpperHooks();

// One frame: loadOnly 1 only makes textures and geometry load; specialView 0 the player's view,
// 1 portrait, 2 image capture, 3 thumbnail.
void gfxUpdateFrame(int loadOnly, int specialView);
void waitFps(int limit);
void gfxUpdateTiming();
void gfxSetVisScale(float value, bool store);
// Four load-only frames around the player (90 degrees, 5 units up) so their textures load;
// the camera, field of view and console come back as they were.
void gfxLoadRelevantTextures();
// Every texture freed, the built-in ones and the font loaded again, then the preload.
void gfxLoadFontTexture();
void gfxAutoPerf();
// The inactive frame: effects keep running, nothing is drawn (the shell flushes the queue and
// sleeps itself).
void gfxResetRenderLists();
void gfxDraw2DStuffPost3D(int specialView);
void displayLetterBox();
void gfxDrawFinishFrame(bool present, int specialView);
void gfxBlankScreen();
// The status lines of the frame rate and the timing window.
void gfxShowStatusLines();

// View passes.
void gfxRenderViewport(Viewport* viewport);
void gfxDrawSetupDrawing(Viewport* viewport);
// What the renderer's lighting block says of the view: its kind, cube maps, fog, frame time, the
// background until a sky exists; then the block and the background go to the render thread.
void gfxFillViewFacts(const Viewport* viewport);
void gfxSendViewLighting(const Viewport* viewport);
void gfxWindowReshape();
void gfxSetupStuffToDraw(Viewport* viewport);
// The render tree found a visible water surface (a view-space plane, n . p + d = 0): the water
// passes of this frame clip at it.
void gfxNoteWaterPlane(const float plane[4]);
const float* gfxFrameWaterPlane();
void gfxClearViewport(Viewport* viewport);
void gfxDraw2DStuffPre3D();
void gfxDrawDebugLines();
// The frame's screen text at a depth mode, unless the 2-D layer is suppressed.
void gfxFontRenderAndReset(int depthMode, float depth);

// The main off-screen buffer as last asked for.
struct GfxMainBuffer {
    int width, height, flags, samples, stencilBits, colorTargets;
    bool floatColor;
    bool made;
};
const GfxMainBuffer& gfxMainBuffer();
// What the next buffer would be made with, from the window size and the settings.
void gfxMainBufferWanted(int windowWidth, int windowHeight, GfxMainBuffer* out);

// The 2-D layer is suppressed with "disable2D": during a cut scene, or in the game menu while no
// capture runs.
bool gfxTwoDSuppressed();
extern bool g_imageCaptureRunning;

int gfxFrameNumber();
bool gfxEditorActive();  // the world editor is on
// "renderdump": the buffers saved under the view's name and the suffix.
void gfxDumpBuffers(const char* viewName, const char* suffix);

// Runs a step when its owner has filled it.
template <typename Fn, typename... Args>
inline void gfxRunStep(Fn fn, Args... args) {
    if (fn) fn(args...);
}
// The world's scene state the scene reset empties: its size is fixed, its contents belong to the
// world walk and the sky that fill it.
struct GfxSceneState {
    uint32_t words[20];
};
static_assert(sizeof(GfxSceneState) == 80);
struct GfxSceneValues {
    GfxSceneState state;
    int counters[2];
    // The shell's three scene values, back to 0, 1 and 0.0 with every reset.
    int32_t flag0;
    int32_t flag1;
    float amount;
};
GfxSceneValues& gfxSceneValues();
// Empties the world and loads the default scene; freeAllGeometry frees every kind of geometry,
// else only the world's.
void gfxResetScene(int freeAllGeometry);

// Everything back to the start of the process (tests); the frame reset includes the passes'.
void gfxFrameReset();
void gfxPassesReset();
