// Collision triangles: construction in the plane frame, the swept-sphere segment test and the
// refinements of a contact (line-through and edge approach).
#include "anim/ctri.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "world/collgeom.h"

namespace {

constexpr float kParallelCylinder = 1e21f;   // an edge parallel to the ray lies inside over this

float clampf(float v, float lo, float hi) { return v < lo ? lo : v > hi ? hi : v; }

// Scales v to unit length; false for a zero (or not finite) length.
bool unit(Vec3 v) {
    const float length = lengthVec3(v);
    if (!(length > 0) || !std::isfinite(length)) return false;
    scaleVec3(v, 1.0f / length, v);
    return true;
}

bool allBelow(const Vec3 v, float limit) {
    return std::fabs(v[0]) < limit && std::fabs(v[1]) < limit && std::fabs(v[2]) < limit;
}

bool normalUp(const Vec3 n) { return n[1] >= 1; }
bool normalDown(const Vec3 n) { return n[1] <= -1; }

// A frame point (x, z) outside the edge from e0 to e1 (the triangle lies on the side where
// the 2-D cross product is not positive).
bool outsideEdge(const float e0[2], const float e1[2], float x, float z) {
    const float ex = e1[0] - e0[0], ez = e1[1] - e0[1];
    const float qx = x - e0[0], qz = z - e0[1];
    return ex * qz - ez * qx > 0;
}

struct Edges {
    float c[3][2];   // origin, corner1, corner2
};

Edges edgesOf(const CTri* ct) {
    return Edges{{{0, 0}, {ct->corner1[0], ct->corner1[1]}, {ct->corner2[0], ct->corner2[1]}}};
}

// Squared 2-D distance from (x, z) to the edge, with the nearest edge point.
float pointEdge2d(float x, float z, const float e0[2], const float e1[2], float out[2]) {
    const float ex = e1[0] - e0[0], ez = e1[1] - e0[1];
    const float l2 = ex * ex + ez * ez;
    float t = 0;
    if (l2 > 0) t = clampf(((x - e0[0]) * ex + (z - e0[1]) * ez) / l2, 0, 1);
    out[0] = e0[0] + t * ex;
    out[1] = e0[1] + t * ez;
    const float dx = x - out[0], dz = z - out[1];
    return dx * dx + dz * dz;
}

float horizontalLength(const Vec3 a, const Vec3 b) {
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dz * dz);
}

// Squared distance from the frame segment a-b to an edge; the nearest edge point (y 0) goes
// to out. A segment along the normal measures in the plane, plus with heightTerm the square of
// its lower end's height.
float segmentToEdge(const Vec3 a, const Vec3 b, const float e0[2], const float e1[2], bool heightTerm, Vec3 out) {
    if (horizontalLength(a, b) < kCtriFlatSegment) {
        float p[2];
        float d = pointEdge2d(a[0], a[2], e0, e1, p);
        if (heightTerm) {
            const float h = std::fmin(std::fabs(a[1]), std::fabs(b[1]));
            d += h * h;
        }
        setVec3(out, p[0], 0, p[1]);
        return d;
    }
    Vec3 dir1, dir2;
    subVec3(b, a, dir1);
    float len1 = normalVec3(dir1);
    const Vec3 s2 = {e0[0], 0, e0[1]};
    setVec3(dir2, e1[0] - e0[0], 0, e1[1] - e0[1]);
    float len2 = normalVec3(dir2);
    if (len1 < kCtriFlatSegment) len1 = kCtriFlatSegment;
    if (len2 < kCtriFlatSegment) len2 = kCtriFlatSegment;
    Vec3 p1;
    return segSegClosest(dir1, dir2, a, s2, len1, p1, len2, out);
}

bool overTriangle(const Edges& e, float x, float z) {
    return !outsideEdge(e.c[0], e.c[1], x, z) && !outsideEdge(e.c[1], e.c[2], x, z) &&
           !outsideEdge(e.c[2], e.c[0], x, z);
}

