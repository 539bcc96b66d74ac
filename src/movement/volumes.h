// Volumes the player stands in: neighbourhood properties of a volume, and the named volumes
// ("ArenaLobby", "DJ_Architect", "SkyFade") entered and left between two volume lists, with the
// pop-up help a volume triggers on entry. Main thread only.
#pragma once

struct DefTracker;
struct VolumeEntry;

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
struct VolumeHooks {
    void (*skyFade)(int sky1, int sky2, float weight) = nullptr;
};
void volumeSetHooks(const VolumeHooks& hooks);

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

void volumeResetForTests();
