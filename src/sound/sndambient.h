// Ambient sound: the sound spheres of the world's placed groups and their sound scripts,
// collected around the listener each frame, weighed, muffled by a nearby exclusion sphere,
// merged by name and kept in stable slots, each slot one keep-alive request. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kSndAmbientMaxCandidates = 200;
inline constexpr int kSndScriptMaxNames = 32;
inline constexpr float kSndMergeNoVolumeFactor = 1000.0f;

enum SoundScriptKind { kSndScriptPeriodic = 1, kSndScriptWindow = 2 };
inline constexpr uint8_t kSndScriptActive = 1;
inline constexpr uint8_t kSndScriptRandomize = 2;
inline constexpr uint8_t kSndScriptInterrupt = 4;

struct SoundScriptEntry {
    int32_t kind = 0;
    uint8_t current = 0;
    uint8_t dimension = 0;
    uint8_t flags = 0;
    int32_t serial = 0;
    float radius = 0.0f;
    float volume = 0.0f;
    float minVolume = 0.0f, maxVolume = 0.0f;
    float ramp = 30.0f;
    std::vector<std::string> names;
    float next = -1.0f;
    float period = 0.0f;
    float minPeriod = 1.0f, maxPeriod = 1.0f;
    float start = 0.0f, stop = 24.0f;
};

// A placed group as the ambient walk sees it (the host fills it from the world).
struct SoundGroupView {
    const void* def = nullptr;        // the definition: script entries live with it
    const char* defName = "";
    bool hasSound = false;
    bool exclude = false;
    bool noAmbient = false;           // the tracker's volume record excludes it
    const char* soundName = "";
    int volumeByte = 0;               // volume x 128
    float radius = 0.0f;              // encloses every sound radius in and below it; 0: none
    float ramp = 0.0f;
    const char* scriptName = "";
    float position[3] = {};           // the tracker's world position
    float centre[3] = {};             // the centre of the definition's bounds, placed
};

struct AmbientCandidate {
    const void* tracker = nullptr;
    float volume = 0.0f;
    std::string name;
    float innerRadius = 0.0f;
    float outerRadius = 0.0f;
    float position[3] = {};
    float exclusion = 1.0f;
    SoundScriptEntry* entry = nullptr;
    int32_t entryIndex = 0;
    float spread = 0.0f;
    SoundGroupView view;              // the group it came from
};

// The per-frame step, with the listener's position.
void sndAmbientUpdate(const float listener[3]);

// Parses a script's text; errors collect in errors. Entries take serials from the running counter.
std::vector<SoundScriptEntry> sndParseScript(const char* text, std::string* errors);
bool sndScriptIsDue(SoundScriptEntry& entry, float timeOfDay);
// A script name from map data names a file under "sound/scripts/" only: no "..", no absolute or
// drive form.
bool sndScriptNameIsSafe(const char* name);

// The weighing, exclusion, merge and slot steps, over a list (tests).
void sndAmbientWeigh(std::vector<AmbientCandidate>& list, const float listener[3], bool withVolumes);
void sndAmbientExclude(std::vector<AmbientCandidate>& list, const float listener[3]);
void sndAmbientMerge(std::vector<AmbientCandidate>& list, const float listener[3]);
void sndAmbientSort(std::vector<AmbientCandidate>& list);
void sndAmbientKeepSlots(std::vector<AmbientCandidate>& list, int sphereCount, int loadCounter);
// The inner radius of a sphere of radius and ramp.
float sndAmbientInnerRadius(float radius, float ramp);

// The world changed: remembered slots and scripts are forgotten at the next update.
void sndAmbientWorldChanged();
void sndAmbientResetForTests();