// The smallest segment-to-edge distance over the edges selected by mask (bit k: edge k).
float nearestEdge(const Vec3 a, const Vec3 b, const Edges& e, unsigned mask, bool heightTerm, Vec3 out) {
    float best = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        if (!(mask & (1u << k))) continue;
        Vec3 p;
        const float d = segmentToEdge(a, b, e.c[k], e.c[(k + 1) % 3], heightTerm, p);
        if (d < best) {
            best = d;
            copyVec3(out, p);
        }
    }
    return best;
}

// Whether q lies inside the triangle of the corners (on its plane), by the corners' winding.
bool insideCorners(const Vec3 q, const Vec3 c[3]) {
    Vec3 e1, e2, tn;
    subVec3(c[1], c[0], e1);
    subVec3(c[2], c[0], e2);
    crossVec3(e1, e2, tn);
    for (int k = 0; k < 3; ++k) {
        Vec3 edge, w, x;
        subVec3(c[(k + 1) % 3], c[k], edge);
        subVec3(q, c[k], w);
        crossVec3(edge, w, x);
        if (dotVec3(x, tn) < 0) return false;
    }
    return true;
}

inline void toLocal(const Vec3 v, Vec3 out, const Vec3 n, float k) {
    const float vx = v[0], vy = v[1], vz = v[2];
    if (normalUp(n)) {
        setVec3(out, vx, vy, vz);
    } else if (normalDown(n)) {
        setVec3(out, vx, -vy, -vz);
    } else {
        const float c = n[0] * k, d = n[2] * k;
        setVec3(out, c * vz - d * vx, vx * n[0] + vy * n[1] + vz * n[2],
                k * (1 - n[1] * n[1]) * vy - n[1] * (c * vx + d * vz));
    }
}

// The height above the plane of p - base, computed as toLocal computes it.
inline float localHeight(const Vec3 p, const Vec3 base, const Vec3 n) {
    const float vx = p[0] - base[0], vy = p[1] - base[1], vz = p[2] - base[2];
    if (normalUp(n)) return vy;
    if (normalDown(n)) return -vy;
    return vx * n[0] + vy * n[1] + vz * n[2];
}

}  // namespace

void ctriToLocal(const Vec3 v, Vec3 out, const Vec3 n, float k) { toLocal(v, out, n, k); }

void ctriToWorld(const Vec3 v, Vec3 out, const Vec3 n, float k) {
    const float vx = v[0], vy = v[1], vz = v[2];
    if (normalUp(n)) {
        setVec3(out, vx, vy, vz);
    } else if (normalDown(n)) {
        setVec3(out, vx, -vy, -vz);
    } else {
        // The transpose of ctriToLocal: x axis (-d, 0, c), z axis (-c n.y, k (1 - n.y^2), -d n.y).
        const float c = n[0] * k, d = n[2] * k;
        setVec3(out, -d * vx + n[0] * vy - c * n[1] * vz, n[1] * vy + k * (1 - n[1] * n[1]) * vz,
                c * vx + n[2] * vy - d * n[1] * vz);
    }
}

void ctriGetMat3(Mat3 out, const Vec3 n, float k) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i) ctriToWorld(axes[i], out[i], n, k);
}

void ctriGetVerts(const CTri* ct, Vec3 out[3]) {
    copyVec3(out[0], ct->base);
    const float* corners[2] = {ct->corner1, ct->corner2};
    for (int i = 0; i < 2; ++i) {
        const Vec3 local = {corners[i][0], 0, corners[i][1]};
        Vec3 w;
        ctriToWorld(local, w, ct->norm, ct->normInvXZ);
        addVec3(ct->base, w, out[i + 1]);
    }
}

