// Named volumes and neighbourhood properties of the volume lists.
#include "movement/volumes.h"

#include <cstdlib>

#include "app/pophelp.h"
#include "world/collgrid.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

VolumeNamedState g_state;
VolumeHooks g_hooks;

const char* prop(const DefTracker* t, const char* name) {
    return t && t->def ? groupDefFindPropertyValue(t->def, name) : nullptr;
}

bool sameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = char(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return *a == *b;
}

bool listHas(const VolumeEntry* list, int count, const char* named) {
    for (int i = 0; i < count; ++i) {
        const char* other = prop(list[i].volume, "NamedVolume");
        if (other && sameName(other, named)) return true;
    }
    return false;
}

int intProp(const DefTracker* t, const char* name, int otherwise) {
    const char* v = prop(t, name);
    return v ? std::atoi(v) : otherwise;
}

void enter(const DefTracker* t, const char* named) {
    if (sameName(named, "ArenaLobby")) {
        g_state.inArenaLobby = true;
    } else if (sameName(named, "DJ_Architect")) {
        ++g_state.architectEntrances;
    } else if (sameName(named, "SkyFade")) {
        ++g_state.skyFadeCount;
        g_state.skyFade1 = intProp(t, "SkyFade1", 0);
        g_state.skyFade2 = intProp(t, "SkyFade2", 1);
        const char* w = prop(t, "SkyFadeWeight");
        g_state.skyFadeWeight = w ? float(std::atof(w)) : 1.0f;
        if (g_hooks.skyFade) g_hooks.skyFade(g_state.skyFade1, g_state.skyFade2, g_state.skyFadeWeight);
    }
}

void leave(const char* named) {
    if (sameName(named, "ArenaLobby")) {
        g_state.inArenaLobby = false;
    } else if (sameName(named, "DJ_Architect")) {
        --g_state.architectEntrances;
    } else if (sameName(named, "SkyFade")) {
        --g_state.skyFadeCount;
    }
}

}  // namespace

VolumeNamedState& volumeNamedState() { return g_state; }
void volumeSetHooks(const VolumeHooks& hooks) { g_hooks = hooks; }

bool neighborhoodGetProperties(const DefTracker* volume, const char** name, const char** sound, int* villainMin,
                               int* villainMax, int* minTeam, int* maxTeam) {
    bool any = false;
    auto text = [&](const char* key, const char** out) {
        if (const char* v = prop(volume, key)) {
            any = true;
            if (out) *out = v;
        }
    };
    auto number = [&](const char* key, int* out) {
        if (const char* v = prop(volume, key)) {
            any = true;
            if (out) *out = std::atoi(v);
        }
    };
    text("NHoodName", name);
    text("NHoodSound", sound);
    number("NHoodVillainMin", villainMin);
    number("NHoodVillainMax", villainMax);
    number("NHoodMinTeam", minTeam);
    number("NHoodMaxTeam", maxTeam);
    return any;
}

void volumeNamedUpdate(const VolumeEntry* previous, int previousCount, const VolumeEntry* current, int currentCount,
                       bool controlled) {
    if (!controlled) return;
    for (int i = 0; i < currentCount; ++i) {
        const DefTracker* t = current[i].volume;
        const char* named = prop(t, "NamedVolume");
        if (!named || listHas(previous, previousCount, named)) continue;
        enter(t, named);
        if (const char* help = prop(t, "PopHelp")) popHelpTrigger(help);
    }
    for (int i = 0; i < previousCount; ++i) {
        const char* named = prop(previous[i].volume, "NamedVolume");
        if (named && !listHas(current, currentCount, named)) leave(named);
    }
}

void volumeResetForTests() {
    g_state = VolumeNamedState{};
    g_hooks = VolumeHooks{};
}
