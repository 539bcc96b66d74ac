// Collision triangles: construction and frames, the swept segment test against a brute-force
// distance, segment pairs, the triangle-triangle test and the contact refinements.
#include "anim/ctri.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "world/collgeom.h"

namespace {

// A corner or point as a plain aggregate. Vec3 is an array and can be neither assigned nor
// returned, while a V can stand in a braced case table and be reassigned whole, as the random
// segment test does with its end point.
struct V {
    float x, y, z;
};

void put(Vec3 out, V v) { setVec3(out, v.x, v.y, v.z); }

// A triangle with corners p0, p1, p2 (base p0).
bool make(CTri* ct, V a, V b, V c) {
    Vec3 p0, p1, p2;
    put(p0, a);
    put(p1, b);
    put(p2, c);
    *ct = CTri{};
    // The third corner goes in first, ahead of the record, then the base and the second corner.
    // Swapping corners turns the winding over and with it the side the normal points to. A result
    // other than 1 counts as a failed construction.
    return ctriCreate(p2, ct, p0, p1) == 1;
}

// Builds the query record from the segment's length: a length of 4 gives 0.25, 2 and 4 in the
// first three fields. A segment of no length takes 1 as its inverse, so nothing divides by zero.
CtriSeg segOf(const Vec3 a, const Vec3 b, bool cullBack) {
    const float length = distance3(a, b);
    return CtriSeg{length > 0 ? 1 / length : 1, length * 0.5f, length, 0, uint8_t(cullBack)};
}

// Returns the squared distance between segment and triangle, or -1 for no contact, with the
// contact point in hit. The back side flag is an output of the query, held in the segment record,
// so it can be copied out only after the call.
float collide(const CTri& ct, V s, V e, float r, Vec3 hit, bool cullBack = false, uint8_t* backSide = nullptr) {
    Vec3 a, b;
    put(a, s);
    put(b, e);
    CtriSeg seg = segOf(a, b, cullBack);
    float d = ctriCollideSegment(a, &ct, &seg, b, hit, r);
    if (backSide) *backSide = seg.backSide;
    return d;
}

// ---- brute force ----

// The point of triangle abc nearest p (by the Voronoi regions of the corners and edges).
void closestOnTriangle(const Vec3 p, const Vec3 a, const Vec3 b, const Vec3 c, Vec3 out) {
    Vec3 ab, ac, ap;
    subVec3(b, a, ab);
    subVec3(c, a, ac);
    subVec3(p, a, ap);
    // The dot products are kept as doubles so that the differences of products below, such as d1 *
    // d4 - d3 * d2, are formed in double and keep their sign near a region border.
    double d1 = dotVec3(ab, ap), d2 = dotVec3(ac, ap);
    if (d1 <= 0 && d2 <= 0) return copyVec3(out, a);
    Vec3 bp;
    subVec3(p, b, bp);
    double d3 = dotVec3(ab, bp), d4 = dotVec3(ac, bp);
    if (d3 >= 0 && d4 <= d3) return copyVec3(out, b);
    // With vc at most 0, p lies on or beyond edge ab. Since d1 - d3 is the squared length of ab,
    // d1 / (d1 - d3) is the fraction along it. For a = (0,0,0), b = (0,0,10), c = (10,0,0) and p =
    // (-0.5,0,3), d1 is 30 and d3 is -70, so the fraction is 0.3 and the answer (0,0,3).
    double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return scaleAddVec3(a, float(d1 / (d1 - d3)), ab, out);
    Vec3 cp;
    subVec3(p, c, cp);
    double d5 = dotVec3(ab, cp), d6 = dotVec3(ac, cp);
    if (d6 >= 0 && d5 <= d6) return copyVec3(out, c);
    double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return scaleAddVec3(a, float(d2 / (d2 - d6)), ac, out);
    double va = d3 * d6 - d5 * d4;
    // d4 - d3 is the reach of p from b towards c, and d5 - d6 its reach from c towards b. Both
    // must be at least 0 for the nearest point to lie on this edge, and their sum is the squared
    // length of bc.
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        Vec3 bc;
        subVec3(c, b, bc);
        return scaleAddVec3(b, float((d4 - d3) / ((d4 - d3) + (d5 - d6))), bc, out);
    }
    // Here p projects into the interior, and va, vb and vc are the unscaled weights of the
    // corners. Their sum is the squared length of ab x ac, which is not zero for a triangle with
    // area.
    double denom = 1 / (va + vb + vc);
    for (int i = 0; i < 3; ++i) out[i] = float(a[i] + ab[i] * vb * denom + ac[i] * vc * denom);
}

