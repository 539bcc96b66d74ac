// The context on the game window, the swap, gamma and vertical sync.
#include "renderthread/rtwin.h"
#include "core/standin.h"
#include "renderthread/rtstats.h"

#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtgraphfps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rttweak.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtpostprocess.h"
#include "renderthread/rtssao.h"
#include "renderthread/rtsunflare.h"
#include "renderthread/wcw.h"
#include "system/error.h"
#include "system/errordialog.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

PlatWindow* g_window = nullptr;  // the window the context draws on; null: detached
PlatGlContext* g_context = nullptr;
GLuint g_fences[kRtSyncPoints] = {};
GLuint g_queries[kRtSyncPoints] = {};
bool g_fencesValid = false, g_queriesValid = false;
RtGamma g_saved{}, g_applied{};
bool g_gammaSaved = false;
float g_lastGamma = 0.0f;
int g_alternator = 0;
RtGlStrings g_strings{};
RtFrameHistory g_history{};
bool g_timerStarted = false;
double g_timerStart = 0.0;
int g_lastWaited = -1;
std::atomic<bool> g_failed{false};

double frameMs() {
    double now = rtPlatform().milliseconds();
    if (!g_timerStarted) {
        g_timerStarted = true;
        g_timerStart = now;
    }
    return now - g_timerStart;
}

void copyString(char (&out)[128], GLenum which) {
    const PlatGlApi& gl = platGl();
    const GLubyte* s = gl.GetString ? gl.GetString(which) : nullptr;
    std::snprintf(out, sizeof out, "%s", s ? reinterpret_cast<const char*>(s) : "");
}

bool makeContextCurrent() {
    RtPlatform& p = rtPlatform();
    if (p.makeCurrent(g_window, g_context) && p.loadApi()) return true;
    p.destroyContext(g_context);
    g_context = nullptr;
    return false;
}

void saveGammaRamp() {
    if (!g_window) return;
    g_gammaSaved = rtPlatform().getGammaRamp(g_window, g_saved.red, g_saved.green, g_saved.blue);
}

// The error box: no title, the error icon, one OK button. Its line goes to the console first,
// for a desktop that shows no box.
void contextFailedBox() {
    std::fprintf(stderr, "%s\n", kRtContextFailedText);
    std::fflush(stderr);
    static constexpr DialogButton kOk[] = {{kDialogIdOk, "OK", true, true}};
    DialogBoxRequest request{};
    request.caption = "";
    request.text = kRtContextFailedText;
    request.icon = DialogIcon::Error;
    request.buttons = kOk;
    request.buttonCount = 1;
    int pressed = -1;
    dialogShowBox(&request, &pressed);
}

void failedOnMainThread(void*) {
    const RtHooks& hooks = rtHooks();
    contextFailedBox();
    VTR_CALL_HOOK(hooks, saveDefaultSettings);
    VTR_CALL_HOOK(hooks, exitProcess, 0);
    std::fflush(nullptr);
    std::_Exit(0);
}

[[noreturn]] void contextFailed() {
    // The render thread cannot show a box or take the window down: the main thread does, and
    // leaves the process. Until then the queue is gone, so the exit queues nothing.
    g_failed.store(true, std::memory_order_release);
    rdrPostCall(&failedOnMainThread, nullptr, 0);
    for (;;) rtPlatform().sleepMs(1000);
}

bool syncPointsOn() {
    return g_fencesValid || g_queriesValid;
}

bool useFences() {
    return *rtSettings().usenvfence && g_fencesValid;
}

void setSyncPoint(int slot) {
    const PlatGlApi& gl = platGl();
    if (useFences()) {
        gl.SetFenceNV(g_fences[slot], GL_ALL_COMPLETED_NV);
    } else if ((rdr_caps.rdrCapsFlags & kRdrCapsOcclusionQuery) && g_queriesValid) {
        gl.BeginQueryARB(GL_SAMPLES_PASSED_ARB, g_queries[slot]);
        gl.EndQueryARB(GL_SAMPLES_PASSED_ARB);
    }
}

void waitSyncPoint(int slot) {
    const PlatGlApi& gl = platGl();
    g_lastWaited = slot;
    if (useFences()) {
        gl.FinishFenceNV(g_fences[slot]);
    } else if (g_queriesValid) {
        GLuint result = 0;
        gl.GetQueryObjectuivARB(g_queries[slot], GL_QUERY_RESULT_ARB, &result);
    }
}