int ctriCreate(const Vec3 p2, CTri* ct, const Vec3 p0, const Vec3 p1) {
    Vec3 d1, d2, e1, e2, n;
    subVec3(p1, p0, d1);
    subVec3(p2, p0, d2);
    copyVec3(e1, d1);
    copyVec3(e2, d2);
    if (!unit(e1) || !unit(e2)) return 0;
    crossVec3(e1, e2, n);
    if (!unit(n)) return 0;

    Vec3 x, z;
    if (n[1] > kCtriUpSnap) {
        setVec3(n, 0, 1, 0);
        setVec3(x, 1, 0, 0);
        setVec3(z, 0, 0, 1);
    } else if (n[1] <= -kCtriUpSnap) {
        setVec3(n, 0, -1, 0);
        setVec3(x, 1, 0, 0);
        setVec3(z, 0, 0, -1);
    } else {
        setVec3(x, -n[2], 0, n[0]);
        if (!unit(x)) setVec3(x, 1, 0, 0);
        crossVec3(x, n, z);
        if (!unit(z)) return 0;
    }
    if (allBelow(x, kCtriAxisMin) || allBelow(n, kCtriAxisMin) || allBelow(z, kCtriAxisMin)) return 0;

    const float c1[2] = {dotVec3(d1, x), dotVec3(d1, z)};
    const float c2[2] = {dotVec3(d2, x), dotVec3(d2, z)};
    if ((std::fabs(c1[0]) < kCtriCornerMin && std::fabs(c1[1]) < kCtriCornerMin) ||
        (std::fabs(c2[0]) < kCtriCornerMin && std::fabs(c2[1]) < kCtriCornerMin)) {
        std::fputs("Bogus Col Tri!!!\n", stderr);
        return 0;
    }

    copyVec3(ct->base, p0);
    for (int i = 0; i < 2; ++i) {
        ct->corner1[i] = c1[i];
        ct->corner2[i] = c2[i];
        const float lo = std::fmin(0.0f, std::fmin(c1[i], c2[i]));
        const float hi = std::fmax(0.0f, std::fmax(c1[i], c2[i]));
        ct->boxHalf[i] = (hi - lo) * 0.5f;
        ct->boxMid[i] = lo + ct->boxHalf[i];
    }
    copyVec3(ct->norm, n);
    const float xz = n[0] * n[0] + n[2] * n[2];
    ct->normInvXZ = xz > 0 ? 1.0f / std::sqrt(xz) : std::numeric_limits<float>::infinity();
    return 1;
}

float segSegClosest(const Vec3 dir1, const Vec3 dir2, const Vec3 start1, const Vec3 start2, float length1, Vec3 p1,
                    float length2, Vec3 p2) {
    const float s = dotVec3(dir1, dir2);
    Vec3 w;
    subVec3(start1, start2, w);
    const float d = dotVec3(dir1, w);   // start1 - start2 along line 1
    const float e = dotVec3(dir2, w);   // along line 2
    float t, u;
    if (std::fabs(s - 1) <= kCtriParallelDot || std::fabs(s + 1) <= kCtriParallelDot) {
        // Parallel: any point of the overlap of the projections serves; without an overlap,
        // the ends that face each other.
        const float t0 = -d, t1 = -d + s * length2;
        const float lo = std::fmax(0.0f, std::fmin(t0, t1));
        const float hi = std::fmin(length1, std::fmax(t0, t1));
        if (lo <= hi) t = (lo + hi) * 0.5f;
        else t = std::fmax(t0, t1) < 0 ? 0 : length1;
        u = clampf(e + t * s, 0, length2);
    } else {
        const float denom = 1 - s * s;
        t = (s * e - d) / denom;
        u = (e - s * d) / denom;
        const float tc = clampf(t, 0, length1);
        const float uc = clampf(u, 0, length2);
        // Keep the parameter that moved further and put the other where it is nearest to it.
        if (std::fabs(t - tc) >= std::fabs(u - uc)) {
            t = tc;
            u = clampf(e + t * s, 0, length2);
        } else {
            u = uc;
            t = clampf(u * s - d, 0, length1);
        }
    }
    scaleAddVec3(start1, t, dir1, p1);
    scaleAddVec3(start2, u, dir2, p2);
    return distance3Squared(p1, p2);
}