// Minimises a convex function of t over [lo, hi].
template <class F>
double ternary(F f, double lo, double hi) {
    // Each round drops a third of the range, so 80 rounds leave about 8e-15 of it.
    for (int i = 0; i < 80; ++i) {
        double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
        // For a convex f, a smaller value at m1 means that no minimum lies beyond m2; otherwise
        // one still lies at or above m1. A function with several dips could lose its lowest one
        // here.
        if (f(m1) < f(m2)) hi = m2;
        else lo = m1;
    }
    // The result is the least value of f, not the t where it occurs.
    return f((lo + hi) / 2);
}

// The distance to a convex shape is convex along a straight line, and so is its square, which is
// what lets the ternary search find the true minimum. Segments that pierce the triangle come out
// near 0 without a case of their own.
double segmentTriangleDistSq(const Vec3 s, const Vec3 e, const Vec3 t[3]) {
    return ternary(
        [&](double k) {
            Vec3 p, q;
            for (int i = 0; i < 3; ++i) p[i] = float(s[i] + (e[i] - s[i]) * k);
            closestOnTriangle(p, t[0], t[1], t[2], q);
            return double(distance3Squared(p, q));
        },
        0, 1);
}

// The distribution is made anew for each draw, so the state between draws lives in the caller's
// generator and a fixed seed repeats the sequence.
float uniform(std::mt19937& rng, float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

// A random triangle in the cube of side 10 and its corners as the record holds them (a nearly
// level one is snapped level); false for a degenerate one.
bool randomTriangle(std::mt19937& rng, CTri* ct, Vec3 corners[3]) {
    V c[3];
    // Braces evaluate their members from left to right, so x, y and z take their draws in a fixed
    // order.
    for (V& v : c) v = {uniform(rng, -5, 5), uniform(rng, -5, 5), uniform(rng, -5, 5)};
    // A triangle with nearly coincident corners makes the construction print to stderr, which is
    // swallowed here. The capture has to be closed before another can start, so it ends before the
    // result is looked at.
    testing::internal::CaptureStderr();
    bool ok = make(ct, c[0], c[1], c[2]);
    testing::internal::GetCapturedStderr();
    // The corners are read back from the record, not taken from the draws: a snapped triangle
    // differs slightly from what was drawn, and the brute force must measure the same shape as the
    // code under test.
    if (ok) ctriGetVerts(ct, corners);
    return ok;
}

TEST(CtriCreate, DegenerateTrianglesFailAndNearlyCoincidentCornersSayBogus) {
    struct Case {
        const char* what;
        V a, b, c;
        bool bogus;
    } cases[] = {
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false},
        {"coincident corners", {1, 2, 3}, {1, 2, 3}, {4, 0, 0}, false},
        {"second corner a hair from the first", {0, 0, 0}, {1e-7f, 0, 0}, {0, 0, 1}, true},
        {"third corner a hair from the first", {5, 5, 5}, {6, 5, 5}, {5, 5, 5.0000005f}, true},
    };
    // 5.0000005f is one float step above 5, about 4.8e-7, so that corner is distinct from the
    // first and not merely equal after rounding. Exactly equal corners take the silent failure
    // instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTri ct;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(make(&ct, c.a, c.b, c.c));
        std::string err = testing::internal::GetCapturedStderr();
        // The whole of stderr is compared, so a message on a silent failure fails the test just as
        // a missing one does.
        EXPECT_EQ(err, c.bogus ? "Bogus Col Tri!!!\n" : "");
    }
}

