// The render thread's settings block, hooks and context layer, with their defaults.
#include "renderthread/rthooks.h"

#include "platform/clock.h"
#include "platform/media/glapi.h"
#include "platform/fs.h"
#include "platform/media/glcontext.h"
#include "platform/media/glinfo.h"
#include "platform/media/window.h"
#include "platform/thread.h"

namespace {

// Targets for settings nobody has supplied. Several pointers may share one of these, which works
// because they are constants.
const int32_t kZero = 0;
const float kZeroFloat = 0.0f;
const int kZeroInt = 0;
const uint32_t kZeroWord = 0;
int g_ownNoVbos = 0;
int g_ownNoPBuffers = 0;
// This and the next two are variables, so a value may be stored in them; rtResetHooks sets them
// back to zero.
int32_t g_ownNewFeatureToggle = 0;
int32_t g_ownForceCubeFace = 0;
int g_ownAmbientStrength = 0;
const float kTopMargin = 20.0f;  // the interface's top margin before it says otherwise

RtSettings defaultSettings() {
    // The first thirteen members are filled by position, so this list must follow their
    // declaration order in RtSettings. Many share a type, and the compiler would not notice two of
    // them swapped. The remaining members are set by name below.
    RtSettings s{&kZero, &kZeroFloat, &kZero, &kZero, &kZero, &kZero, &kZeroInt, &g_ownNoVbos,
                 &g_ownNoPBuffers, &kZeroWord, &kZero, &kZero, &kZero};
    s.hdrthumb = s.useMRTs = s.renderdump = &kZero;
    s.nearz = s.farz = s.frameTimeStep = s.frameTime = &kZeroFloat;
    s.newFeatureToggle = &g_ownNewFeatureToggle;
    s.forceCubeFace = &g_ownForceCubeFace;
    s.ambientStrength = &g_ownAmbientStrength;
    s.graphfps = &kZero;
    s.topMargin = &kTopMargin;
    return s;
}

RtPlatform defaultPlatform() {
    // Also filled by position, so the order must match RtPlatform. The clock entry converts ticks
    // to milliseconds and goes to double before multiplying, which avoids integer overflow and
    // keeps fractions: at 1,000,000 ticks per second, 2,500 ticks are 2.5 ms.
    return RtPlatform{
        &platGlContextCreateVersion,
        &platGlContextDestroy,
        &platGlMakeCurrent,
        &platGlLoadApi,
        &platGlSwap,
        &platGlSetSwapInterval,
        &platWindowGetGammaRamp,
        &platWindowSetGammaRamp,
        [] { return double(clockCounter()) * 1000.0 / double(kClockCounterFrequency); },
        &threadSleepMs,
        &platGlPixelFormats,
        &platDisplayDevices,
        &platGlxExtensions,
        &platGluVersion,
        &platGluExtensions,
        &fsStateDir,
    };
}

// Starts with every pointer set, so settings can be read before rtSetSettings is ever called.
RtSettings g_settings = defaultSettings();
RtHooks g_hooks;

}  // namespace

// Stores pointers, not values: the variables behind them must outlive their use here, and later
// changes to them take effect without another call. The whole block is replaced, so a member left
// null returns to its default even if an earlier call had supplied it. Readers such as rtGraphFps
// depend on this filling and dereference without a null test.
void rtSetSettings(const RtSettings& settings) {
    RtSettings s = settings;
    const RtSettings d = defaultSettings();
    // A pointer left null keeps the render thread's own zero.
    if (!s.usenvfence) s.usenvfence = d.usenvfence;
    if (!s.texLodBias) s.texLodBias = d.texLodBias;
    if (!s.showfog) s.showfog = d.showfog;
    if (!s.ortho) s.ortho = d.ortho;
    if (!s.noFog) s.noFog = d.noFog;
    if (!s.editMode) s.editMode = d.editMode;
    if (!s.createbins) s.createbins = d.createbins;
    if (!s.novbos) s.novbos = d.novbos;
    if (!s.noPBuffers) s.noPBuffers = d.noPBuffers;
    if (!s.rendererState) s.rendererState = d.rendererState;
    if (!s.iamanartist) s.iamanartist = d.iamanartist;
    if (!s.wireframe) s.wireframe = d.wireframe;
    if (!s.texoff) s.texoff = d.texoff;
    if (!s.hdrthumb) s.hdrthumb = d.hdrthumb;
    if (!s.useMRTs) s.useMRTs = d.useMRTs;
    if (!s.renderdump) s.renderdump = d.renderdump;
    if (!s.nearz) s.nearz = d.nearz;
    if (!s.farz) s.farz = d.farz;
    if (!s.newFeatureToggle) s.newFeatureToggle = d.newFeatureToggle;
    if (!s.forceCubeFace) s.forceCubeFace = d.forceCubeFace;
    if (!s.frameTimeStep) s.frameTimeStep = d.frameTimeStep;
    if (!s.frameTime) s.frameTime = d.frameTime;
    if (!s.ambientStrength) s.ambientStrength = d.ambientStrength;
    if (!s.graphfps) s.graphfps = d.graphfps;
    // The fallback here is 20, not zero.
    if (!s.topMargin) s.topMargin = d.topMargin;
    g_settings = s;
}

const RtSettings& rtSettings() {
    return g_settings;
}

// Replaces the whole table; hooks from an earlier call that are absent from the new one are gone.
void rtSetHooks(const RtHooks& hooks) {
    g_hooks = hooks;
}

const RtHooks& rtHooks() {
    return g_hooks;
}

RtPlatform rtPlatformDefaults() { return defaultPlatform(); }

// Built on first use. The reference is writable, so a caller can exchange single entries and leave
// the others at their defaults.
RtPlatform& rtPlatform() {
    static RtPlatform platform = rtPlatformDefaults();
    return platform;
}

// Pointers and hooks go back to their defaults. The three variables are zeroed as well, because
// the default settings point at them and would otherwise still show values stored earlier.
void rtResetHooks() {
    g_ownNewFeatureToggle = g_ownForceCubeFace = 0;
    g_ownAmbientStrength = 0;
    g_settings = defaultSettings();
    g_hooks = RtHooks{};
    rtPlatform() = rtPlatformDefaults();
}
