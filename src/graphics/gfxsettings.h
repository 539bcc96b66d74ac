// Graphics settings: the machine's defaults and quality presets, the clamp to what the card can
// do, the upgrade of records saved by older versions, the shader-detail table and the
// application of a record to the running game. The store itself is the connections code's
// (protocol/gamesettings.h); the saved record lives there. Main thread only.
#pragma once

#include <cstdint>

#include "app/gfxsettings.h"

inline constexpr int kGfxSettingsVersion = 5;
inline constexpr uint32_t kShaderDetailMask = 3449;

// Quality preset indexes of gfxSettingsForQuality.
enum GfxPreset : int { kPresetMinimum, kPresetLow, kPresetRecommended, kPresetHigh, kPresetUltra };
int gfxQualityPresetIndex(float quality);  // trunc((quality + 0.125) x 4); -1 outside -0.125 to 1.125

void gfxGetSettings(GfxSettings* out);
void gfxGetSavedSettings(GfxSettings* out);
void gfxGetDefaultSettings(GfxSettings* out);
// The defaults become the saved record and are written. Off the main thread (the render
// thread whose context failed) the store is posted to the main thread instead.
void gfxSaveDefaultSettings();
void gfxSettingsForQuality(GfxSettings* s, float quality);
void gfxApplySettings(GfxSettings* s, bool live, bool previewOnly);
void gfxReapplyCurrentSettings();
void gfxSettingsClampToCaps(GfxSettings* s);
void gfxSettingsUpgrade(GfxSettings* s);
void gfxSettingsSafeMode(GfxSettings* s);

void gfxShaderDetailToFeatures(int level, uint32_t* disabled, uint32_t* enabled);
// "shaderDetail": the level's feature masks become the live ones and take effect at once.
void gfxApplyShaderDetail(int level);
int gfxFeaturesToShaderDetail(uint32_t features);
int gfxShaderDetailNext(int level, bool* wrapped);
int gfxShaderDetailNextUseful(int level);
int gfxShaderDetailMaxUseful();

// What this machine is, for the recommended preset and the clamp. Filled from the renderer's
// capabilities once they are known; tests set it.
enum GfxCardClass : int { kCardWeakest, kCardWeakMid, kCardMid, kCardCapable };
struct GfxMachine {
    bool capsKnown;
    int cardClass;            // GfxCardClass
    uint32_t features;        // the render features this card allows
    int64_t physicalMemoryMb;
    int videoMemoryMb;        // 0 unknown
    bool physicsHardware;
    bool fancyCursorOs;       // the system draws coloured cursors
    bool highAmbient;         // the card has the high ambient capability
    bool highWater;           // the card has the high water capability
    bool shadows, shadowMaps, cubemaps, anisotropy;
    int maxAnisotropy, maxMultisample, maxTextureSize;
};
GfxMachine& gfxMachine();
// From the renderer's capability and feature words.
void gfxMachineFromCaps();

// The live values that have no other home: what the last application set.
struct GfxLiveSettings {
    float gamma;
    int shadowMapSize;  // texels
    int cubemapMode;
    int waterLevel;
    int physicsQuality, ageiaOn;
    int showAdvanced;
    float graphicsQuality;
    int particleFill;  // pixels
    int useVSync;
    int ambientStrength, ambientResolution, ambientBlur, ambientShowAdvanced;
    float ambientOptionScale;
    int shadowMapShowAdvanced, shadowMapShader;
    float volumes[3];
    int forceSoftwareAudio, enable3DSound, enableHWLights;
    float reflectionDistance, reflectionStrength;
    uint32_t featuresDisabled, featuresEnabled;
    int applications;  // count of applications (tests)
};
GfxLiveSettings& gfxLiveSettings();

// The options code's ambient and shadow-map presets end every quality preset (the front end
// installs them).
struct GfxSettingsHooks {
    void (*ambientPreset)(GfxSettings* s, int preset) = nullptr;
    void (*shadowPreset)(GfxSettings* s) = nullptr;
    void (*soundVolumes)(const float volumes[3]) = nullptr;
    // The physics system (the program connects it): started, restarted, on physics hardware.
    bool (*physicsStarted)() = nullptr;
    void (*physicsRestart)() = nullptr;
    bool (*physicsHardware)() = nullptr;
    // The physics quality in force; the physics system sets the effect debris limit from it.
    void (*physicsQuality)(int level) = nullptr;
};
const GfxSettingsHooks& gfxSettingsHooks();
void gfxSettingsSetHooks(const GfxSettingsHooks& hooks);

void gfxSettingsReset();  // tests