TEST(CtriCreate, FramesHoldTheCornersAndSnapNearlyLevelNormals) {
    struct Case {
        const char* what;
        V a, b, c;
        float up;   // 1 or -1: the normal must snap to straight up or down; 0: a sloped frame
    } cases[] = {
        {"level, facing up", {0, 0, 0}, {0, 0, 10}, {10, 0, 0}, 1},
        {"tilted within 0.9999 of up", {0, 0, 0}, {0, 0.01f, 10}, {10, 0, 0}, 1},
        {"facing down", {0, 0, 0}, {10, 0, 0}, {0, 0, 10}, -1},
        {"sloped", {1, 2, 3}, {4, 6, 2}, {-2, 5, 7}, 0},
        {"a wall", {0, 0, 0}, {0, 5, 0}, {0, 0, 5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTri ct;
        ASSERT_TRUE(make(&ct, c.a, c.b, c.c));
        // Snapped normals are compared exactly. The tilted case has the cross product (0, 100,
        // -0.1), whose unit y is about 0.9999995, above 0.9999, and must still come out as exactly
        // (0, 1, 0).
        if (c.up != 0) {
            EXPECT_EQ(ct.norm[0], 0.0f);
            EXPECT_EQ(ct.norm[1], c.up);
            EXPECT_EQ(ct.norm[2], 0.0f);
        }
        if (c.up > 0) {
            // The upward frame is the identity.
            const Vec3 v = {1.5f, -2, 3.25f};
            Vec3 l;
            ctriToLocal(v, l, ct.norm, ct.normInvXZ);
            EXPECT_EQ(l[0], v[0]);
            EXPECT_EQ(l[1], v[1]);
            EXPECT_EQ(l[2], v[2]);
        }
        // The corners come back (the snapped frame moves them by at most the tilt).
        Vec3 verts[3];
        ctriGetVerts(&ct, verts);
        const V want[3] = {c.a, c.b, c.c};
        // The tilted case has its second corner 0.01 above the base, a height that a level frame
        // cannot hold, so it needs the wide tolerance. The other snapped cases have that corner at
        // height 0 and keep the narrow one.
        const float tolerance = c.up != 0 && c.b.y != 0 ? 0.02f : 1e-4f;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(verts[i][0], want[i].x, tolerance) << i;
            EXPECT_NEAR(verts[i][1], want[i].y, tolerance) << i;
            EXPECT_NEAR(verts[i][2], want[i].z, tolerance) << i;
        }
        // The frame is orthonormal with the normal as its y row, and the two rotations undo
        // each other.
        Mat3 m;
        // The matrix is rebuilt from the normal and normInvXZ alone, the same two values the
        // rotations below take, so this checks that they suffice for the whole frame.
        ctriGetMat3(m, ct.norm, ct.normInvXZ);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ct.norm[i], m[1][i], 1e-6f);
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(dotVec3(m[i], m[j]), i == j ? 1.0f : 0.0f, 1e-5f);
        }
        const Vec3 v = {0.3f, -7, 2};
        Vec3 l, w;
        ctriToLocal(v, l, ct.norm, ct.normInvXZ);
        ctriToWorld(l, w, ct.norm, ct.normInvXZ);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], v[i], 1e-5f);
        // The box holds the origin and both corners.
        for (int axis = 0; axis < 2; ++axis) {
            // The base corner is the origin of the triangle's own plane, hence the 0 beside the
            // two stored corners. The box is held as a middle and a half size on each of the two
            // axes, with a little room for rounding.
            for (float p : {0.0f, ct.corner1[axis], ct.corner2[axis]}) {
                EXPECT_LE(std::fabs(p - ct.boxMid[axis]), ct.boxHalf[axis] + 1e-5f);
            }
        }
    }
}

// A level floor facing up: corners (0,0,0), (0,0,10), (10,0,0).
CTri floorTri() {
    CTri ct;
    // An ASSERT needs a function returning void, so a failure is recorded here and the record is
    // returned all the same.
    EXPECT_TRUE(make(&ct, {0, 0, 0}, {0, 0, 10}, {10, 0, 0}));
    return ct;
}

