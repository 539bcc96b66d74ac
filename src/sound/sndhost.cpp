// The sound system's table of needs from above, with its defaults.
#include "sound/sndhost.h"

#include "file/conprint.h"

namespace {

// Keeps the one table of callbacks through which the sound code asks about the listener, the
// loading screen, the world and the clock. The small functions here stand in for callbacks that
// are not installed, and g_host starts as a full set of them. sndSetHost replaces the table and
// fills its gaps, so callers of sndHost can call a member without a null test.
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
int noWorld() { return 0; }
void noRoots(void (*)(const void*, void*), void*) {}
bool noView(const void*, SoundGroupView*) { return false; }
void noChildren(const void*, void (*)(const void*, int, void*), void*) {}
float midnight() { return 0.0f; }
void printErrors(const char* title, const char* text) { conPrintf("%s: %s", title, text); }
void noDebugText(int, int, const char*) {}

// Filled by position, so the order must match the members of SoundHost. Swapping two of the same
// type, such as nothingMissing and focused, would still compile.
constexpr SoundHost kDefaults{&noVelocity, &alwaysAudible, &noFade, &oneTick,
                              &nothingMissing, &noGroups, &nothingToFree, &focused,
                              &noWorld, &noRoots, &noView, &noChildren, &midnight, &printErrors, &noDebugText};
SoundHost g_host = kDefaults;

}  // namespace

const SoundHost& sndHost() { return g_host; }

void sndSetHost(const SoundHost& host) {
    // The whole table is replaced first, so a member left null returns to its default rather than
    // keeping what an earlier call installed.
    g_host = host;
    if (!g_host.listenerVelocity) g_host.listenerVelocity = kDefaults.listenerVelocity;
    if (!g_host.canHear) g_host.canHear = kDefaults.canHear;
    if (!g_host.loadScreenFade) g_host.loadScreenFade = kDefaults.loadScreenFade;
    if (!g_host.frameTimeStep) g_host.frameTimeStep = kDefaults.frameTimeStep;
    if (!g_host.stagedDataMissing) g_host.stagedDataMissing = kDefaults.stagedDataMissing;
    if (!g_host.loadGroupDefs) g_host.loadGroupDefs = kDefaults.loadGroupDefs;
    if (!g_host.freeGroupDefs) g_host.freeGroupDefs = kDefaults.freeGroupDefs;
    if (!g_host.hasFocus) g_host.hasFocus = kDefaults.hasFocus;
    if (!g_host.worldLoadCounter) g_host.worldLoadCounter = kDefaults.worldLoadCounter;
    if (!g_host.worldRoots) g_host.worldRoots = kDefaults.worldRoots;
    if (!g_host.groupView) g_host.groupView = kDefaults.groupView;
    if (!g_host.groupChildren) g_host.groupChildren = kDefaults.groupChildren;
    if (!g_host.timeOfDay) g_host.timeOfDay = kDefaults.timeOfDay;
    if (!g_host.scriptErrors) g_host.scriptErrors = kDefaults.scriptErrors;
    if (!g_host.debugText) g_host.debugText = kDefaults.debugText;
}
