// Named volumes and neighbourhood properties of the volume lists.
#include "movement/volumes.h"
#include "core/standin.h"

#include <cstdlib>
#include <cstring>

#include "app/pophelp.h"
#include "entity/entity.h"
#include "entity/motion.h"
#include "movement/movestates.h"
#include "movement/player.h"
#include "world/collinfo.h"
#include "world/group.h"
#include "world/collgrid.h"
#include "world/groupprops.h"
#include "world/tracker.h"

namespace {

VolumeNamedState g_state;
VolumeHooks g_hooks;
// Indexed by entity slot. A record is allocated on the slot's first update and then reused by
// later entities in that slot.
EntVolumes* g_ents[kEntTableSize];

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
    // Equal only if both strings ended together, so "SkyFade" does not match "SkyFade1".
    return *a == *b;
}

// Compares names, not trackers: two volumes that share a name count as the same place.
bool listHas(const VolumeEntry* list, int count, const char* named) {
    for (int i = 0; i < count; ++i) {
        const char* other = prop(list[i].volume, "NamedVolume");
        if (other && sameName(other, named)) return true;
    }
    return false;
}

// The fallback covers a missing property only; text that is not a number reads as 0.
int intProp(const DefTracker* t, const char* name, int otherwise) {
    const char* v = prop(t, name);
    return v ? std::atoi(v) : otherwise;
}

// Each name handled here has its counterpart in leave, so a new one that keeps state needs both.
// ArenaLobby is a flag, while the other two are counters.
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
        VTR_CALL_HOOK(g_hooks, skyFade, g_state.skyFade1, g_state.skyFade2, g_state.skyFadeWeight);
    }
}

void leave(const char* named) {
    if (sameName(named, "ArenaLobby")) {
        g_state.inArenaLobby = false;
    } else if (sameName(named, "DJ_Architect")) {
        --g_state.architectEntrances;
    } else if (sameName(named, "SkyFade")) {
        // Only the count changes; the two fade numbers and the weight stay as the last entry set
        // them, and the hook is not called.
        --g_state.skyFadeCount;
    }
}

// Null for slot 0 and for slots outside the table. A record left by an earlier entity is reset
// even when create is false, so no caller reads another entity's volumes.
EntVolumes* volumesFor(const Entity* e, bool create) {
    if (!e || e->slot <= 0 || e->slot >= kEntTableSize) return nullptr;
    EntVolumes*& v = g_ents[e->slot];
    if (v && v->uniqueId != e->uniqueId) {
        // A new entity in the slot: nothing of the old one's lists is its own.
        VolumeList* keep = v->list;
        // The list object is kept for reuse, but both counts go to zero. Otherwise the old
        // entity's volumes would be compared with the new one's and reported as left.
        keep->count = keep->previousCount = 0;
        *v = EntVolumes{};
        v->list = keep;
        v->uniqueId = e->uniqueId;
    }
    if (!v && create) {
        v = new EntVolumes{};
        v->list = new VolumeList{};
        v->uniqueId = e->uniqueId;
    }
    return v;
}

// Clears the previous entries as well as the current ones, so trackers of a replaced world are not
// read again. With built off, the next update queries the world even if the entity has not moved.
void emptyList(EntVolumes* v) {
    v->list->count = v->list->previousCount = 0;
    v->built = false;
}

DefTracker* findVolumes(const Vec3 pos, bool* changed, int mode, VolumeList* list) {
    return (VTR_HOOK_INSTALLED(g_hooks, findVolumes) ? g_hooks.findVolumes : groupFindVolumes)(pos, changed, mode, list);
}

bool surfaceHit(DefTracker* volume, const Vec3 start, const Vec3 end, Mat4 surface) {
    return (VTR_HOOK_INSTALLED(g_hooks, surfaceHit) ? g_hooks.surfaceHit : volumeWorldSurfaceHit)(volume, start, end, surface);
}

// Only the first volume of the list decides the liquid. Depth is measured for the water kinds; a
// volume with the lava flag alone is marked with deep false.
void markLiquid(Entity* e, EntVolumes* v, const Vec3 pos) {
    if (v->list->count <= 0) return;
    DefTracker* t = v->list->entries[0].volume;
    if (!t || !t->def) return;
    constexpr uint32_t kSwimmable =
        kGroupStateWaterVolume | kGroupStateSewerWaterVolume | kGroupStateRedWaterVolume;
    const uint32_t flags = t->def->stateFlags & (kSwimmable | kGroupStateLavaVolume);
    if (!flags) return;
    bool deep = false;
    if (flags & kSwimmable) {
        float height = 6.0f;
        // The capsule's full height is its straight part plus a radius at each end: length 4 and
        // radius 1 give 6. The probe then starts 12 above the position.
        if (e->motion) height = e->motion->capsule.length + 2.0f * e->motion->capsule.radius;
        const Vec3 start = {pos[0], pos[1] + 2.0f * height, pos[2]};
        Mat4 surface;
        if (surfaceHit(t, start, pos, surface)) {
            // The old surface is saved before it is overwritten. When the probe misses, both
            // matrices keep their values and the liquid is still marked, as not deep.
            std::memcpy(v->previousSurface, v->surface, sizeof(Mat4));
            std::memcpy(v->surface, surface, sizeof(Mat4));
            // The translation row holds the surface point, so this is how far the position lies
            // below it: a surface at 10 over a position at 7 gives 3.
            deep = surface[3][1] - pos[1] > kVolumeSwimDepth;
        }
    }
    movementMarkLiquid(e, flags, deep);
}

}  // namespace

