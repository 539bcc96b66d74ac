// Small geometry routines of the collision code and the triangle-triangle intersection test.
#include "world/collgeom.h"

#include <algorithm>
#include <cmath>

namespace {

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// ---- triangle-triangle (Moller 1997, the variant that returns the intersection segment) ----

// Where the edges from the lone vertex v0 (the one on its own side of the other plane) cross
// that plane: the interval ends on the projection axis and the crossing points.
void crossingInterval(const Vec3 v0, const Vec3 v1, const Vec3 v2, float p0, float p1, float p2, float d0, float d1,
                      float d2, float interval[2], Vec3 point0, Vec3 point1) {
    float t = d0 / (d0 - d1);
    interval[0] = p0 + (p1 - p0) * t;
    for (int i = 0; i < 3; ++i) point0[i] = v0[i] + (v1[i] - v0[i]) * t;
    t = d0 / (d0 - d2);
    interval[1] = p0 + (p2 - p0) * t;
    for (int i = 0; i < 3; ++i) point1[i] = v0[i] + (v2[i] - v0[i]) * t;
}

// The interval of one triangle on the line where the planes meet; false when it lies in the
// other triangle's plane.
bool triangleInterval(const Vec3 v0, const Vec3 v1, const Vec3 v2, const float p[3], const float d[3],
                      float interval[2], Vec3 point0, Vec3 point1) {
    if (d[0] * d[1] > 0) {
        crossingInterval(v2, v0, v1, p[2], p[0], p[1], d[2], d[0], d[1], interval, point0, point1);
    } else if (d[0] * d[2] > 0) {
        crossingInterval(v1, v0, v2, p[1], p[0], p[2], d[1], d[0], d[2], interval, point0, point1);
    } else if (d[1] * d[2] > 0 || d[0] != 0) {
        crossingInterval(v0, v1, v2, p[0], p[1], p[2], d[0], d[1], d[2], interval, point0, point1);
    } else if (d[1] != 0) {
        crossingInterval(v1, v0, v2, p[1], p[0], p[2], d[1], d[0], d[2], interval, point0, point1);
    } else if (d[2] != 0) {
        crossingInterval(v2, v0, v1, p[2], p[0], p[1], d[2], d[0], d[1], interval, point0, point1);
    } else {
        return false;
    }
    return true;
}

// Whether segment a0-a1 crosses any edge of triangle u, projected on axes i0, i1.
bool edgeCrossesTriangle(const Vec3 a0, const Vec3 a1, const Vec3 u[3], int i0, int i1) {
    const float ax = a1[i0] - a0[i0], ay = a1[i1] - a0[i1];
    for (int k = 0; k < 3; ++k) {
        const float* b0 = u[k];
        const float* b1 = u[(k + 1) % 3];
        const float bx = b0[i0] - b1[i0], by = b0[i1] - b1[i1];
        const float cx = a0[i0] - b0[i0], cy = a0[i1] - b0[i1];
        const float f = ay * bx - ax * by;
        const float d = by * cx - bx * cy;
        if ((f > 0 && d >= 0 && d <= f) || (f < 0 && d <= 0 && d >= f)) {
            const float e = ax * cy - ay * cx;
            if (f > 0 ? (e >= 0 && e <= f) : (e <= 0 && e >= f)) return true;
        }
    }
    return false;
}

// Whether p lies inside triangle u, projected on axes i0, i1.
bool pointInTriangle2(const Vec3 p, const Vec3 u[3], int i0, int i1) {
    float side[3];
    for (int k = 0; k < 3; ++k) {
        const float* a = u[k];
        const float* b = u[(k + 1) % 3];
        const float nx = b[i1] - a[i1];
        const float ny = -(b[i0] - a[i0]);
        side[k] = nx * (p[i0] - a[i0]) + ny * (p[i1] - a[i1]);
    }
    return side[0] * side[1] > 0 && side[0] * side[2] > 0;
}

bool coplanarTrianglesMeet(const Vec3 n, const Vec3 v[3], const Vec3 u[3]) {
    // Project on the plane of the two largest normal components.
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int i0, i1;
    if (ax > ay) {
        if (ax > az) i0 = 1, i1 = 2;
        else i0 = 0, i1 = 1;
    } else if (az > ay) {
        i0 = 0, i1 = 1;
    } else {
        i0 = 0, i1 = 2;
    }
    for (int k = 0; k < 3; ++k) {
        if (edgeCrossesTriangle(v[k], v[(k + 1) % 3], u, i0, i1)) return true;
    }
    return pointInTriangle2(v[0], u, i0, i1) || pointInTriangle2(u[0], v, i0, i1);
}

// Signed distances of the corners to the plane n.x + d = 0, small ones taken as on it; false
// when all three lie strictly on one side.
bool planeDistances(const Vec3 n, float d, const Vec3 c0, const Vec3 c1, const Vec3 c2, float out[3]) {
    const float* c[3] = {c0, c1, c2};
    for (int i = 0; i < 3; ++i) {
        out[i] = dotVec3(n, c[i]) + d;
        if (std::fabs(out[i]) < kTriTriEpsilon) out[i] = 0;
    }
    return !(out[0] * out[1] > 0 && out[0] * out[2] > 0);
}

}  // namespace