// Distances in the table are squared. Half a unit outside an edge gives 0.25, which radius 1 (1)
// reaches and radius 0.4 (0.16) does not. At (8, 8) the nearest point of the long edge is (5, 5),
// giving 3 * 3 + 3 * 3 = 18, within radius 5 (25).
TEST(CtriCollideSegment, ContactsThroughOverBesideAndBehind) {
    const CTri ct = floorTri();
    struct Case {
        const char* what;
        V start, end;
        float radius;
        float dist;     // -1: no contact
        V hit;
        bool backSide;
    } cases[] = {
        {"through the interior", {2, 3, 2}, {4, -1, 2}, 0, 0, {3.5f, 0, 2}, false},
        {"down the normal 0.5 outside an edge", {-0.5f, 5, 3}, {-0.5f, -5, 3}, 1, 0.25f, {0, 0, 3}, false},
        {"the same with a smaller radius", {-0.5f, 5, 3}, {-0.5f, -5, 3}, 0.4f, -1, {}, false},
        {"stopping short above the interior", {2, 5, 2}, {2, 0.3f, 3}, 1, 0.09f, {2, 0, 3}, false},
        {"level, above the interior", {1, 0.5f, 1}, {3, 0.5f, 1}, 1, 0.25f, {}, false},
        {"level, above and beyond an edge", {-3, 0.5f, -2}, {-3, 0.5f, 5}, 10, 9.25f, {0, 0, 0}, false},
        {"rising from below", {2, -1, 2}, {2, 1, 2}, 0, 0, {2, 0, 2}, true},
        {"moving up away from the face", {2, 0.2f, 2}, {2, 3, 2}, 1, 0.04f, {2, 0, 2}, true},
        {"far to the side", {50, 1, 50}, {60, -1, 50}, 2, -1, {}, false},
        {"crossing the plane beyond the long edge", {8, 1, 8}, {8, -1, 8}, 5, 18, {5, 0, 5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 hit = {0, 0, 0};
        uint8_t back = 2;
        float d = collide(ct, c.start, c.end, c.radius, hit, false, &back);
        if (c.dist < 0) {
            EXPECT_EQ(d, -1.0f);
            continue;
        }
        EXPECT_NEAR(d, c.dist, 1e-4f);
        // The flag follows the direction of travel: the segment that starts at height 0.2 above
        // the face and moves up counts as a back side contact, although it never goes below the
        // floor.
        EXPECT_EQ(back, c.backSide ? 1 : 0);
        EXPECT_NEAR(hit[1], 0.0f, 1e-6f);
        // A level segment above the floor has many equally near points, so which one is reported
        // is left open. Those rows give a hit of zeros and a distance other than 0, which skips
        // the check of x and z.
        if (c.hit.x != 0 || c.hit.z != 0 || c.dist == 0) {
            EXPECT_NEAR(hit[0], c.hit.x, 1e-4f);
            EXPECT_NEAR(hit[2], c.hit.z, 1e-4f);
        }
    }
}

// The first two segments are contacts in the table above, flagged as back side, and become misses
// once back faces are rejected. The third crosses the same point downwards and must still be
// found.
TEST(CtriCollideSegment, QueriesThatRejectBackFacesIgnoreBackSideContacts) {
    const CTri ct = floorTri();
    Vec3 hit;
    EXPECT_EQ(collide(ct, {2, -1, 2}, {2, 1, 2}, 0, hit, true), -1.0f);
    EXPECT_EQ(collide(ct, {2, 0.2f, 2}, {2, 3, 2}, 1, hit, true), -1.0f);
    EXPECT_EQ(collide(ct, {2, 1, 2}, {2, -1, 2}, 0, hit, true), 0.0f);
}

TEST(CtriCollideSegment, RandomSegmentsMatchABruteForceDistance) {
    std::mt19937 rng(20240611);
    int contacts = 0, misses = 0;
    for (int iter = 0; iter < 4000; ++iter) {
        CTri ct;
        Vec3 verts[3];
        if (!randomTriangle(rng, &ct, verts)) continue;
        V s = {uniform(rng, -8, 8), uniform(rng, -8, 8), uniform(rng, -8, 8)};
        V e = {uniform(rng, -8, 8), uniform(rng, -8, 8), uniform(rng, -8, 8)};
        // A quarter of the segments run almost straight along y, drifting at most 0.0005 in x, and
        // another quarter have no movement in y. Purely random ends would hardly ever give these
        // near-parallel directions.
        if (iter % 4 == 0) e = {s.x + uniform(rng, -0.0005f, 0.0005f), e.y, s.z};   // along y
        if (iter % 4 == 1) e.y = s.y;                                               // level
        Vec3 a, b;
        put(a, s);
        put(b, e);
        const double want = segmentTriangleDistSq(a, b, verts);
        const float radius = uniform(rng, 0, 4);
        Vec3 hit;
        const float got = collide(ct, s, e, radius, hit);
        SCOPED_TRACE("iteration " + std::to_string(iter) + " want " + std::to_string(want));

        // When the squared distance is this close to the squared radius, rounding decides the
        // outcome, so neither branch judges it. For a distance of 4 the band is 0.01 to either
        // side.
        const double tolerance = 2e-3 * (1 + want);
        if (want > double(radius) * radius + tolerance) {
            EXPECT_EQ(got, -1.0f);
            ++misses;
        } else if (want < double(radius) * radius - tolerance) {
            // This stops the test at a false miss, since the checks below would otherwise read a
            // hit point that may not have been set.
            ASSERT_GE(got, 0.0f);
            EXPECT_NEAR(got, want, tolerance);
            // The hit point lies on the triangle at that distance from the segment.
            Vec3 q;
            closestOnTriangle(hit, verts[0], verts[1], verts[2], q);
            EXPECT_NEAR(distance3Squared(hit, q), 0, 1e-4);
            EXPECT_NEAR(pointSegmentDistSq(hit, a, b), want, tolerance);
            ++contacts;
        }
    }
    // Failed triangles and cases within the tolerance band count as neither, so these limits keep
    // the test from passing with hardly anything compared.
    EXPECT_GT(contacts, 500);
    EXPECT_GT(misses, 500);
}

// Directions are unit vectors and the results squared. In the third row the first segment ends at
// x = 10 and the second starts at 13, 4 to the side: 9 + 16 = 25. The last row is clamped to
// (0,0,0) and (-2,3,1): 4 + 9 + 1 = 14. The last two rows are not parallel.
TEST(SegSegClosest, ParallelSegmentsMeasureTheirOverlap) {
    struct Case {
        const char* what;
        V d1, d2, s1, s2;
        float l1, l2, dist;
    } cases[] = {
        {"same direction, overlapping", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {5, 1, 0}, 10, 10, 1},
        {"opposite directions, overlapping", {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {15, 1, 0}, 10, 10, 1},
        {"same direction, apart", {1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {13, 4, 0}, 10, 10, 25},
        {"opposite, before the start", {1, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {-3, 0, 4}, 10, 2, 25},
        {"crossing", {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {5, 2, -5}, 10, 10, 4},
        {"skew, clamped at both ends", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {-2, 3, 1}, 4, 4, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 d1, d2, s1, s2, p1, p2;
        put(d1, c.d1);
        put(d2, c.d2);
        put(s1, c.s1);
        put(s2, c.s2);
        EXPECT_NEAR(segSegClosest(d1, d2, s1, s2, c.l1, p1, c.l2, p2), c.dist, 1e-4f);
        // Overlapping parallel segments have many nearest pairs, so the points are checked by
        // their distance and not by their positions.
        EXPECT_NEAR(distance3Squared(p1, p2), c.dist, 1e-4f);
    }
}

TEST(SegSegClosest, RandomPairsMatchABruteForceDistance) {
    std::mt19937 rng(77);
    for (int iter = 0; iter < 3000; ++iter) {
        Vec3 d1, d2, s1, s2, p1, p2;
        for (int i = 0; i < 3; ++i) {
            d1[i] = uniform(rng, -1, 1);
            d2[i] = uniform(rng, -1, 1);
            s1[i] = uniform(rng, -5, 5);
            s2[i] = uniform(rng, -5, 5);
        }
        // Copied before the normalising, so that both directions go through the same arithmetic
        // and every fifth pair is exactly parallel, where the general solution for two lines
        // breaks down.
        if (iter % 5 == 0) copyVec3(d2, d1);
        normalVec3(d1);
        normalVec3(d2);
        const float l1 = uniform(rng, 0.01f, 8), l2 = uniform(rng, 0.01f, 8);
        // For a point on the first segment the distance to the second has a direct answer, so one
        // search along the first is enough. That distance is convex in t, as the ternary search
        // requires.
        const double want = ternary(
            [&](double t) {
                Vec3 p, e2;
                scaleAddVec3(s1, float(t), d1, p);
                scaleAddVec3(s2, l2, d2, e2);
                return double(pointSegmentDistSq(p, s2, e2));
            },
            0, l1);
        SCOPED_TRACE(iter);
        EXPECT_NEAR(segSegClosest(d1, d2, s1, s2, l1, p1, l2, p2), want, 1e-3 * (1 + want));
    }
}

TEST(TriTriIntersectLine, CrossingTouchingApartAndCoplanar) {
    struct Case {
        const char* what;
        V v[3], u[3];
        // The two results are independent: coplanar triangles that lie apart give hit 0 and
        // coplanar 1. In the two rows around the 1e-6 limit, heights of 5e-8 and 1e-7 times the
        // normal's length of 16 give 8e-7, which touches, and 1.6e-6, which does not.
        int hit, coplanar;
    } cases[] = {
        {"crossing", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{1, -1, 1}, {1, 1, 1}, {2, 1, 2}}, 1, 0},
        {"apart", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{1, 1, 1}, {1, 2, 1}, {2, 2, 2}}, 0, 0},
        // Plane distances are taken with the unnormalised normal (16 long here).
        {"a corner within 1e-6 of the plane", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{1, 5e-8f, 1}, {1, 2, 1}, {2, 2, 1}}, 1, 0},
        {"a corner just beyond 1e-6 of it", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{1, 1e-7f, 1}, {1, 2, 1}, {2, 2, 1}}, 0, 0},
        {"coplanar, overlapping", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{1, 0, 1}, {5, 0, 1}, {1, 0, 5}}, 1, 1},
        {"coplanar, one inside the other", {{0, 0, 0}, {8, 0, 0}, {0, 0, 8}}, {{1, 0, 1}, {2, 0, 1}, {1, 0, 2}}, 1, 1},
        {"coplanar, apart", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{5, 0, 5}, {9, 0, 5}, {5, 0, 9}}, 0, 1},
        {"planes cross beside the triangle", {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}}, {{6, -1, 6}, {6, 1, 6}, {7, 1, 7}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 v[3], u[3], i1, i2;
        for (int i = 0; i < 3; ++i) {
            put(v[i], c.v[i]);
            put(u[i], c.u[i]);
        }
        // Starts at a value no row expects, so a call that leaves it unwritten fails, including
        // for triangles that miss.
        int coplanar = -1;
        EXPECT_EQ(triTriIntersectLine(v[0], v[1], v[2], u[0], u[1], u[2], &coplanar, i1, i2), c.hit);
        EXPECT_EQ(coplanar, c.coplanar);
        // Coplanar triangles overlap in an area and not along a line, so there are no two ends to
        // check.
        if (c.hit && !c.coplanar) {
            // Both ends lie on both triangles.
            for (const float* p : {static_cast<const float*>(i1), static_cast<const float*>(i2)}) {
                Vec3 q;
                closestOnTriangle(p, v[0], v[1], v[2], q);
                EXPECT_NEAR(distance3Squared(p, q), 0, 1e-8);
                closestOnTriangle(p, u[0], u[1], u[2], q);
                EXPECT_NEAR(distance3Squared(p, q), 0, 1e-8);
            }
        }
    }
}

TEST(CtriLineThrough, ConfirmsContactsBeyondAnEndWithinTheRadius) {
    // A floor half a unit below the x axis, from x = 5 to 15.
    Vec3 corners[3] = {{5, -0.5f, -5}, {5, -0.5f, 5}, {15, -0.5f, 0}};
    // Result -1 means the hit lies between the ends, 0 that the contact is refused, and 1 that it
    // is confirmed and moved to the floor beside the segment's end. For the end at x = 9.5 the hit
    // moves from x = 10 to 9.5, at squared distance 0.25: within radius 1, beyond radius 0.4
    // (0.16).
    struct Case {
        const char* what;
        V start, end, hit;
        float radius;
        int result;
        V point;
        float distSq;
    } cases[] = {
        {"hit between the ends", {0, 0, 0}, {20, 0, 0}, {10, -0.5f, 0}, 1, -1, {}, 0},
        {"floor under the end", {0, 0, 0}, {9.5f, 0, 0}, {10, -0.5f, 0}, 1, 1, {9.5f, -0.5f, 0}, 0.25f},
        {"floor under the end, out of reach", {0, 0, 0}, {9.5f, 0, 0}, {10, -0.5f, 0}, 0.4f, 0, {}, 0},
        {"floor under the start", {6, 0.3f, 0}, {-4, 0.3f, 0}, {6.5f, -0.5f, 0}, 1, 1, {6, -0.5f, 0}, 0.64f},
        {"beyond the end, beside the floor", {0, 0, 8}, {9.5f, 0, 8}, {10, -0.5f, 8}, 1, 0, {}, 0},
        // The plane across the end is parallel to a wall beyond it: nothing crosses the end.
        {"a wall across the path beyond the end", {0, 0, 0}, {4.5f, -0.5f, 0}, {5, -0.5f, 0}, 1, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec3 s, e, hit;
        put(s, c.start);
        put(e, c.end);
        put(hit, c.hit);
        // This row is found by its text, so the two strings must stay equal. The corners are not
        // put back afterwards, so the row has to remain the last one that expects the floor to be
        // gone.
        if (!std::strcmp(c.what, "a wall across the path beyond the end")) {
            setVec3(corners[0], 5, -3, -3);
            setVec3(corners[1], 5, 3, -3);
            setVec3(corners[2], 5, 0, 3);
        }
        float d = -5;
        EXPECT_EQ(ctriLineThrough(corners, s, hit, e, c.radius, &d), c.result);
        if (c.result == 1) {
            EXPECT_NEAR(d, c.distSq, 1e-4f);
            EXPECT_NEAR(hit[0], c.point.x, 1e-4f);
            EXPECT_NEAR(hit[1], c.point.y, 1e-4f);
            EXPECT_NEAR(hit[2], c.point.z, 1e-4f);
        }
    }
}

TEST(CtriEdgeApproach, FindsTheTrianglePointFurthestBackWithinTheRadius) {
    std::mt19937 rng(5);
    int checked = 0;
    for (int iter = 0; iter < 300; ++iter) {
        CTri ct;
        Vec3 corners[3];
        if (!randomTriangle(rng, &ct, corners)) continue;
        Vec3 start, end, d;
        for (int i = 0; i < 3; ++i) {
            start[i] = uniform(rng, -10, 10);
            end[i] = uniform(rng, -10, 10);
        }
        subVec3(end, start, d);
        // With a unit direction, the dot products below are distances along the ray.
        normalVec3(d);
        const float radius = uniform(rng, 0.5f, 3);
        // Sampled triangle points within the radius of the ray: the one furthest back along it
        // and the one furthest on. Triangles reaching behind the start are left out.
        double bestAlong = 1e30, worstAlong = -1, minAlong = 1e30;
        Vec3 worst = {0, 0, 0};
        // Steps of 1/120 along two edges, with i + j at most 120, cover the triangle including its
        // border: 7381 points.
        for (int i = 0; i <= 120; ++i) {
            for (int j = 0; i + j <= 120; ++j) {
                Vec3 p;
                for (int k = 0; k < 3; ++k) {
                    p[k] = corners[0][k] + (corners[1][k] - corners[0][k]) * i / 120.0f +
                           (corners[2][k] - corners[0][k]) * j / 120.0f;
                }
                Vec3 on, w;
                subVec3(p, start, w);
                const double along = dotVec3(w, d);
                // Taken before the radius test, so that it covers the whole triangle and shows
                // whether some part reaches behind the start.
                minAlong = std::fmin(minAlong, along);
                if (rayNearestPoint(p, start, d, kCtriEdgeRayLength, on) > radius * radius) continue;
                bestAlong = std::fmin(bestAlong, along);
                if (along > worstAlong) {
                    worstAlong = along;
                    copyVec3(worst, p);
                }
            }
        }
        // bestAlong still holds its huge initial value when no sample came within the radius, and
        // then there is no contact to start from.
        if (bestAlong > 1e29 || minAlong < 0.01) continue;
        // Start from the contact furthest on, as the swept test might have found it.
        Vec3 hit;
        const float line = ctriEdgeApproach(end, worst, start, radius, corners, ct.norm, hit);
        Vec3 on, w, q;
        // The returned value must be the squared distance of the reported point from the ray, so
        // it is measured again from the point itself.
        EXPECT_NEAR(line, rayNearestPoint(hit, start, d, kCtriEdgeRayLength, on), 1e-3f);
        EXPECT_LE(line, radius * radius + 1e-3f);
        closestOnTriangle(hit, corners[0], corners[1], corners[2], q);
        EXPECT_NEAR(distance3Squared(hit, q), 0, 1e-4);
        subVec3(hit, start, w);
        // The bound is one-sided: the samples are a grid, so the true point may lie further back
        // than the best of them, but may be at most 0.05 further on.
        EXPECT_LE(dotVec3(w, d), bestAlong + 0.05) << iter;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

}  // namespace

namespace {

// Random clips of segments to boxes on all three axes at once equal the axis-by-axis clip bit
// for bit: ends inside, outside and on the faces, axes without movement, a box of side 0, huge,
// infinite and not-a-number coordinates.
TEST(SegmentClipBox, AllAxesAtOnceEqualsAxisByAxis) {
    std::mt19937 rng(977);
    std::uniform_real_distribution<float> where(-40, 40), unit(0, 1);
    // Both zeros are here because they differ in their bits, and 1e-40f is below the smallest
    // normal float.
    const float specials[] = {0.0f, -0.0f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, 1e-40f};
    int kept = 0, partly = 0;
    for (int n = 0; n < 200000; ++n) {
        Vec3 c = {where(rng), where(rng), where(rng)};
        float e = unit(rng) < 0.05f ? 0.0f : 30 * unit(rng);
        Vec3 p, q;
        for (int a = 0; a < 3; ++a) {
            p[a] = where(rng);
            // A quarter of the axes have no movement, 15 in 100 end on a face and the rest end
            // anywhere.
            const float pick = unit(rng);
            // The other end: the same coordinate, on a face, or anywhere.
            q[a] = pick < 0.25f ? p[a] : pick < 0.4f ? c[a] + (unit(rng) < 0.5f ? e : -e) : where(rng);
            // Done after q is chosen, so an axis that was to stand still may move after all, from
            // the low face.
            if (unit(rng) < 0.1f) p[a] = c[a] - e;
        }
        if (unit(rng) < 0.02f) {
            float* slots[] = {&p[0], &p[1], &p[2], &q[0], &q[1], &q[2], &c[0], &e};
            *slots[rng() % 8] = specials[rng() % std::size(specials)];
        }
        // The outputs start out equal and are compared even when the clip reports a miss, so both
        // versions must also agree on what they write or leave alone in that case.
        Vec3 fastP = {7, 7, 7}, fastQ = {7, 7, 7}, plainP = {7, 7, 7}, plainQ = {7, 7, 7};
        const bool fast = segmentClipBox(p, q, c, e, fastP, fastQ);
        const bool plain = segmentClipBoxByAxis(p, q, c, e, plainP, plainQ);
        ASSERT_EQ(fast, plain) << "case " << n;
        // Bytes are compared because == would take 0 and -0 for equal and would fail on a
        // not-a-number value that both versions produce alike.
        ASSERT_EQ(std::memcmp(fastP, plainP, sizeof fastP), 0) << "case " << n;
        ASSERT_EQ(std::memcmp(fastQ, plainQ, sizeof fastQ), 0) << "case " << n;
        if (fast) {
            ++kept;
            // Counts the kept segments whose far end was moved, so the limits below show that real
            // clipping took place and not just segments lying wholly inside.
            partly += std::memcmp(fastQ, q, sizeof fastQ) != 0;
        }
    }
    EXPECT_GT(kept, 20000);
    EXPECT_GT(partly, 5000);
}

}  // namespace
