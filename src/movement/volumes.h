// Volumes the player stands in: neighbourhood properties of a volume, and the named volumes
// ("ArenaLobby", "DJ_Architect", "SkyFade") entered and left between two volume lists, with the
// pop-up help a volume triggers on entry. Main thread only.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct DefTracker;
struct Entity;
struct VolumeEntry;
struct VolumeList;

// What the named volumes the controlled entity stands in have set.
struct VolumeNamedState {
    bool inArenaLobby;
    int architectEntrances;  // raised per "DJ_Architect" entered, lowered per one left
    int skyFadeCount;
    int skyFade1, skyFade2;
    float skyFadeWeight;
};
VolumeNamedState& volumeNamedState();

// The sky fade of the graphics above. Null: nothing is told.
// findVolumes / findInside / surfaceHit: the world's, installed at start-up (tests put their own
// here; null members ask the world too).
struct VolumeHooks {
    void (*skyFade)(int sky1, int sky2, float weight) = nullptr;
    DefTracker* (*findVolumes)(const Vec3 pos, bool* changed, int mode, VolumeList* list) = nullptr;
    DefTracker* (*findInside)(const Vec3 pos) = nullptr;
    // Where a downward line from start to end meets the volume (its surface); false for none.
    bool (*surfaceHit)(DefTracker* volume, const Vec3 start, const Vec3 end, Mat4 surface) = nullptr;
};
void volumeSetHooks(const VolumeHooks& hooks);
// The world's answer for surfaceHit: the volume's own triangles.
bool volumeWorldSurfaceHit(DefTracker* volume, const Vec3 start, const Vec3 end, Mat4 surface);
const VolumeHooks& volumeHooks();

// Fills the outs (any may be null) from the volume's neighbourhood properties that exist;
// false when none of the six does.
bool neighborhoodGetProperties(const DefTracker* volume, const char** name, const char** sound, int* villainMin,
                               int* villainMax, int* minTeam, int* maxTeam);

// Compares the "NamedVolume" values (without case) of the previous and the new list: a value
// of the new list that the previous lacks is entered, one of the previous that the new lacks is
// left, so moving between two volumes of the same name does neither. Only the controlled
// entity's changes act.
void volumeNamedUpdate(const VolumeEntry* previous, int previousCount, const VolumeEntry* current, int currentCount,
                       bool controlled);

// An entity's volumes, kept beside the entity table per slot and stamped with its unique id.
inline constexpr float kVolumeSwimDepth = 3.4f;
struct EntVolumes {
    int32_t uniqueId;
    VolumeList* list;  // current entries and the previous ones
    Vec3 builtAt;
    int32_t builtVersion;
    bool built;
    DefTracker* inside;
    Mat4 surface, previousSurface;  // of the liquid volume
};
// Null before the entity's first update.
EntVolumes* entVolumes(const Entity* e);

// Per entity and frame: rebuilds the list after moving more than 0.001 or a world change, acts
// on named volumes entered and left (player kind), and sets the liquid state bits. A list built
// for an older world version is emptied first.
void entUpdateVolumes(Entity* e);
// The first volume's neighbourhood name and sound; false when it has none.
bool neighborhoodForEnt(Entity* e, const char** name, const char** sound);
bool neighborhoodAtPoint(const Vec3 pos, const char** name, const char** sound, int* villainMin, int* villainMax,
                         int* minTeam, int* maxTeam);
void entClearAllVolumes();

void volumeResetForTests();
