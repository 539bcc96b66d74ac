// What the render thread reads of the subsystems above it: the settings block of console
// variables (each pointer aims at the owner's variable; until installed, at a zero of the render
// thread's own) and the hooks the shell, the graphics frame and the shader code install. Every
// hook does nothing until installed. The platform table is the context layer the render thread
// calls; tests replace its members to run without a desktop or to make it fail.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatWindow;
struct PlatGlContext;
struct PlatPixelFormat;
struct PlatDisplayDevice;

struct RtSettings {
    const int32_t* usenvfence;  // "Use NV fences instead of ARB queries."
    const float* texLodBias;    // added (as an integer) to every texture LOD bias above -8
    const int32_t* showfog;
    const int32_t* ortho;       // "puts game into orthographic mode"
    const int32_t* noFog;       // "disables fog in GL while the game clips like the fog is still on"
    const int32_t* editMode;    // the world editor edits (fog stays off unless showfog)
    const int* createbins;      // a "-createbins" run: missing essentials are not reported
    int* novbos;                // set when the driver has no vertex buffer objects
    int* noPBuffers;            // set when it has no pbuffers
    const uint32_t* rendererState;  // bit 0: the main thread finished the renderer's start
    const int32_t* iamanartist;     // the artists' depth test alternates by frame
    const int32_t* wireframe;
    const int32_t* texoff;          // splats drawn with the white texture
    // Post-processing and ambient occlusion.
    const int32_t* hdrthumb = nullptr;    // "show HDR thumbnails"
    const int32_t* useMRTs = nullptr;     // the depth of field reads the scene's extra colour buffer
    const int32_t* renderdump = nullptr;  // the frame's buffers are written as pictures
    const float* nearz = nullptr;         // the camera's near and far planes
    const float* farz = nullptr;
    int32_t* newFeatureToggle = nullptr;  // a demonstration request (1..3), cleared once taken
    int32_t* forceCubeFace = nullptr;     // held at 0 while the demonstration's wipes move
    // The graphics frame's time step in 30ths of a second: clamped to 30, and as measured.
    const float* frameTimeStep = nullptr;
    const float* frameTime = nullptr;
    int* ambientStrength = nullptr;  // the ambient-occlusion setting, 0 once its buffers fail
    // The frame-time graph's switch (1 SWAP, 2 GPU, 4 CPU, 8 SLI) and the interface's top margin.
    const int32_t* graphfps = nullptr;
    const float* topMargin = nullptr;
};

struct RtHooks {
    // The shell: the game window the context is made on.
    PlatWindow* (*gameWindow)() = nullptr;
    // Main thread: shows a record the render thread posted (type 3 error, 4 alert) and frees it.
    void (*showMessage)(int type, void* record) = nullptr;
    // Render thread, after every swap: one frame fewer in flight, the frame-done event signalled.
    void (*frameDone)() = nullptr;
    // Graphics frame: the default graphics settings saved for the next start.
    void (*saveDefaultSettings)() = nullptr;
    // The shell's orderly exit (the game window destroyed first); does not return.
    void (*exitProcess)(int code) = nullptr;
    // Shader code: the CgFX layer's start and shutdown, the compiled-shader cache rebuild, the
    // deletion and rebuild of the shader sets, the reload of one effect file.
    void (*cgfxStartup)() = nullptr;
    void (*cgfxShutdown)() = nullptr;
    void (*shaderCacheRebuild)() = nullptr;
    void (*shaderSetsDelete)() = nullptr;
    void (*shaderInitFixedFunction)() = nullptr;
    void (*shaderInitVertexPrograms)() = nullptr;
    void (*cgfxReloadEffect)(const char* path) = nullptr;
    // Shader code: non-zero while a Cg shader mode is selected (render command 81).
    int (*shaderMode)() = nullptr;
    // Render targets: the window becomes the render target again, every pbuffer deleted.
    void (*windowMakeCurrent)() = nullptr;
    void (*deleteAllPBuffers)() = nullptr;
    // Blend-mode layer: the plain vertex-colour drawing set-up of the debug primitives, and the
    // pending texture-environment set-up of the TEX_ENV_COMBINE path.
    void (*plainColorSetup)() = nullptr;
    void (*applyTexEnv)() = nullptr;
    // CgFX layer: draws an atlas record (render command 55).
    void (*cgfxDrawAtlas)(void* record) = nullptr;
    // The file layer: adds a folder to the folder cache unless it is a registered data folder.
    void (*addShaderFolder)(const char* folder) = nullptr;
    // Graphics frame: one line of the open tweak menu, at (x, y) from the top in the colour,
    // for the frame's 2-D debug text. Called on the render thread at every swap while the menu
    // is open, so the installer hands the line over to the thread that draws the text.
    void (*tweakText)(float x, float y, uint8_t r, uint8_t g, uint8_t b, const char* text) = nullptr;
    // Graphics frame: a white line of the frame's 2-D debug text at a text cell (8 pixels a cell),
    // written on the render thread (the post-processing thumbnails' labels); handed over like
    // the tweak menu's lines.
    void (*debugText)(int column, int row, const char* text) = nullptr;
};

// The context layer as the render thread calls it (platform/media/glcontext.h by default).
struct RtPlatform {
    // major 0: a legacy context. Null when none can be made; current on success.
    PlatGlContext* (*createContext)(PlatWindow* window, int major, int minor);
    void (*destroyContext)(PlatGlContext* context);
    bool (*makeCurrent)(PlatWindow* window, PlatGlContext* context);
    bool (*loadApi)();  // fills the GL call table once a context is current
    void (*swap)(PlatWindow* window);
    bool (*setSwapInterval)(int interval);
    bool (*getGammaRamp)(PlatWindow* window, uint16_t* red, uint16_t* green, uint16_t* blue);
    bool (*setGammaRamp)(PlatWindow* window, const uint16_t* red, const uint16_t* green,
                         const uint16_t* blue);
    double (*milliseconds)();  // the swap's frame timer
    void (*sleepMs)(uint32_t ms);
    // What the GL information file lists (platform/media/glinfo.h), and the per-user folder
    // it is written to.
    int (*pixelFormats)(PlatPixelFormat* out, int max) = nullptr;
    int (*displayDevices)(PlatDisplayDevice* out, int max) = nullptr;
    const char* (*glxExtensions)() = nullptr;
    const char* (*gluVersion)() = nullptr;
    const char* (*gluExtensions)() = nullptr;
    bool (*stateFolder)(char* buf, std::size_t size) = nullptr;
};

void rtSetSettings(const RtSettings& settings);
const RtSettings& rtSettings();
void rtSetHooks(const RtHooks& hooks);
const RtHooks& rtHooks();
RtPlatform& rtPlatform();
// The desktop's functions the platform table starts out holding.
RtPlatform rtPlatformDefaults();
// Settings, hooks and platform back to their defaults (tests).
void rtResetHooks();