void invertMat4Rigid(const Mat4 m, Mat4 out) {
    Mat3 r;
    transposeMat3Copy(r, m);
    Vec3 t;
    mulVecMat3(r, m[3], t);
    copyMat3(out, r);
    scaleVec3(t, -1, out[3]);
}

float rayNearestPoint(const Vec3 p, const Vec3 origin, const Vec3 dir, float maxLength, Vec3 out) {
    Vec3 w;
    subVec3(p, origin, w);
    const float t = clampf(dotVec3(w, dir), 0, maxLength);
    Vec3 q;
    scaleAddVec3(origin, t, dir, q);
    const float d = distance3Squared(p, q);
    copyVec3(out, q);
    return d;
}

float pointSegmentDistSq(const Vec3 p, const Vec3 q, const Vec3 r) {
    Vec3 dir, near;
    subVec3(r, q, dir);
    const float length = normalVec3(dir);
    return rayNearestPoint(p, q, dir, length, near);
}

void segmentNearestPoint(const Vec3 p, const Vec3 a, const Vec3 b, Vec3 out) {
    Vec3 ab, ap;
    subVec3(b, a, ab);
    subVec3(p, a, ap);
    const float l2 = dotVec3(ab, ab);
    const float t = l2 > 0 ? clampf(dotVec3(ap, ab) / l2, 0, 1) : 0;
    scaleAddVec3(a, t, ab, out);
}

bool segmentCrossPlane(const Vec3 a, const Vec3 b, const Vec3 point, const Vec3 normal, Vec3 out) {
    Vec3 w;
    subVec3(a, point, w);
    float d0 = dotVec3(w, normal);
    subVec3(b, point, w);
    float d1 = dotVec3(w, normal);
    if (std::fabs(d0) < kPlaneOnEpsilon) d0 = 0;
    if (std::fabs(d1) < kPlaneOnEpsilon) d1 = 0;
    if (d0 * d1 > 0) return false;
    if (d0 == 0) {
        copyVec3(out, a);
    } else if (d1 == 0) {
        copyVec3(out, b);
    } else {
        const float f = std::fabs(d0) / (std::fabs(d0) + std::fabs(d1));
        Vec3 ab;
        subVec3(b, a, ab);
        scaleAddVec3(a, f, ab, out);
    }
    return true;
}

int triTriIntersectLine(const Vec3 v0, const Vec3 v1, const Vec3 v2, const Vec3 u0, const Vec3 u1, const Vec3 u2,
                        int* coplanar, Vec3 isect1, Vec3 isect2) {
    *coplanar = 0;
    Vec3 e1, e2, n1, n2;
    subVec3(v1, v0, e1);
    subVec3(v2, v0, e2);
    crossVec3(e1, e2, n1);
    float du[3], dv[3];
    if (!planeDistances(n1, -dotVec3(n1, v0), u0, u1, u2, du)) return 0;
    subVec3(u1, u0, e1);
    subVec3(u2, u0, e2);
    crossVec3(e1, e2, n2);
    if (!planeDistances(n2, -dotVec3(n2, u0), v0, v1, v2, dv)) return 0;

    // The planes meet along d; compare the intervals on its largest axis.
    Vec3 d;
    crossVec3(n1, n2, d);
    int axis = 0;
    float largest = std::fabs(d[0]);
    if (std::fabs(d[1]) > largest) largest = std::fabs(d[1]), axis = 1;
    if (std::fabs(d[2]) > largest) axis = 2;
    const float vp[3] = {v0[axis], v1[axis], v2[axis]};
    const float up[3] = {u0[axis], u1[axis], u2[axis]};

    float a[2], b[2];
    Vec3 pa[2], pb[2];
    if (!triangleInterval(v0, v1, v2, vp, dv, a, pa[0], pa[1])) {
        *coplanar = 1;
        const float* v[3] = {v0, v1, v2};
        const float* u[3] = {u0, u1, u2};
        Vec3 vv[3], uu[3];
        for (int i = 0; i < 3; ++i) {
            copyVec3(vv[i], v[i]);
            copyVec3(uu[i], u[i]);
        }
        return coplanarTrianglesMeet(n1, vv, uu) ? 1 : 0;
    }
    triangleInterval(u0, u1, u2, up, du, b, pb[0], pb[1]);

    // Order each interval, remembering which crossing point holds its lower end.
    int aLow = 0, bLow = 0;
    if (a[0] > a[1]) std::swap(a[0], a[1]), aLow = 1;
    if (b[0] > b[1]) std::swap(b[0], b[1]), bLow = 1;
    if (a[1] < b[0] || b[1] < a[0]) return 0;

    // The overlap's ends: the larger of the lower ends and the smaller of the upper ones.
    if (b[0] < a[0]) {
        copyVec3(isect1, pa[aLow]);
        copyVec3(isect2, b[1] < a[1] ? pb[1 - bLow] : pa[1 - aLow]);
    } else {
        copyVec3(isect1, pb[bLow]);
        copyVec3(isect2, b[1] > a[1] ? pa[1 - aLow] : pb[1 - bLow]);
    }
    return 1;
}

