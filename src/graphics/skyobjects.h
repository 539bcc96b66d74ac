// The sky's visible objects: one dome a keyframe, the sun and up to 31 moons on fixed orbits
// round the eye, the sun's glow and the cloud layers, hung in the sky tree; their placement and
// visibility each frame, the light position and direction from the sun, and the sun glow.
#pragma once

#include "graphics/sky.h"
#include "system/mathutil.h"

struct Model;

// One slot's orbit: speed (a multiplier of the day angle) and phase, tilt and turn in degrees.
struct SkyOrbit {
    float speed, phase, tilt, turn;
};
SkyOrbit skyDefaultOrbit(int slot);
// The slot's orbit with its "MoonName" words applied.
SkyOrbit skyOrbitOf(const SkyFile* sky, int slot);
// The day angle of time t: 0 at noon, pi at midnight, slowest round noon.
float skyDayAngle(float t);
// The matrix of a celestial object of that orbit at day angle g round eye e, scaled.
void skyCelestialMatrix(const SkyOrbit& orbit, float g, const Vec3 eye, float scale, Mat4 out);
// The cloud fade window: 1 inside (start, end), fading over an hour either side, at least min / 256.
float skyFadeWindow(const float window[2], float t, float fadeMin);

void skyBuildObjects(SkyFile* sky, bool rebuild);
void skyFreeObjects(SkyFile* sky);
// Forgets every sky's sun glow without freeing it (the trees went as a whole).
void skyForgetObjects();
void skyPlaceDomesAndClouds(SkyFile* sky, const SkyTime* from, const SkyTime* to, float w, float t, const Vec3 eye);
void skyPlaceCelestials(SkyFile* sky, const SkyTime* from, const SkyTime* to, float w, float t, const Vec3 eye);
void skySetObjectAlpha(GfxNode* node, uint8_t alpha);
const Model* skyObjectModel(const GfxNode* node);
void skyObjectPosition(const GfxNode* node, float out[3]);

// Sun glow: a step of the smoothed alpha towards v, the frame's visibility test and the writes.
float sunGlowStep(float current, float v, float stepUnscaled);
// The sun's visibility this frame: 0 below the eye or with "noSunFlare", else the occlusion
// queries' visible fraction where the card has them, else whether the depth under the glow is
// the sky's; both are read back behind the frame, so each frame sees an earlier one's answer.
void sunVisible();
void sunResetReadback();  // tests
void sunGlowApply();
void skyClearNodeAlpha();
