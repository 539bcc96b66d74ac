// The frame's main off-screen buffer and ambient-occlusion request.
#include "graphics/mainbuffer.h"

#include "graphics/gfxframe.h"
#include "graphics/gfxsettings.h"
#include "graphics/gfxview.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderthread/rtpbuffer.h"

namespace {

// No supersampling, 24 depth bits, no mip levels.
constexpr int kAaLevel = 1;
constexpr int kDepthBits = 24;

PBuffer g_scene{};
bool g_asked = false;

// The frame counts the scene's own colour among its colour targets; the target counts only
// the extra ones.
void init(int width, int height, int flags, int samples, int stencilBits, int colorTargets, bool) {
    pbufferInit(&g_scene, stencilBits, width, height, uint32_t(flags), samples, kAaLevel, kDepthBits,
                colorTargets > 1 ? colorTargets - 1 : 0, 0);
    g_asked = true;
}

void remove() {
    if (!g_asked) return;
    pbufferDelete(&g_scene);
    g_scene = PBuffer{};
    g_asked = false;
}

void sendAmbientOcclusion() {
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);  // the capture's size while one runs
    const GfxLiveSettings& live = gfxLiveSettings();
    rdrSendAmbientOcclusion(width, height, live.ambientStrength, live.ambientResolution, live.ambientBlur);
}

}  // namespace

PBuffer* gfxMainBufferScene() {
    return g_asked ? &g_scene : nullptr;
}

void gfxMainBufferInstall() {
    GfxFrameSteps& s = gfxFrameSteps();
    s.mainBufferInit = &init;
    s.mainBufferMakeCurrent = [] { rdrPbufferMakeCurrent(&g_scene); };
    s.mainBufferDelete = &remove;
    s.mainBufferTarget = &gfxMainBufferScene;
    s.ambientOcclusion = &sendAmbientOcclusion;
}

void gfxMainBufferReset() {
    g_scene = PBuffer{};
    g_asked = false;
}