EntVolumes* entVolumes(const Entity* e) { return volumesFor(e, false); }

void entUpdateVolumes(Entity* e) {
    EntVolumes* v = volumesFor(e, true);
    if (!v) return;
    const float* pos = e->mat[3];
    // A changed world version means the stored trackers may no longer exist, so the lists are
    // emptied before anything reads them.
    const bool stale = v->builtVersion != groupWorldVersion();
    if (stale) emptyList(v);
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) d2 += (pos[i] - v->builtAt[i]) * (pos[i] - v->builtAt[i]);
    // The squared limit stands for 0.001 units. The distance is taken from where the list was
    // built, not from the last call, so slow creeping adds up until a new query runs. The liquid
    // is marked on every call, even when the query is skipped.
    if (v->built && !stale && d2 <= 1e-6f) {
        markLiquid(e, v, pos);
        return;
    }
    // The volume list is queried 0.1 above the position, while the inside test below gets the
    // position itself.
    const Vec3 probeAt = {pos[0], pos[1] + 0.1f, pos[2]};
    findVolumes(probeAt, nullptr, kCollProbeVolumes, v->list);
    VolumeList* l = v->list;
    // Either count is enough: on leaving the last volume the current list is empty, and only the
    // previous one can report it.
    if (e->slot > 0 && e->slot < kEntTableSize && entTypes[e->slot].kind == kEntKindPlayer &&
        (l->count || l->previousCount))
        volumeNamedUpdate(l->previous, l->previousCount, l->entries, l->count, e == playerPtr());
    v->inside = (VTR_HOOK_INSTALLED(g_hooks, findInside) ? g_hooks.findInside : groupFindInside)(pos);
    // Stores the position without the 0.1 lift, because that is what the distance check compares.
    std::memcpy(v->builtAt, pos, sizeof(Vec3));
    v->builtVersion = groupWorldVersion();
    v->built = true;
    markLiquid(e, v, pos);
}

// Answers from the list of the entity's last update without a new query, so an entity never
// updated gives false. The outputs are not written on false.
bool neighborhoodForEnt(Entity* e, const char** name, const char** sound) {
    EntVolumes* v = volumesFor(e, false);
    if (!v) return false;
    if (v->builtVersion != groupWorldVersion()) emptyList(v);
    if (v->list->count <= 0) return false;
    return neighborhoodGetProperties(v->list->entries[0].volume, name, sound, nullptr, nullptr, nullptr, nullptr);
}

bool neighborhoodAtPoint(const Vec3 pos, const char** name, const char** sound, int* villainMin, int* villainMax,
                         int* minTeam, int* maxTeam) {
    // A local list keeps this query away from the entities' records and the named volume state. It
    // is freed whether or not a neighbourhood was found.
    VolumeList list{};
    findVolumes(pos, nullptr, kCollProbeVolumes, &list);
    const bool found = list.count > 0 && neighborhoodGetProperties(list.entries[0].volume, name, sound, villainMin,
                                                                   villainMax, minTeam, maxTeam);
    volumeListFree(&list);
    return found;
}

// The records stay allocated; each entity's next update fills its list again.
void entClearAllVolumes() {
    for (EntVolumes* v : g_ents)
        if (v) emptyList(v);
}

VolumeNamedState& volumeNamedState() { return g_state; }
void volumeSetHooks(const VolumeHooks& hooks) { g_hooks = hooks; }
const VolumeHooks& volumeHooks() { return g_hooks; }

// True if at least one key is present, even one whose output pointer is null. Missing keys leave
// their outputs untouched, so callers set defaults first: a volume with only NHoodSound answers
// true and does not write name.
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
    // The named state belongs to the controlled player alone; other players' volumes must not
    // change it.
    if (!controlled) return;
    for (int i = 0; i < currentCount; ++i) {
        const DefTracker* t = current[i].volume;
        const char* named = prop(t, "NamedVolume");
        // From {A} to {A, B} only B is entered. Moving between two volumes with the same name
        // triggers neither an entry nor a leaving.
        if (!named || listHas(previous, previousCount, named)) continue;
        enter(t, named);
        // Help is triggered once on entry, and only for volumes that also carry a NamedVolume.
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
    for (EntVolumes*& v : g_ents) {
        if (!v) continue;
        volumeListFree(v->list);
        delete v->list;
        delete v;
        // v refers to the table slot itself, so this lets volumesFor allocate a new record there
        // later.
        v = nullptr;
    }
}

// The surface is written only on a hit; on false the caller's matrix is left as it was.
bool volumeWorldSurfaceHit(DefTracker* volume, const Vec3 start, const Vec3 end, Mat4 surface) {
    CollInfo ci{};
    if (!collTracker(end, start, &ci, volume)) return false;
    std::memcpy(surface, ci.mat, sizeof(Mat4));
    return true;
}
