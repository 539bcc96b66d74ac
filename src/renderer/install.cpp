// Start-up wiring of the renderer: the shell's render queue through the render thread's ring, and
// what the render thread reads of the shell and the graphics frame (its settings block and hooks).
#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/subsystems.h"
#include "app/window.h"
#include "entity/entclientsvc.h"
#include "file/file.h"
#include "platform/media/window.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrinstall.h"
#include "renderer/texinstall.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rttexenv.h"
#include "renderthread/rtshader.h"
#include "renderthread/rtshadersets.h"
#include "renderthread/rtshadow.h"
#include "renderthread/rttweak.h"
#include "renderthread/rtwin.h"

#include <cstring>

namespace {

void installRenderThread() {
    RtSettings settings{};
    settings.usenvfence = &g_gameVars.usenvfence;
    settings.texLodBias = &g_gameVars.texLodBias;
    settings.ortho = &g_gameVars.ortho;
    settings.noFog = &g_gameVars.noFog;
    settings.createbins = &g_createBins;
    settings.novbos = &g_noVbos;
    settings.noPBuffers = &g_noPBuffers;
    settings.rendererState = &g_rendererState;
    settings.iamanartist = &g_gameVars.iamanartist;
    settings.wireframe = &g_gameVars.wireframe;
    settings.texoff = &g_gameVars.texoff;
    settings.hdrthumb = &g_gameVars.hdrthumb;
    settings.useMRTs = &g_gameVars.useMRTs;
    settings.renderdump = &g_gameVars.renderdump;
    settings.nearz = &g_gameVars.nearz;
    settings.farz = &g_gameVars.farz;
    settings.newFeatureToggle = &g_gameVars.newfeaturetoggle;
    settings.forceCubeFace = &g_gameVars.forceCubeFace;
    settings.graphfps = &g_gameVars.graphfps;
    // The graphics frame adds its time steps and the ambient-occlusion setting.
    const RtSettings& before = rtSettings();
    settings.frameTimeStep = before.frameTimeStep;
    settings.frameTime = before.frameTime;
    settings.ambientStrength = before.ambientStrength;
    rtSetSettings(settings);

    RtHooks hooks = rtHooks();
    hooks.gameWindow = [] { return g_gameWindow.window; };
    hooks.showMessage = &renderQueueHandleMessage;
    hooks.frameDone = &renderQueueFrameDone;
    hooks.saveDefaultSettings = [] { svcGraphics().saveDefaultSettings(); };
    // The exit routine takes the game window down itself.
    hooks.exitProcess = &winExit;
    // A shader folder outside the data folders joins them, so its files are found and watched.
    hooks.addShaderFolder = &fileAddDataDir;
    hooks.plainColorSetup = &rtPlainColorSetup;
    hooks.applyTexEnv = &rtApplyTexEnv;
    hooks.windowMakeCurrent = &rtWindowMakeCurrent;
    hooks.deleteAllPBuffers = &rtPbufferDeleteAll;
    rtPbufferSetThrash(&g_gameVars.pbuftest);
    rtShaderInstallHooks(&hooks);
    rtSetHooks(hooks);
    // The program sets narrow the main thread's feature words when programs fail to build.
    rtShaderOptions().featuresAllowed = &rdrFeaturesAllowed;
    rtShaderOptions().featuresEnabled = &rdrFeaturesEnabled;
    RtShaderOptions& options = rtShaderOptions();
    options.shaderCache = &g_gameVars.shaderCache;
    options.writeProcessedShaders = &g_gameVars.writeProcessedShaders;
    options.nvPerfShaders = &g_gameVars.nvPerfShaders;
    options.shaderInitLogging = &g_gameVars.shaderInitLogging;
    options.cgSaveShaderListing = &g_gameVars.cgSaveShaderListing;
    options.shaderTest = &g_gameVars.shadertest;
    // A change of the shadow shader quality reloads the shaders (render command 78).
    options.shadowMapFiltering = &shadowMapSettings().shaderSelect;
    options.dxt5nmNormalMaps.store(g_gameVars.dxt5nmNormalMaps != 0, std::memory_order_relaxed);
}

// The shell's ids of the "useCg" and "dxt5nm" rows.
constexpr int kDevUseCg = 199;
constexpr int kDevDxt5nm = 200;

// The developers' shader commands, as render commands.
void installShaderCommands() {
    DevCmdServices dev = devCmdServices();
    dev.reloadShaders = [] { rdrQueueCmd(RDRCMD_RELOAD_SHADERS); };
    dev.setShaderPath = [](const char* path) {
        const char* text = path ? path : "";
        rdrQueue(RDRCMD_SET_SHADER_PATH, text, std::strlen(text) + 1);
    };
    // The channel is a word the render thread reads at its next load; the caller reloads.
    dev.setDebugChannel = [](int channel) { rtShaderOptions().debugChannel.store(channel, std::memory_order_relaxed); };
    dev.shaderPathSwitch = [](int id, int value) {
        if (id == kDevUseCg) {
            rdrSetUseCg(value);
        } else if (id == kDevDxt5nm) {
            rtShaderOptions().dxt5nmNormalMaps.store(value != 0, std::memory_order_relaxed);
            rdrQueueCmd(RDRCMD_RELOAD_SHADERS);
        }
    };
    dev.tweakMenuKey = [](int key, uint32_t modifiers) {
        if (key <= 0 || key > 255) return;  // key 0 would end the list
        const TweakKeyEvent events[2] = {{uint8_t(key), {}, modifiers}, {0, {}, 0}};
        rdrQueue(RDRCMD_DEBUG_MENU_INPUT, events, sizeof events);
    };
    devCmdSetServices(dev);
}

void installRenderQueue() {
    RenderQueueServices rq = svcRenderQueue();
    // A queue whose context could not be made is gone for the exit that follows.
    rq.exists = [] { return rdrQueueExists() && !rtContextFailed(); };
    rq.send = [](int command, const void* payload, int size) {
        rdrQueue(command, payload, size > 0 ? std::size_t(size) : 0);
    };
    rq.flush = &rdrQueueFlush;
    rq.wake = &rdrQueueWake;
    rq.processMessages = &rdrQueueProcessMessages;
    rq.onRenderThread = &rdrOnRenderThread;
    rq.start = [] {
        // A desktop without OpenGL (the headless driver) gets no renderer: the shell runs on
        // without a render queue, as before one existed.
        if (!platWindowHasOpenGl(g_gameWindow.window)) return;
        rdrSetThreaded(g_startup.renderThreadMode != kRenderThreadOff);
        rdrStartRenderThread();
    };
    rq.postToMainThread = &rdrPostMessage;
    svcSetRenderQueue(rq);
}

bool usesVbos() {
    return (rdr_caps.rdrCapsFlags & kRdrCapsVbo) != 0;
}

void installBufferReleases() {
    EntRenderServices render = entSvcRender();
    render.usesVbos = &usesVbos;
    render.queueFreeVbo = &rdrQueueFreeVbo;
    render.queueFree = &rdrQueueFree;
    entSvcSetRender(render);
}

}  // namespace

void rendererInstall() {
    installRenderThread();
    installRenderQueue();
    installShaderCommands();
    installBufferReleases();
    rendererPathInstall();
    textureLibraryInstall();
    rendererModelInstall();
    rendererReflectionInstall();
}

extern "C" const bool vtrSubsystemRenderer = (appRegisterSubsystem("renderer", 15, &rendererInstall), true);
