// The scene file: the per-map text file under "scenes/" that sets sky, fog, lighting, colour and
// texture swaps; its record with the defaults that mean "not given", loading and reloading, and
// the copy the render thread works from.
#pragma once

#include <cstdint>

#include "system/mathutil.h"

struct ParseTableRow;

inline constexpr float kSceneUnset = -8e8f;              // not given (fog, ambient colours)
inline constexpr float kSceneShadowUnset = -1.0f;        // not given (shadow-map settings)
inline constexpr float kSceneDefaultMaxHeight = 900.0f;  // what a MaxHeight of 0 stands for
inline constexpr int kRenderCmdSetScene = 65;
inline constexpr char kSceneDefaultFile[] = "scenes/default_scene.txt";
inline constexpr int kSceneFileNameSize = 260;
inline constexpr int kSceneDrawValues = 7;

// "TexSwap" and "MaterialSwap" blocks.
struct SceneSwap {
    char* source;
    char* dest;
};

// "ColorSwap" blocks.
struct SceneColorSwap {
    float matchHue[2];
    float hue;
    float saturation;
    float brightness;
    float magnify;
    uint8_t reset;
};

// Fields in the order of the file's keys; texts and lists are owned by the record.
struct SceneSettings {
    char* cubeMap;
    char** sky;  // EArray of sky file names
    int32_t clipFoggedGeometry;
    float fogRampColor;
    float fogRampDistance;
    float scaleSpecularity;
    SceneSwap** texSwaps;         // EArray
    SceneSwap** materialSwaps;    // EArray
    SceneColorSwap** colorSwaps;  // EArray
    float maxHeight;
    float minHeight;
    float fallingDamagePercent;
    Vec3 fogColor;  // 0..1 once loaded; [0] kSceneUnset when not given
    Vec3 ambientColor;
    float fogNear;
    float fogFar;
    float drawValues[kSceneDrawValues];  // no key: the drawing code's
    Vec3 characterMinAmbient;
    Vec3 characterAmbientScale;
    int32_t colorFogNodes;
    int32_t doNotOverrideFogNodes;
    float toneMapWeight;
    float bloomWeight;
    float desaturate;
    float indoorLuminance;
    int32_t stippleFadeMode;
    float skyFadeRate;
    float ambientOcclusionWeight;
    int32_t shadowMapsOff;
    float shadowMapsModulationClampAmbient;
    float shadowMapsModulationClampDiffuse;
    float shadowMapsModulationClampSpecular;
    float shadowMapsModulationClampVertexLit;
    float shadowMapsModulationClampNdotLRolloff;
    float shadowMapsLastCascadeFade;
    float shadowMapsDistance;
    float shadowMapsSplitLambda;
    float shadowMapsMaxSunAngleDegrees;
};

extern const ParseTableRow ParseSceneSwap[];
extern const ParseTableRow ParseSceneColorSwap[];
extern const ParseTableRow ParseSceneSettings[];

// The world's scene.
SceneSettings* sceneSettings();
// The scene file loaded last (a path), "" when none.
const char* sceneFileName();

// Empties the record and sets the values that mean "not given" and the defaults.
void sceneSetDefaults(SceneSettings* scene);
// Loads a scene file into the world's scene: a missing file is reported and the default scene
// loaded instead; a file that cannot be read is reported and the default scene (or, failing
// that too, the defaults alone) stands in. Gives the sky and the render thread the result. A
// null name only forgets the current file name.
void sceneLoad(const char* fileName);
// The file-change watcher's call: loads the current scene again and re-applies its swaps.
void sceneReloadOnChange(const char* path);
// Queues the scene for the render thread (render command 65).
void sceneSendToRenderer();
// Frees the scene and forgets its file and watch. For tests.
void sceneResetForTests();
