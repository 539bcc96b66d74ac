// Fog through the cache. With fog computed in the fragment program GL_FOG stays on once on and
// "off" pushes the fog out of sight, keeping the start and end that were in force.
#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/wcw.h"
#include "renderthread/wcwinternal.h"

#include <cstring>

namespace {

constexpr float kFarStart = 1000000.0f;
constexpr float kFarEnd = 1000001.0f;
constexpr float kDefaultStart = 1000.0f;
constexpr float kDefaultEnd = 2000.0f;

WcwFog g_own{};
int g_overflows = 0, g_underflows = 0;
WcwFog* g_current = nullptr;

const PlatGlApi& gl() {
    return platGl();
}

bool fogInProgram() {
    return (rdr_caps.chip & kRdrChipArbFp) != 0;
}

int effective(int request) {
    const RtSettings& s = rtSettings();
    if (!request) return 0;
    if (*s.editMode && !*s.showfog) return 0;
    if (*s.ortho || *s.noFog) return 0;
    if (wcwCurrentFog()->forcedOff) return 0;
    return 1;
}

}  // namespace

WcwFog* wcwCurrentFog() {
    if (!g_current) {
        g_current = &g_own;
        WCW_InitFog(&g_own);
        g_own.requested = 1;
    }
    return g_current;
}

int wcwFogOverflows() {
    return g_overflows;
}

int wcwFogUnderflows() {
    return g_underflows;
}

void wcwFogReset() {
    g_overflows = g_underflows = 0;
    g_own = WcwFog{};
    g_current = nullptr;
}

void WCW_InitFog(WcwFog* fog) {
    *fog = WcwFog{};
    fog->enabled = 0;
    fog->density = 1.0f;
    fog->start = fog->end = -1.0f;
    fog->mode = float(GL_LINEAR);
    fog->savedStart = fog->savedEnd = -1.0f;
    for (float& c : fog->color) c = 1.0f;
    for (float& c : fog->colorSent) c = 1.0f;
    fog->requested = 1;
}

void WCW_EnableFog(int request) {
    WcwFog* fog = wcwCurrentFog();
    fog->requested = request;
    const int on = effective(request);
    if (on == fog->enabled) return;
    if (!fogInProgram()) {
        if (on) gl().Enable(GL_FOG);
        else gl().Disable(GL_FOG);
    } else {
        if (!fog->glOnOnce) {
            gl().Enable(GL_FOG);
            // Pushing the range away hides fog only in linear mode; draws without a fragment
            // program (plain modulate, the 2-D pass) use GL's own fog, whose mode starts as
            // GL_EXP, so the cached mode is sent with it.
            gl().Fogf(GL_FOG_MODE, fog->mode);
            fog->glOnOnce = 1;
        }
        if (!on) {
            fog->savedStart = fog->start;
            fog->savedEnd = fog->end;
            fog->start = kFarStart;
            fog->end = kFarEnd;
        } else {
            fog->start = fog->savedStart >= 0.0f ? fog->savedStart : kDefaultStart;
            fog->end = fog->savedEnd >= 0.0f ? fog->savedEnd : kDefaultEnd;
        }
        gl().Fogf(GL_FOG_START, fog->start);
        gl().Fogf(GL_FOG_END, fog->end);
    }
    fog->enabled = on;
}

void WCW_Fogf(GLenum parameter, float value) {
    WcwFog* fog = wcwCurrentFog();
    float* cached = nullptr;
    switch (parameter) {
    case GL_FOG_DENSITY: cached = &fog->density; break;
    case GL_FOG_START: cached = &fog->start; break;
    case GL_FOG_END: cached = &fog->end; break;
    case GL_FOG_MODE: cached = &fog->mode; break;
    default: return;
    }
    if (fogInProgram() && fog->enabled == 0 && (parameter == GL_FOG_START || parameter == GL_FOG_END)) {
        // Fog is pushed out of sight: the value takes effect when fog is next on.
        (parameter == GL_FOG_START ? fog->savedStart : fog->savedEnd) = value;
        return;
    }
    if (*cached == value) return;
    *cached = value;
    gl().Fogf(parameter, value);
}

void WCW_FogColor(const float color[3]) {
    WcwFog* fog = wcwCurrentFog();
    if (std::memcmp(fog->color, color, sizeof fog->color) == 0 && fog->colorSent[3] == 1.0f &&
        std::memcmp(fog->colorSent, color, sizeof fog->color) == 0)
        return;
    std::memcpy(fog->color, color, sizeof fog->color);
    const float sent[4] = {color[0], color[1], color[2], 1.0f};
    std::memcpy(fog->colorSent, sent, sizeof sent);
    gl().Fogfv(GL_FOG_COLOR, sent);
}

void WCW_PushFog() {
    WcwFog* fog = wcwCurrentFog();
    // "Fog stack overflow.\n" goes to the no-op debug print; deeper levels store nothing.
    if (fog->depth < kWcwFogStack) fog->stack[fog->depth] = fog->enabled > 0 ? 1 : 0;
    else ++g_overflows;
    WCW_EnableFog(0);
    ++fog->depth;
}

void WCW_PopFog() {
    WcwFog* fog = wcwCurrentFog();
    if (fog->depth > 0) {
        --fog->depth;
        // A level pushed beyond the stack's four restores the deepest one kept.
        WCW_EnableFog(fog->stack[fog->depth < kWcwFogStack ? fog->depth : kWcwFogStack - 1]);
    } else {
        // "Fog stack underflow.\n" goes to the no-op debug print.
        ++g_underflows;
        WCW_EnableFog(fog->stack[0]);
    }
}

void WCW_SetFogForcedOff(int flag) {
    wcwCurrentFog()->forcedOff = flag;
    WCW_EnableFog(1);
}

void WCW_ApplyFog(WcwFog* fog) {
    g_current = fog;
    gl().Fogf(GL_FOG_DENSITY, fog->density);
    gl().Fogf(GL_FOG_START, fog->start);
    gl().Fogf(GL_FOG_END, fog->end);
    gl().Fogf(GL_FOG_MODE, fog->mode);
    const float sent[4] = {fog->color[0], fog->color[1], fog->color[2], 1.0f};
    std::memcpy(fog->colorSent, sent, sizeof sent);
    gl().Fogfv(GL_FOG_COLOR, sent);
    fog->glOnOnce = 0;
    const int request = fog->requested;
    fog->enabled = -1;
    WCW_EnableFog(request);
}
