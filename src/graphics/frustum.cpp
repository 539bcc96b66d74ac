/*
 * Tests view-space spheres, points and boxes against the current view volume, and answers a few
 * world-space questions from the same values. Culling runs in two stages: a sphere test names the
 * planes the sphere straddles, then frustumBoxCull checks the box's corners against those planes
 * alone. The volume comes from gfxCullValues(), as half-angle tangents or as six planes, so the
 * view must be set up first. The two codes read opposite ways: a sphere code of 0 means outside, a
 * point code of 0 means inside.
 */
#include "graphics/frustum.h"

#include "graphics/gfxview.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Distances this close to a user plane count as on it.
constexpr float kPlaneEpsilon = 0.00001f;

// Signed distance to a plane stored as normal and offset, positive on the visible side. The snap
// to 0 keeps rounding noise from deciding the callers' comparisons with 0.
float planeDist(const Vec4 plane, const Vec3 p) {
    const float d = plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] - plane[3];
    return (d > -kPlaneEpsilon && d < kPlaneEpsilon) ? 0.0f : d;
}

// The plane bits in the order of the user planes.
constexpr int kPlaneBits[6] = {kClipNear, kClipFar, kClipLeft, kClipRight, kClipTop, kClipBottom};

}  // namespace

// With radius 2, a distance of -2 rejects the sphere, 1.5 sets the plane's bit and 2 sets nothing.
// The code starts at kClipVisible, so a sphere that is wholly inside never returns 0.
int frustumPlanesSphereClip(const Vec4 planes[6], const Vec3 centre, float radius) {
    int code = kClipVisible;
    for (int i = 0; i < 6; ++i) {
        const float d = planeDist(planes[i], centre);
        if (d <= -radius) return 0;
        if (d < radius) code |= kPlaneBits[i];
    }
    return code;
}

int frustumSphereClip(const Vec3 p, float r) {
    const GfxCullValues& c = gfxCullValues();
    if (c.ortho) return frustumPlanesSphereClip(c.orthoPlanes, p, r);
    // The cull values hold near and far as negative z, so both are negated to compare with d, the
    // depth in front of the camera.
    const float nearPlane = -c.negNear, farPlane = -c.negFar;
    const float d = -p[2];
    if (d + r <= nearPlane) return 0;
    int code = kClipVisible;
    if (d - r < nearPlane) code |= kClipNear;
    if (d - r >= farPlane) return 0;
    // The gap to each side at depth d, times the cosine, is the perpendicular distance to that
    // slanted plane, which a radius can be compared with. With a tangent of 1, d 10 and x -12, the
    // left value is -2 * 0.707 = -1.41: radius 1 is outside, radius 2 straddles.
    const float sides[4] = {
        (p[0] + c.tanHalfH * d) * c.cosHalfH,
        (c.tanHalfH * d - p[0]) * c.cosHalfH,
        (p[1] + c.tanHalfV * d) * c.cosHalfV,
        (c.tanHalfV * d - p[1]) * c.cosHalfV,
    };
    constexpr int kBits[4] = {kClipLeft, kClipRight, kClipBottom, kClipTop};
    for (int i = 0; i < 4; ++i) {
        if (r <= -sides[i]) return 0;
        if (sides[i] < r) code |= kBits[i];
    }
    return code;
}

int frustumPlanesPointClip(const Vec4 planes[6], const Vec3 p) {
    int code = 0;
    for (int i = 0; i < 6; ++i) {
        const float d = planeDist(planes[i], p);
        // Near and far: on the plane is outside; the sides: only beyond it.
        if (i < 2 ? d <= 0 : d < 0) code |= kPlaneBits[i];
    }
    return code;
}

int frustumPointClip(const Vec3 p) {
    const GfxCullValues& c = gfxCullValues();
    if (c.ortho) return frustumPlanesPointClip(c.orthoPlanes, p);
    const float d = -p[2];
    int code = 0;
    if (d <= -c.negNear) code |= kClipNear;
    if (d >= -c.negFar) code |= kClipFar;
    if ((p[0] + c.tanHalfH * d) * c.cosHalfH < 0) code |= kClipLeft;
    if ((c.tanHalfH * d - p[0]) * c.cosHalfH < 0) code |= kClipRight;
    if ((p[1] + c.tanHalfV * d) * c.cosHalfV < 0) code |= kClipBottom;
    if ((c.tanHalfV * d - p[1]) * c.cosHalfV < 0) code |= kClipTop;
    return code;
}

