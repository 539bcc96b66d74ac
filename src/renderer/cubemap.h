// The dynamic cube map's face schedule: which of the six face views is redrawn on which frames
// (a face is drawn on frames whose number modulo its period is its phase), and the distance fade
// of cube-map reflections.
#pragma once

#include <cstdint>

inline constexpr int kCubeFaces = 6;  // +X, -X, +Y, -Y, +Z, -Z

struct CubeFaceSchedule {
    int period[kCubeFaces];
    int phase[kCubeFaces];
    bool detached[kCubeFaces];  // out of the view list (three-face mode: -X and -Z)
};

enum CubeScheduleKind { kCubeScheduleDefault, kCubeScheduleThreeFaces, kCubeScheduleFourFaces };

// cameraZ: the third axis of the camera matrix (the view-based schedule); forced: a face is
// forced (the three-face mode then draws its faces every frame).
CubeFaceSchedule cubemapSchedule(CubeScheduleKind kind, const float cameraZ[3], bool forced);

// Whether the face is drawn on frame number frame.
bool cubemapFaceDue(const CubeFaceSchedule& s, int face, uint32_t frame);

// The far-distance factor of cube-map mode 0..5 (0 outside).
float cubemapFarFactor(int mode);

// Reflection strength 0..1 by the distance in model radii between start and end, times the night
// factor 1 - reduction x night / 255 (1 indoors).
struct CubeFadeParams {
    float start, end;       // in model radii
    float nightReduction;   // buildingReflectionNightReduction
    float night;            // the scene's night amount 0..255
    bool indoors;
};
float cubemapFadeAt(float distance, float radius, const CubeFadeParams& p);
