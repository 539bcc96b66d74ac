// Sky files and the time of day: the file format, loading, the clock, each sky's keyframe state,
// fades between two skies and the one smoothed global light (`sun_light`) the renderer, entity
// lighting and fog read; the depth-of-field override; the saved-light stack of picture makers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "system/mathutil.h"

struct GfxNode;
struct SceneSettings;

inline constexpr float kSkyUnset = -99997.0f;
inline constexpr int kSkyCelestials = 32;  // slot 0 the sun, 1..31 moons
inline constexpr int kSkyMaxClouds = 8;
inline constexpr float kSkyLightScale = 0.24705884f;  // 63 / 255

struct DofValues {
    float focusDist, focusValue, nearValue, nearDist, farValue, farDist;
};

// ---- The file ----

struct SkyWords {
    char** words;  // EArray: model name, then optionally speed, phase, tilt and turn
};

struct SkySun {
    SkyWords** moonNames;  // EArray, one line per celestial object
    float cloudFadeTime[2];
    float lampLightTime[2];
    float cloudFadeMin;
    float fogHeightRange[2];
    float fogDist[2];
    float lightmapTime, lightmapSunAngle, lightmapSunBrightness, lightmapSkyBrightness;
};

struct SkyCloud {
    char* name;
    float height[2];
    float cloudFadeTime[2];
    float cloudFadeMin;
    float scrollRatio;
};

struct SkyTime {
    float time;
    Vec3 fogColor;
    float fogDist[2];
    DofValues dof;
    Vec3 highFogColor, backgroundColor, ambient, lightmapDiffuse, diffuse, diffuseReverse;
    char* skyName;
    float scale[kSkyCelestials];
    float alpha[kSkyCelestials];
    Vec3 shadowColor;
    float shadowAlpha;
    float luminance;
};

struct SkyFileData {
    SkySun** sun;  // EArray; the first block counts
    SkyCloud** clouds;
    SkyTime** times;
    uint8_t ignoreLightClamping;
};

// ---- The light ----

struct SkyObjectEntry {
    GfxNode* node;
    float alpha;
    uint8_t exact;
};

struct SkyLight {
    Vec4 diffuse, diffuseAux, ambient, playerAmbient, playerDiffuse, diffuseAux2, ambientPlusDiffuse;
    float luminance, bloomWeight, toneMapWeight, desaturate;
    Vec4 direction, directionInView;
    Vec3 rendererA, rendererB;
    int flags;  // bit 0: the sun is fixed
    float scaleSpecularity;
    Vec3 position;
    float lamp;
    int lampByte;
    Vec4 shadowColor;
    float fogDist[2];
    Vec3 fogColor;
    Vec3 backgroundColor;
    DofValues dof;
};
extern SkyLight sun_light;

// A fog record: sky fog, targets and the applied fog.
struct FogValues {
    float nearDist, farDist;
    Vec3 color;  // 0..1
    uint8_t set;
};

struct SkyState {
    float fogDist[2];
    Vec3 fogColor;
    int fogSet;
    SkyLight light;
    std::vector<SkyObjectEntry> objects;
};

// The objects built for a sky (the sky objects' own module fills them).
struct SkyObjects {
    GfxNode* celestial[kSkyCelestials];
    GfxNode* glow[kSkyCelestials];
    GfxNode* clouds[kSkyMaxClouds];
    std::vector<GfxNode*> domes;          // one a keyframe, null without "SkyName"
    std::vector<std::array<float, 3>> domePos;  // the dome model's library position
    GfxNode* sunGlow;
    int sunGlowId;
    uint8_t sunFixed;
    float sunGlowAlpha;
};

struct SkyFile {
    SkyFileData data;
    bool loaded;
    int moonCount, cloudCount, timeCount;
    SkyState state;
    SkyObjects objects;
    std::vector<SkyObjectEntry> objectList;  // this sky's share of the global object list
};

// The depth-of-field override: 0 follow the sky, 1 blend to it, 2 hold it, 3 return to the sky.
struct DofOverride {
    DofValues values;
    int mode;
    int switchType;
    float duration;  // thirtieths of a second
};

