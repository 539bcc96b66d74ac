// Debug rings and capsules, queued on the frame's 3-D debug lines.
#include "ui/uidebugring.h"

#include "app/mainloop.h"
#include "graphics/debugtext.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kRingAlpha = 0x60000000u;
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr float kDegree = 3.14159265358979f / 180;

using Point = std::array<float, 3>;

// One line of width 1 on the frame's list. The list keeps its bytes as c1, c3, c2, c4 and reads
// them back as red, green, blue, alpha; a full list drops the line.
void line(const Mat4 m, const Point& a, const Point& b, uint32_t argb) {
    Vec3 wa, wb;
    const Vec3 la = {a[0], a[1], a[2]}, lb = {b[0], b[1], b[2]};
    mulVecMat4(m, la, wa);
    mulVecMat4(m, lb, wb);
    debugLineAdd(wa, wb, uint8_t(argb >> 16), uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 24), 1);
}

// The ring's local points at a height, starting at the frame counter's angle. The counter is
// taken within one turn first, so that the angle keeps its precision however long the game runs.
std::vector<Point> ringPoints(float radius, float height, int n) {
    std::vector<Point> pts(static_cast<size_t>(n));
    const float start = float(g_frame.frameCount % 360) * kDegree;
    for (int i = 0; i < n; ++i) {
        const float a = start + float(i) * 360 * kDegree / float(n);
        pts[size_t(i)] = {radius * std::sin(a), height, radius * std::cos(a)};
    }
    return pts;
}

void ring(const Mat4 m, const std::vector<Point>& pts, uint32_t colour) {
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) line(m, pts[(i + 1) % n], pts[i], colour);
}

// The segments 0..n-1 in an order whose every prefix is spread evenly around the circle (the
// bit-reversed order of the next power of two), so that a capsule the frame's line list cannot
// hold whole still shows its full outline with fewer uprights, not a wedge of it.
std::vector<int> spreadOrder(int n) {
    int bits = 0;
    while ((1 << bits) < n) ++bits;
    std::vector<int> order;
    std::vector<bool> taken(size_t(n), false);
    for (int k = 0; k < (1 << bits); ++k) {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            if (k & (1 << b)) r |= 1 << (bits - 1 - b);
        const int i = int((int64_t(r) * n) >> bits);
        if (!taken[size_t(i)]) {
            taken[size_t(i)] = true;
            order.push_back(i);
        }
    }
    for (int i = 0; i < n; ++i)
        if (!taken[size_t(i)]) order.push_back(i);
    return order;
}

}  // namespace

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
    // Both rings first, then each segment's upright and its two quarter circles to the poles
    // (at 0, 10 .. 90 degrees).
    ring(placement, base, colour | kRingAlpha);
    ring(placement, top, colour | kRingAlpha);
    const uint32_t solid = colour | kOpaque;
    for (int i : spreadOrder(n)) {
        const Point& b = base[size_t(i)];
        const Point& t = top[size_t(i)];
        line(placement, b, t, solid);
        Point lastLow = b, lastHigh = t;
        for (int k = 1; k <= 9; ++k) {
            const float p = float(k * 10) * kDegree;
            const float c = std::cos(p), s = std::sin(p);
            const Point low = {c * b[0], -radius * s, c * b[2]};
            const Point high = {c * t[0], height + radius * s, c * t[2]};
            line(placement, lastLow, low, solid);
            line(placement, lastHigh, high, solid);
            lastLow = low;
            lastHigh = high;
        }
    }
}