// False when the sync point is not yet reached; with no mechanism, nothing is tested.
bool testSyncPoint(int slot, bool* tested) {
    const PlatGlApi& gl = platGl();
    *tested = true;
    if (useFences()) return gl.TestFenceNV(g_fences[slot]) == GL_TRUE;
    if (g_queriesValid) {
        GLuint available = 0;
        gl.GetQueryObjectuivARB(g_queries[slot], GL_QUERY_RESULT_AVAILABLE_ARB, &available);
        return available != 0;
    }
    *tested = false;
    return true;
}

void applyRamp(const RtGamma& ramp) {
    if (g_window) rtPlatform().setGammaRamp(g_window, ramp.red, ramp.green, ramp.blue);
}

}  // namespace

bool rtCreateContext(bool skipLegacy) {
    RtPlatform& p = rtPlatform();
    // The visual was chosen with the window: there is no pixel format step.
    if (!g_window) return false;
    if (!skipLegacy) {
        if (g_context) p.destroyContext(g_context);
        g_context = p.createContext(g_window, 0, 0);
        if (!g_context || !makeContextCurrent()) return false;
    }
    bool attributes = platGl().extensionSupported && platGl().extensionSupported("GLX_ARB_create_context");
    if (g_context) p.destroyContext(g_context);
    g_context = nullptr;
    if (attributes) g_context = p.createContext(g_window, 3, 0);
    // A failed attribute context falls back to a legacy one without a word.
    if (!g_context) g_context = p.createContext(g_window, 0, 0);
    if (!g_context || !makeContextCurrent()) return false;
    // A new context starts from GL's defaults: the state cache must not keep the last one's.
    WCW_Resync();
    return true;
}

void rtInitGLContext() {
    if (!g_window) {
        // The power-connector check of one maker's control-panel library has no Linux form.
        g_window = VTR_CALL_HOOK(rtHooks(), gameWindow);
        if (!rtCreateContext(false)) contextFailed();
        rtPrintGLStrings();
    }
    saveGammaRamp();
}

void rtMakeCurrent(PlatGlContext* context, bool withWindow, float timeoutSeconds) {
    RtPlatform& p = rtPlatform();
    PlatWindow* window = withWindow ? g_window : nullptr;
    if (!p.makeCurrent(window, context)) {
        double start = p.milliseconds();
        while (!p.makeCurrent(window, context)) {
            if (p.milliseconds() - start > double(timeoutSeconds) * 1000.0)
                FatalErrorf("wglMakeCurrent failed for %f seconds", double(timeoutSeconds));
            p.sleepMs(1);
        }
    }
    if (context) wcwResyncTextureState();
}

void rtMakeCurrentWindow() {
    rtMakeCurrent(g_context, true, kRtWindowTimeout);
}

void rtPrintGLStrings() {
    const PlatGlApi& gl = platGl();
    copyString(g_strings.vendor, GL_VENDOR);
    copyString(g_strings.renderer, GL_RENDERER);
    copyString(g_strings.version, GL_VERSION);
    std::printf("OpenGL vendor string: %s\n", g_strings.vendor);
    std::printf("OpenGL renderer string: %s\n", g_strings.renderer);
    std::printf("OpenGL version string: %s\n", g_strings.version);
    auto has = [&gl](const char* name) { return gl.extensionSupported && gl.extensionSupported(name); };
    g_fencesValid = false;
    g_queriesValid = false;
    if (has("GL_NV_vertex_program") && has("GL_NV_fence")) {
        gl.GenFencesNV(kRtSyncPoints, g_fences);
        for (GLuint fence : g_fences) gl.SetFenceNV(fence, GL_ALL_COMPLETED_NV);
        g_fencesValid = true;
    }
    if (has("GL_ARB_occlusion_query")) {
        gl.GenQueriesARB(kRtSyncPoints, g_queries);
        // Every sync point has completed once before the first frame.
        for (GLuint query : g_queries) {
            gl.BeginQueryARB(GL_SAMPLES_PASSED_ARB, query);
            gl.EndQueryARB(GL_SAMPLES_PASSED_ARB);
        }
        g_queriesValid = true;
    }
}

bool rtContextFailed() {
    return g_failed.load(std::memory_order_acquire);
}

