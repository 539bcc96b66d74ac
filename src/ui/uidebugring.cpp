// Debug rings and capsules, queued on the frame's 3-D debug lines.
#include "ui/uidebugring.h"

#include "app/mainloop.h"
#include "graphics/debugtext.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <vector>

namespace {

constexpr uint32_t kRingAlpha = 0x60000000u;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr float kDegree = 3.14159265358979f / 180;

void point(const Mat4 m, float x, float y, float z, Vec3 out) {
    const Vec3 local = {x, y, z};
    mulVecMat4(m, local, out);
}

// The ring's local points at a height, starting at the frame counter's angle.
std::vector<std::array<float, 3>> ringPoints(float radius, float height, int n) {
    std::vector<std::array<float, 3>> pts(static_cast<size_t>(n));
    const float start = float(g_frame.frameCount) * kDegree;
    for (int i = 0; i < n; ++i) {
        const float a = start + float(i) * 360 * kDegree / float(n);
        pts[size_t(i)] = {radius * std::sin(a), height, radius * std::cos(a)};
    }
    return pts;
}

void localLine(const Mat4 m, const std::array<float, 3>& a, const std::array<float, 3>& b, uint32_t colour) {
    Vec3 wa, wb;
    point(m, a[0], a[1], a[2], wa);
    point(m, b[0], b[1], b[2], wb);
    drawLine3DWidth(wa, wb, colour, colour, 1);
}

void ring(const Mat4 m, const std::vector<std::array<float, 3>>& pts, uint32_t colour) {
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) localLine(m, pts[(i + 1) % n], pts[i], colour);
}

}  // namespace

void drawLine3DWidth(const Vec3 a, const Vec3 b, uint32_t colourA, uint32_t colourB, float width) {
    (void)colourB;  // the frame's debug lines carry one colour; the rings pass the same twice
    // The line list keeps its bytes as c1, c3, c2, c4 and reads them back as red, green, blue, alpha.
    debugLineAdd(a, b, uint8_t(colourA >> 16), uint8_t(colourA), uint8_t(colourA >> 8), uint8_t(colourA >> 24), width);
}

int debugRingSegments(float radius) {
    if (!(radius >= 12)) return 12;  // also NaN
    if (radius >= 100) return 100;
    return int(radius);
}

void drawDebugRing(uint32_t colour, const Mat4 placement, float radius) {
    ring(placement, ringPoints(radius, 0, debugRingSegments(radius)), colour | kRingAlpha);
}

void drawDebugCapsule(uint32_t colour, const Mat4 placement, float radius, float height) {
    const int n = debugRingSegments(radius);
    const auto base = ringPoints(radius, 0, n);
    const auto top = ringPoints(radius, height, n);
    ring(placement, base, colour | kRingAlpha);
    ring(placement, top, colour | kRingAlpha);
    const uint32_t solid = colour | kOpaque;
    for (int i = 0; i < n; ++i) {
        const auto& b = base[size_t(i)];
        const auto& t = top[size_t(i)];
        localLine(placement, b, t, solid);
        // Quarter circles at 0, 10 .. 90 degrees to the poles.
        std::array<float, 3> lastLow = b, lastHigh = t;
        for (int k = 1; k <= 9; ++k) {
            const float p = float(k * 10) * kDegree;
            const float c = std::cos(p), s = std::sin(p);
            const std::array<float, 3> low = {c * b[0], -radius * s, c * b[2]};
            const std::array<float, 3> high = {c * t[0], height + radius * s, c * t[2]};
            localLine(placement, lastLow, low, solid);
            localLine(placement, lastHigh, high, solid);
            lastLow = low;
            lastHigh = high;
        }
    }
}