struct SkyAdjusters {
    float playerAmbient, playerDiffuse;
    float minAmbient, minDiffuse, minPlayerAmbient, minPlayerDiffuse;
    float maxAmbient, maxDiffuse, maxPlayerAmbient, maxPlayerDiffuse;
};

// The sky choice: the server's base pair and the volumes' override.
struct SkyFade {
    int sky1, sky2;
    float weight;
};

struct SkyGlobals {
    std::vector<SkyFile*> skies;
    std::vector<SkyObjectEntry> objects;  // the global object list
    bool firstLight = true, firstDof = true, firstLuminance = true, firstFog = true;
    bool everUpdated = false;
    int cutsceneFocus = 0;  // the cut scene's focus state at the last update
    SkyFade base{0, 0, 0};
    int volumeCount = 0;
    SkyFade volume{0, 1, 1};
    DofOverride dof{};
    SkyAdjusters adjusters{};
    int adjustersFor = -1;  // the bump-map state they were made for
    bool swapsConverted = false;
    Vec3 eye{};
};
SkyGlobals& skyGlobals();

// What the sky asks of neighbours not reachable downward.
struct SkyHooks {
    uint32_t (*mapKindFlags)() = nullptr;     // the two map-kind flags of the current map
    const char* (*mapName)() = nullptr;
    int (*lwcStage)() = nullptr;              // launch-while-connected stage; 0 none
    float (*volumeLuminance)() = nullptr;     // the camera volume's own luminance
    int (*volumeFadeCount)() = nullptr;       // "SkyFade" volumes the player stands in
};
SkyHooks& skyHooks();

// ---- Loading ----
void skyLoadFiles(char** names);
// False when the file cannot be tokenized (the sky stays empty; reported).
bool skyReadFile(SkyFile* sky, const char* path);
// From text, for tests and the fuzz target.
bool skyReadText(SkyFile* sky, const char* text);
void skyFreeAll();
// Frees a sky's parsed fields.
void skyClearFile(SkyFile* sky);
void skyNormalizeScalesAlphas(SkyFile* sky);
void skyConvertKeys(SkyFile* sky);
// A colour already divided by 256 through the scene's colour swaps.
void skyColorSwap(const Vec3 in, Vec3 out);

// ---- The clock and the update ----
float skyTime();
void skySetTime(float hours);
// time + step x timescale / 108000, wrapped into [0, 24).
float skyAdvanceTime(float time, float step, float timescale);
void skyUpdate(bool rebuild);
// The keyframe pair of time t and the weight; false without keyframes.
bool skyKeyPair(const SkyFile* sky, float t, int* from, int* to, float* weight);
void skyComputeState(SkyFile* sky, bool rebuild);
void skyBlendStates(const SkyState& a, const SkyState& b, float weight, SkyState* out);
void skySortObjectAlphas(std::vector<SkyObjectEntry>* list);
void skyApplyState(const SkyState& state);
// An object alpha 0..1 as a byte; a non-finite alpha is 0.
uint8_t skyAlphaByte(float alpha);
void skySetAdjusters();
void skySetServerFade(int sky1, int sky2, float weight);
void skySetVolumeFade(int sky1, int sky2, float weight, int pushDelta);
void skyClearFirstFrameFlags();

// ---- Depth of field ----
void dofOverrideSet(int switchType, float focusDist, float focusValue, float nearDist, float farDist,
                    float durationSeconds);
void dofOverrideEnd();
void dofUpdate(DofValues* current, const DofValues& target, float step);

// ---- Saved light ----
// Saves and restores `sun_light`; saves nest (a small stack), a pop without a push does nothing.
void skyLightPush();
void skyLightPop();
int skyLightDepth();

// The renderer's copy of the light (the scene light record and the view's fog and background).
void skyHandToRenderer();
// A sky has been applied since the last load (until then the renderer keeps its defaults).
bool skyHasLight();

void skyDebugDisplay();
// Every sky, the clock and the light back to the start (tests).
void skyResetForTests();
// The console commands and the lower subsystems' hooks the sky owns.
void gfxSkyInstall();