void rtSwapBuffersCmd(void*) {
    const PlatGlApi& gl = platGl();
    const int i = g_history.index;
    const int slot = int(rtState().frameNumber % kRtSyncPoints);
    // The limit is a byte of the frame settings: beyond the ring of sync points it would index
    // outside it, so it waits at most on this frame's own.
    const int limit = std::min(rtSliLimit(), kRtSyncPoints);
    g_history.start[i] = float(frameMs());
    setSyncPoint(slot);
    int lag = 0;
    if (limit > 0 && syncPointsOn()) {
        int j = (slot + kRtSyncPoints - limit) % kRtSyncPoints;
        waitSyncPoint(j);
        for (int k = 0; k < limit; ++k) {
            j = (j + 1) % kRtSyncPoints;
            bool tested = false;
            if (!testSyncPoint(j, &tested)) ++lag;
            if (!tested) break;
        }
    }
    rtGraphFps();
    tweakDraw();  // the open tweak menu joins the frame's debug text
    g_history.beforeSwap[i] = float(frameMs());
    if (gl.GetError) gl.GetError();  // a pending error is dropped before the swap
    if (g_window) rtPlatform().swap(g_window);
    g_history.afterSwap[i] = float(frameMs());
    g_history.lag[i] = float(lag);
    // A frame terminator exists only under one maker's GL debugger: nothing to call here.
    g_history.index = (i + 1) & (kRtHistory - 1);
    g_timerStart = rtPlatform().milliseconds();  // the frame timer restarts
    rtFrameStatsPublish();
    VTR_CALL_HOOK(rtHooks(), frameDone);
}

void rtSetGammaCmd(void* payload) {
    float gamma = 0.0f;
    std::memcpy(&gamma, payload, sizeof gamma);
    if (gamma <= 0.1f || gamma == g_lastGamma) return;
    const float g = std::clamp(gamma, 0.3f, 3.0f);
    for (int k = 0; k < kRtGammaEntries; ++k) {
        double v = std::pow((k + 1) * 0.00390625, double(g)) * 65535.0 + 0.5;
        v = std::clamp(v, 0.0, 65535.0);
        g_applied.red[k] = g_applied.green[k] = g_applied.blue[k] = uint16_t(v);
    }
    g_lastGamma = gamma;
    g_alternator ^= 1;
    // Some drivers ignore a ramp equal to the one they hold.
    g_applied.red[1] = uint16_t(g_applied.red[1] + g_alternator);
    applyRamp(g_applied);  // a refused ramp is ignored
}

void rtForgetGammaCmd(void*) {
    g_lastGamma = -100.0f;
}

void rtRestoreGammaCmd(void*) {
    if (g_window && g_gammaSaved) applyRamp(g_saved);
}

void rtSetVsyncCmd(void* payload) {
    int32_t on = 0;
    std::memcpy(&on, payload, sizeof on);
    rtPlatform().setSwapInterval(on ? 1 : 0);  // a driver without swap control refuses: ignored
}

void rtReleaseContextCmd(void*) {
    const RtHooks& hooks = rtHooks();
    VTR_CALL_HOOK(hooks, cgfxShutdown);
    RtPlatform& p = rtPlatform();
    if (g_context) {
        // Query objects, targets and textures die with the context.
        rtSunFlareReset();
        rtPostprocessReset();
        rtSsaoFree();
        rtSsaoReset();
        if (rdr_caps.chip) {
            VTR_CALL_HOOK(hooks, windowMakeCurrent);
            VTR_CALL_HOOK(hooks, deleteAllPBuffers);
        }
        p.makeCurrent(nullptr, nullptr);
        p.destroyContext(g_context);
        g_context = nullptr;
    }
    g_window = nullptr;
}

void rtDetachWindowCmd(void*) {
    VTR_CALL_HOOK(rtHooks(), windowMakeCurrent);
    rtMakeCurrent(nullptr, true, kRtWindowTimeout);
    g_window = nullptr;
}

void rtAttachWindowCmd(void*) {
    if (g_window) return;
    g_window = VTR_CALL_HOOK(rtHooks(), gameWindow);
    if (!rtCreateContext(true)) contextFailed();
    rtPrintGLStrings();
}

const RtGamma& rtAppliedGamma() {
    return g_applied;
}

const RtFrameHistory& rtFrameHistory() {
    return g_history;
}

int rtLastWaitedSyncPoint() {
    return g_lastWaited;
}

const RtGlStrings& rtGlStrings() {
    return g_strings;
}

bool rtHasContext() {
    return g_context != nullptr;
}

bool rtWindowAttached() {
    return g_window != nullptr;
}

void rtWinReset() {
    if (g_context) rtPlatform().destroyContext(g_context);
    g_context = nullptr;
    g_window = nullptr;
    g_fencesValid = g_queriesValid = false;
    g_gammaSaved = false;
    g_lastGamma = 0.0f;
    g_alternator = 0;
    g_history = RtFrameHistory{};
    g_timerStarted = false;
    g_lastWaited = -1;
    g_failed.store(false);
}

void rtSetGlStringsForTest(const RtGlStrings& strings) {
    g_strings = strings;
}