float ctriCollideSegment(const Vec3 start, const CTri* ct, CtriSeg* seg, const Vec3 end, Vec3 hit, float radius) {
    // The heights alone settle the side and the box test across the plane, which most
    // triangles near a segment fail; the same values come out of the whole transform below.
    const float ay = localHeight(start, ct->base, ct->norm), by = localHeight(end, ct->base, ct->norm);
    seg->backSide = 0;
    // A front contact starts on or above the plane and moves against the normal.
    if (ay < 0 || by > ay) {
        if (seg->cullBack) return -1;
        seg->backSide = 1;
    }
    {
        const float uy = (by - ay) * seg->invLength;
        const float my = ay + seg->halfLength * uy;
        if (std::fabs(my) - radius > seg->halfLength * std::fabs(uy)) return -1;
    }
    Vec3 a, b, t;
    subVec3(start, ct->base, t);
    toLocal(t, a, ct->norm, ct->normInvXZ);
    subVec3(end, ct->base, t);
    toLocal(t, b, ct->norm, ct->normInvXZ);

    // The segment against the triangle's box grown by the radius: three face axes and three
    // cross axes.
    Vec3 u, m;
    subVec3(b, a, u);
    scaleVec3(u, seg->invLength, u);
    const float half = seg->halfLength;
    scaleAddVec3(a, half, u, m);
    const float r = radius;
    const float dx = ct->boxMid[0] - m[0], dy = -m[1], dz = ct->boxMid[1] - m[2];
    const float hx = ct->boxHalf[0] + r, hz = ct->boxHalf[1] + r;
    const float ux = std::fabs(u[0]), uy = std::fabs(u[1]), uz = std::fabs(u[2]);
    if (std::fabs(dx) - hx > half * ux || std::fabs(m[1]) - r > half * uy || std::fabs(dz) - hz > half * uz) return -1;
    if (std::fabs(u[2] * dy - dz * u[1]) > hz * uy + uz * r) return -1;
    if (std::fabs(dz * u[0] - u[2] * dx) > hz * ux + uz * hx) return -1;
    if (std::fabs(dx * u[1] - u[0] * dy) > r * ux + uy * hx) return -1;

    const Edges edges = edgesOf(ct);
    Vec3 near = {0, 0, 0};
    float dist;
    const bool crosses = !(a[1] > 0 && b[1] > 0) && !(a[1] < 0 && b[1] < 0) && a[1] != b[1];
    if (crosses) {
        float px = a[0], pz = a[2];
        if (horizontalLength(a, b) > kCtriFlatSegment) {
            const float f = std::fabs(a[1]) / std::fabs(a[1] - b[1]);
            px += (b[0] - a[0]) * f;
            pz += (b[2] - a[2]) * f;
        }
        unsigned outside = 0;
        for (int k = 0; k < 3; ++k) {
            if (outsideEdge(edges.c[k], edges.c[(k + 1) % 3], px, pz)) outside |= 1u << k;
        }
        if (!outside) {
            setVec3(near, px, 0, pz);
            dist = 0;
        } else {
            dist = nearestEdge(a, b, edges, outside, false, near);
        }
    } else {
        // Both ends on one side (or level with each other): the end nearer the plane decides.
        const float ha = std::fabs(a[1]), hb = std::fabs(b[1]);
        const float* ends[2] = {a, b};
        dist = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 2; ++i) {
            const float* p = ends[i];
            if ((i == 0 && ha > hb) || (i == 1 && hb > ha)) continue;
            if (!overTriangle(edges, p[0], p[2])) continue;
            const Vec3 proj = {p[0], 0, p[2]};
            const float d = pointSegmentDistSq(proj, a, b);
            if (d < dist) {
                dist = d;
                copyVec3(near, proj);
            }
        }
        if (!std::isfinite(dist)) dist = nearestEdge(a, b, edges, 7u, true, near);
    }
    if (!(dist <= r * r)) return -1;
    ctriToWorld(near, t, ct->norm, ct->normInvXZ);
    addVec3(t, ct->base, hit);
    return dist;
}