// Bits 0, 1 and 2 of the corner index pick the maximum in x, y and z, so corner 5 is (hi, lo, hi).
// The face table in gfxBoxScreenArea depends on this order.
void frustumBoxCorners(const Mat4 m, const Vec3 lo, const Vec3 hi, Vec3 out[8]) {
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = {(i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]};
        mulVecMat4(m, local, out[i]);
    }
}

// Each corner keeps only the mask bits of planes it is outside of, so a bit that survives all
// eight means the whole box lies beyond that plane. With code 0x44 the mask is 0x04, and one
// corner inside the left plane clears it and returns 1. A code of 0 would also return 1, so
// callers must drop rejected spheres first.
int frustumBoxCull(const Mat4 modelView, const Vec3 boxMin, const Vec3 boxMax, int code) {
    int mask = code & ~kClipVisible;
    Vec3 corners[8];
    frustumBoxCorners(modelView, boxMin, boxMax, corners);
    for (const Vec3& corner : corners) {
        mask &= frustumPointClip(corner);
        if (mask == 0) return 1;
    }
    return 0;
}

int frustumBoxNearCount(const Vec3 corners[8]) {
    const GfxCullValues& c = gfxCullValues();
    int n = 0;
    for (int i = 0; i < 8; ++i) {
        if (c.ortho) {
            n += planeDist(c.orthoPlanes[0], corners[i]) <= 0;
        } else {
            n += -corners[i][2] <= -c.negNear;
        }
    }
    return n == 8 ? 2 : n > 0 ? 1 : 0;
}

bool gfxPointInView(const Vec3 world) {
    Vec3 view;
    mulVecMat4(gfxFrameCamera().viewMatrix, world, view);
    return gfxPointOutsideCode(view) == 0;
}

void gfxFrustumBox(Vec3 boxMin, Vec3 boxMax, float nearDistance, float farDistance) {
    const Mat4& camera = gfxFrameCamera().cameraMatrix;
    const GfxCullValues& c = gfxCullValues();
    // Both bounds start at the camera's position, so the box holds the eye even when nearDistance
    // is greater than 0.
    copyVec3(boxMin, camera[3]);
    copyVec3(boxMax, camera[3]);
    // The camera looks down its -z; x and y span the view at each distance.
    for (float d : {nearDistance, farDistance})
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f}) {
                const float x = sx * d * c.tanHalfH, y = sy * d * c.tanHalfV;
                Vec3 p;
                for (int k = 0; k < 3; ++k) p[k] = camera[3][k] + x * camera[0][k] + y * camera[1][k] - d * camera[2][k];
                gfxBoundsExpand(boxMin, boxMax, p);
            }
}

// Tests corners only: a box that surrounds the view with every corner outside gives false.
bool gfxBoxCornerInView(const Vec3 boxMin, const Vec3 boxMax) {
    Mat4 identity;
    identityMat4(identity);
    Vec3 corners[8];
    frustumBoxCorners(identity, boxMin, boxMax, corners);
    for (const Vec3& corner : corners)
        if (gfxPointInView(corner)) return true;
    return false;
}

float gfxBoxScreenArea(const Mat4 modelView, const Vec3 boxMin, const Vec3 boxMax) {
    Vec3 corners[8];
    frustumBoxCorners(modelView, boxMin, boxMax, corners);
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    // Corner k has bit 0 for x, bit 1 for y, bit 2 for z at the maximum (frustumBoxCorners).
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    float best = 0;
    for (const auto& face : kFaces) {
        std::array<float, 2> s[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 screen;
            gfxWorldToScreen(screen, corners[face[i]]);
            // Clamping makes a face that lies wholly off one side of the window collapse to a line
            // with no area.
            s[i] = {std::clamp(screen[0], 0.0f, float(width)), std::clamp(screen[1], 0.0f, float(height))};
        }
        // Ordered by their distance from the screen's origin, the first and last corners are
        // opposite: the face is the two triangles either side of that diagonal.
        using Point = std::array<float, 2>;
        std::sort(s, s + 4, [](const Point& a, const Point& b) {
            return a[0] * a[0] + a[1] * a[1] < b[0] * b[0] + b[1] * b[1];
        });
        auto triangle = [](const Point& a, const Point& b, const Point& c) {
            return std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1])) * 0.5f;
        };
        // A 100 by 50 rectangle at the origin sorts to (0,0), (0,50), (100,0), (100,50), and its
        // two triangles of 2500 add up to 5000.
        best = std::max(best, triangle(s[0], s[1], s[3]) + triangle(s[0], s[2], s[3]));
    }
    return best;
}
