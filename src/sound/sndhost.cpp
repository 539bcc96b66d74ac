// The sound system's table of needs from above, with its defaults.
#include "sound/sndhost.h"

namespace {

bool noVelocity(float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    return false;
}
bool alwaysAudible(const float*, const float*) { return true; }
float noFade(bool) { return 1.0f; }
float oneTick() { return 1.0f; }
bool nothingMissing() { return false; }
bool noGroups(SoundDefs*) { return true; }
void nothingToFree(SoundDefs*) {}
bool focused() { return true; }

constexpr SoundHost kDefaults{&noVelocity, &alwaysAudible, &noFade, &oneTick,
                              &nothingMissing, &noGroups, &nothingToFree, &focused};
SoundHost g_host = kDefaults;

}  // namespace

const SoundHost& sndHost() { return g_host; }

void sndSetHost(const SoundHost& host) {
    g_host = host;
    if (!g_host.listenerVelocity) g_host.listenerVelocity = kDefaults.listenerVelocity;
    if (!g_host.canHear) g_host.canHear = kDefaults.canHear;
    if (!g_host.loadScreenFade) g_host.loadScreenFade = kDefaults.loadScreenFade;
    if (!g_host.frameTimeStep) g_host.frameTimeStep = kDefaults.frameTimeStep;
    if (!g_host.stagedDataMissing) g_host.stagedDataMissing = kDefaults.stagedDataMissing;
    if (!g_host.loadGroupDefs) g_host.loadGroupDefs = kDefaults.loadGroupDefs;
    if (!g_host.freeGroupDefs) g_host.freeGroupDefs = kDefaults.freeGroupDefs;
    if (!g_host.hasFocus) g_host.hasFocus = kDefaults.hasFocus;
}