bool segmentClipBoxByAxis(const Vec3 p, const Vec3 q, const Vec3 c, float e, Vec3 outP, Vec3 outQ) {
    // Both ends beyond one face: nothing is left, and no division is needed to see it. Most
    // cells a walk looks at are left this way.
    bool inside = true;
    for (int a = 0; a < 3; ++a) {
        const float lo = c[a] - e, hi = c[a] + e;
        if ((p[a] < lo && q[a] < lo) || (p[a] > hi && q[a] > hi)) return false;
        inside = inside && p[a] >= lo && p[a] <= hi && q[a] >= lo && q[a] <= hi;
    }
    if (inside) {
        // Both ends in the box: the clip keeps the whole segment (t 0 to 1), as computed below.
        for (int a = 0; a < 3; ++a) {
            const float d = q[a] - p[a];
            outP[a] = p[a] + d * 0.0f;
            outQ[a] = p[a] + d;
        }
        return true;
    }
    float t0 = 0, t1 = 1;
    for (int a = 0; a < 3; ++a) {
        const float lo = c[a] - e, hi = c[a] + e;
        const float d = q[a] - p[a];
        if (d == 0) {
            if (p[a] < lo || p[a] > hi) return false;
            continue;
        }
        float ta = (lo - p[a]) / d, tb = (hi - p[a]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    for (int a = 0; a < 3; ++a) {
        const float d = q[a] - p[a];
        outP[a] = p[a] + d * t0;
        outQ[a] = p[a] + d * t1;
    }
    return true;
}

typedef float V4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));

// The same clip on the three axes at once (the fourth lane is idle): the same operations on
// each coordinate, so the same results. Ends that are not finite take the scalar form.
bool segmentClipBox(const Vec3 p, const Vec3 q, const Vec3 c, float e, Vec3 outP, Vec3 outQ) {
    const V4 P = {p[0], p[1], p[2], 0.0f}, Q = {q[0], q[1], q[2], 0.0f}, C = {c[0], c[1], c[2], 0.0f};
    const V4 E = {e, e, e, e};
    constexpr float kMax = std::numeric_limits<float>::max();
    const V4 big = {kMax, kMax, kMax, kMax};
    const V4 absP = P < 0 ? -P : P, absQ = Q < 0 ? -Q : Q;
    const I4 finite = (absP <= big) & (absQ <= big);
    if (!(finite[0] & finite[1] & finite[2]) || !(e <= kMax)) return segmentClipBoxByAxis(p, q, c, e, outP, outQ);
    const V4 lo = C - E, hi = C + E;
    const I4 beyond = ((P < lo) & (Q < lo)) | ((P > hi) & (Q > hi));
    if (beyond[0] | beyond[1] | beyond[2]) return false;
    const I4 in = (P >= lo) & (P <= hi) & (Q >= lo) & (Q <= hi);
    const V4 D = Q - P;
    if (in[0] & in[1] & in[2]) {
        const V4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
        const V4 a = P + D * zero, b = P + D;
        for (int i = 0; i < 3; ++i) outP[i] = a[i], outQ[i] = b[i];
        return true;
    }
    // An axis without movement lies inside its slab (both ends passed the test above).
    const I4 moving = D != 0;
    const V4 one = {1.0f, 1.0f, 1.0f, 1.0f};
    const V4 safeD = moving ? D : one;
    const V4 ta = (lo - P) / safeD, tb = (hi - P) / safeD;
    const V4 near = ta > tb ? tb : ta, far = ta > tb ? ta : tb;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (!moving[i]) continue;
        t0 = std::max(t0, near[i]);
        t1 = std::min(t1, far[i]);
    }
    if (t0 > t1) return false;
    const V4 T0 = {t0, t0, t0, t0}, T1 = {t1, t1, t1, t1};
    const V4 a = P + D * T0, b = P + D * T1;
    for (int i = 0; i < 3; ++i) outP[i] = a[i], outQ[i] = b[i];
    return true;
}
