// Fog: the sky's keyframe fog blended by camera height, the scene, server and console
// overrides, the fog nodes placed in the world (spheres that tint and thicken the fog near and
// inside them, pulsing between two colours), and the ramp that moves the applied fog towards its
// target at a limited speed. The result goes into `sun_light` and the renderer's fog values.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/sky.h"
#include "system/mathutil.h"

struct FogNodeEntry {
    float nearDist, farDist;
    float radius, radiusSq;
    float fadeScale;     // 1 + 0.2 / fade speed
    float fadeRadiusSq;  // the outer edge of the fade shell, squared
    float fadeSpeed;
    uint8_t color1[4], color2[4];
    float pos[3];
    int32_t indoor;  // bit 0
};
static_assert(sizeof(FogNodeEntry) == 52, "a fog node entry is 52 bytes");

struct FogNodeResult {
    float nearDist, farDist;
    uint8_t color1[4], color2[4];
    float speed;
    bool active;
    int inside, nearCount;
};

struct FogGlobals {
    std::vector<FogNodeEntry> nodes;
    // The last node evaluation.
    Vec3 lastEye{};
    bool lastIndoor = false;
    bool dirty = true;
    bool evaluated = false;
    FogNodeResult result{};
    float phase = 0;
    FogValues target{}, applied{};
    bool haveFog = false;  // the renderer takes the applied fog
    float clipDistance = 0, halfDistance = 0;
    bool clipFogged = false;
};
FogGlobals& fogGlobals();

// A fog node from its fog properties; colours as bytes. A fade speed of 0 or less has no fade
// shell: the node works inside its radius only.
FogNodeEntry fogMakeNode(const Vec3 pos, float nearDist, float farDist, float size, float fadeSpeed,
                         const uint8_t color1[3], const uint8_t color2[3], bool indoor);
// Rebuilds the node list from the world's groups.
void fogReset();

void skyComputeFog(const SkyFile* sky, const SkyTime* from, const SkyTime* to, float w, SkyState* state);
// False when the scene sets none of its fog values.
bool fogSceneOverride(FogValues* out);
// The node layer: the speed factor; out[0..1] written when nodes are active.
float fogNodes(const Vec3 eye, bool indoor, float skyNear, float skyFar, const uint8_t skyColor[3],
               bool colorFogNodes, bool doNotOverride, FogValues out[2]);
void fogStep(const FogValues& a, const FogValues& b, float f, float s, float step, FogValues* out);
// The chain of one frame after the sky's light: overrides, nodes, pulse, ramp, render values.
void fogApplyState(const SkyState& state, float step);
void fogResetForTests();