int ctriLineThrough(const Vec3 corners[3], const Vec3 start, Vec3 hit, const Vec3 end, float radius, float* distSq) {
    Vec3 dir, w;
    subVec3(end, start, dir);
    normalVec3(dir);
    const float* e = end;
    subVec3(hit, end, w);
    if (dotVec3(dir, w) < 0) {
        scaleVec3(dir, -1, dir);
        subVec3(hit, start, w);
        if (dotVec3(dir, w) < 0) return -1;
        e = start;
    }
    // A probe triangle across the segment at that end, 40 radii large.
    Mat3 frame;
    mat3FromDirection(dir, frame);
    const float s = kCtriLineThroughScale * radius;
    Vec3 t0, t1, t2;
    for (int i = 0; i < 3; ++i) {
        t0[i] = e[i] - s * (frame[0][i] + frame[1][i]);
        t1[i] = e[i] + s * frame[0][i] - s * frame[1][i];
        t2[i] = e[i] + s * frame[1][i];
    }
    int coplanar = 0;
    Vec3 i1, i2;
    if (!triTriIntersectLine(corners[0], corners[1], corners[2], t0, t1, t2, &coplanar, i1, i2) || coplanar) return 0;
    Vec3 p;
    segmentNearestPoint(e, i1, i2, p);
    const float d = distance3Squared(p, e);
    if (!(d <= radius * radius)) return 0;
    copyVec3(hit, p);
    *distSq = d;
    return 1;
}

float ctriEdgeApproach(const Vec3 end, const Vec3 nearest, const Vec3 start, float radius, const Vec3 corners[3],
                       const Vec3 norm, Vec3 hit) {
    Vec3 d, onRay;
    subVec3(end, start, d);
    normalVec3(d);
    Vec3 best;
    copyVec3(best, nearest);
    float bestValue = distance3Squared(nearest, start);
    float bestLine = rayNearestPoint(nearest, start, d, kCtriEdgeRayLength, onRay);
    const float r2 = radius * radius;

    // Candidates are valued by how far along the ray they lie (their squared distance from
    // the start less their squared distance from the ray).
    auto consider = [&](const Vec3 p) {
        const float line = rayNearestPoint(p, start, d, kCtriEdgeRayLength, onRay);
        const float value = distance3Squared(p, start) - line;
        if (value < bestValue) {
            bestValue = value;
            bestLine = line;
            copyVec3(best, p);
        }
    };

    for (int k = 0; k < 3; ++k) {
        const float* e0 = corners[k];
        Vec3 ev, w0;
        subVec3(corners[(k + 1) % 3], e0, ev);
        const float length = normalVec3(ev);
        if (!(length > 0)) continue;
        // The part of the edge's line within the radius of the query line.
        subVec3(e0, start, w0);
        Vec3 wp, ep;
        scaleAddVec3(w0, -dotVec3(w0, d), d, wp);
        scaleAddVec3(ev, -dotVec3(ev, d), d, ep);
        const float A = dotVec3(ep, ep), B = dotVec3(wp, ep), C = dotVec3(wp, wp) - r2;
        float s0, s1;
        if (A < 1e-12f) {
            if (C > 0) continue;
            s0 = -kParallelCylinder;
            s1 = kParallelCylinder;
        } else {
            const float disc = B * B - A * C;
            if (disc < 0) continue;
            const float root = std::sqrt(disc);
            s0 = (-B - root) / A;
            s1 = (-B + root) / A;
        }
        s0 = std::fmax(s0, 0.0f);
        s1 = std::fmin(s1, length);
        if (s0 > s1) continue;
        Vec3 p;
        scaleAddVec3(e0, s0, ev, p);
        consider(p);
        scaleAddVec3(e0, s1, ev, p);
        consider(p);
    }

    // On the face: the plane cuts the cylinder around the ray in an ellipse centred where the
    // ray meets the plane; its point furthest back along the ray, when it lies on the triangle.
    const float dn = dotVec3(d, norm);
    if (std::fabs(dn) > 1e-6f) {
        Vec3 w, centre, back;
        subVec3(corners[0], start, w);
        scaleAddVec3(start, dotVec3(w, norm) / dn, d, centre);
        scaleAddVec3(d, -dn, norm, back);
        if (normalVec3(back) > 0) scaleAddVec3(centre, -radius / std::fabs(dn), back, centre);
        if (insideCorners(centre, corners)) consider(centre);
    }
    copyVec3(hit, best);
    return bestLine;
}
