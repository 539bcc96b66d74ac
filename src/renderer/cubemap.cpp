/*
 * Stateless arithmetic for the dynamic cube map: cubemapSchedule gives each face a period and
 * phase, cubemapFaceDue tests a frame number against them, and the remaining functions give the
 * far factor and the reflection fade.
 */
#include "renderer/cubemap.h"

#include <cmath>

namespace {

constexpr float kFaceDirections[kCubeFaces][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
constexpr int kPlusX = 0, kMinusX = 1, kPlusY = 2, kMinusY = 3, kPlusZ = 4, kMinusZ = 5;

}  // namespace

CubeFaceSchedule cubemapSchedule(CubeScheduleKind kind, const float cameraZ[3], bool forced) {
    CubeFaceSchedule s{};
    for (int i = 0; i < kCubeFaces; ++i) {
        s.period[i] = 6;
        s.phase[i] = i;
    }
    if (kind == kCubeScheduleThreeFaces) {
        s.detached[kMinusX] = s.detached[kMinusZ] = true;
        const int faces[3] = {kPlusX, kPlusZ, kMinusY};
        for (int k = 0; k < 3; ++k) {
            // Unforced, +X, +Z and -Y take turns on frames 0, 1 and 2 of every three, while +Y is
            // refreshed once in 100 frames.
            s.period[faces[k]] = forced ? 1 : 3;
            s.phase[faces[k]] = forced ? 0 : k;
        }
        s.period[kPlusY] = 100;
        s.phase[kPlusY] = 0;
    } else if (kind == kCubeScheduleFourFaces) {
        float dot[kCubeFaces];
        for (int i = 0; i < kCubeFaces; ++i)
            dot[i] = kFaceDirections[i][0] * cameraZ[0] + kFaceDirections[i][1] * cameraZ[1] +
                     kFaceDirections[i][2] * cameraZ[2];
        bool picked[kCubeFaces] = {};
        for (int k = 0; k < 3; ++k) {
            // Ties keep the lower face number; a face must beat the running best, from -1.
            int best = -1;
            float bestDot = -1;
            for (int i = 0; i < kCubeFaces; ++i) {
                if (picked[i] || !(dot[i] > bestDot)) continue;
                best = i;
                bestDot = dot[i];
            }
            // If no free face beats -1, as with NaN input, the lowest free one is taken, so best
            // is a valid index below.
            if (best < 0)
                for (int i = 0; i < kCubeFaces && best < 0; ++i)
                    if (!picked[i]) best = i;
            picked[best] = true;
            s.period[best] = 4;
            s.phase[best] = k;
        }
        int rest = 0;
        for (int i = 0; i < kCubeFaces; ++i) {
            if (picked[i]) continue;
            s.period[i] = 12;
            // The leftover faces get phases 3, 7 and 11 of 12, the slots the picked faces leave
            // open with phases 0 to 2 of 4. Exactly one face is therefore due on each frame.
            s.phase[i] = 3 + 4 * rest++;
        }
    }
    return s;
}

bool cubemapFaceDue(const CubeFaceSchedule& s, int face, uint32_t frame) {
    if (face < 0 || face >= kCubeFaces || s.detached[face] || s.period[face] <= 0) return false;
    return int(frame % uint32_t(s.period[face])) == s.phase[face];
}

float cubemapFarFactor(int mode) {
    static constexpr float kFactors[6] = {0, 0.05f, 0.08f, 0.12f, 0.15f, 1.0f};
    return mode >= 0 && mode < 6 ? kFactors[mode] : 0.0f;
}

// With start 2, end 6, radius 10 and distance 40, e is (4 - 2) / 4 = 0.5 and the fade 0.5 before
// the night factor. A radius of zero or less skips the distance fade.
float cubemapFadeAt(float distance, float radius, const CubeFadeParams& p) {
    float fade = 1;
    const float span = p.end - p.start;
    if (radius > 0 && span != 0) {
        const float e = (distance / radius - p.start) / span;
        fade = e < 0 ? 1.0f : e > 1 ? 0.0f : 1.0f - e;
    } else if (radius > 0 && distance / radius > p.end) {
        fade = 0;  // an empty range: a step at its end
    }
    const float night = p.indoors ? 1.0f : 1.0f - p.nightReduction * p.night / 255.0f;
    return fade * night;
}
