// The fake world's queries: slab tests against boxes grown by the radius, plane tests against
// slopes moved out by it; the hit point is the contact on the real surface.
#include "support/entity/worldkit.h"

#include <cmath>

#include "entity/entservices.h"

namespace enttest {

namespace {

// Stands in for the game's collision world: tests fill two shared lists of boxes and slopes, and a
// constructed FakeWorld routes the entity code's queries to them. A collision query runs each
// shape against the swept sphere, keeps the smallest fraction of the path, and only then works out
// position, normal and surface flags. The lists and ceiling are static, so one FakeWorld at a time
// makes sense, and shapes are added after it is constructed.
std::vector<FakeBox> g_boxes;
std::vector<FakeSlope> g_slopes;

bool boxHit(const FakeBox& b, const Vec3 s, const Vec3 d, float r, float* tOut, Vec3 normal) {
    float tmin = 0, tmax = 1;
    int axis = -1;
    float sign = 0;
    for (int a = 0; a < 3; ++a) {
        const float lo = b.min[a] - r, hi = b.max[a] + r;
        if (std::fabs(d[a]) < 1e-9f) {
            // Without movement on this axis the division is impossible, so the start alone
            // decides.
            if (s[a] < lo || s[a] > hi) return false;
            continue;
        }
        float t0 = (lo - s[a]) / d[a], t1 = (hi - s[a]) / d[a];
        float enterSign = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            enterSign = 1;
        }
        if (t0 > tmin) {
            tmin = t0;
            axis = a;
            sign = enterSign;
        }
        if (t1 < tmax) tmax = t1;
        if (tmin > tmax) return false;
    }
    zeroVec3(normal);
    // No entry past fraction 0 was found, so the start already lies within the grown box.
    if (axis < 0) {
        // Starting in contact: the nearest face of the grown box faces out.
        float nearest = 1e30f;
        for (int a = 0; a < 3; ++a) {
            const float lo = s[a] - (b.min[a] - r), hi = (b.max[a] + r) - s[a];
            if (lo < nearest) nearest = lo, axis = a, sign = -1;
            if (hi < nearest) nearest = hi, axis = a, sign = 1;
        }
        normal[axis] = sign;
        *tOut = 0;
        return true;
    }
    normal[axis] = sign;
    *tOut = tmin;
    return true;
}

}  // namespace

bool FakeWorld::hasCeiling;
float FakeWorld::ceiling;
int FakeWorld::queries;

std::vector<FakeBox>& FakeWorld::boxes() { return g_boxes; }
std::vector<FakeSlope>& FakeWorld::slopes() { return g_slopes; }

bool FakeWorld::collide(const Vec3 s, const Vec3 e, float r, EntCollHit* hit) {
    ++queries;
    Vec3 d;
    subVec3(e, s, d);
    // Hits lie in 0 to 1, so 2 means none yet.
    float best = 2;
    Vec3 bestNormal = {0, 0, 0};
    const FakeBox* bestBox = nullptr;
    uint32_t flags = 0;
    for (const FakeBox& b : g_boxes) {
        float t;
        Vec3 n;
        if (boxHit(b, s, d, r, &t, n) && t < best) {
            best = t;
            copyVec3(bestNormal, n);
            flags = b.surfFlags;
            bestBox = &b;
        }
    }
    for (const FakeSlope& p : g_slopes) {
        const float dn = dotVec3(d, p.normal);
        // Moving along the plane or away from it is no hit; this also keeps dn from being zero
        // below.
        if (dn >= 0) continue;
        Vec3 rel;
        subVec3(s, p.point, rel);
        // From height 5, stepping -10 with radius 1, this gives (1 - 5) / -10 = 0.4, where the
        // centre is at height 1.
        const float t = (r - dotVec3(rel, p.normal)) / dn;
        if (t < 0 || t > 1 || t >= best) continue;
        Vec3 at;
        scaleAddVec3(s, t, d, at);
        // The bounds are tested at the sphere's centre, not at the contact point.
        if (at[0] < p.x0 || at[0] > p.x1 || at[2] < p.z0 || at[2] > p.z1) continue;
        best = t;
        copyVec3(bestNormal, p.normal);
        flags = 0;
        bestBox = nullptr;
    }
    if (best > 1) return false;
    Vec3 at;
    scaleAddVec3(s, best, d, at);
    if (bestBox) {
        // The contact: the box's point nearest the sphere's centre.
        for (int a = 0; a < 3; ++a) hit->pos[a] = std::fmin(std::fmax(at[a], bestBox->min[a]), bestBox->max[a]);
    } else {
        scaleAddVec3(at, -r, bestNormal, hit->pos);
    }
    copyVec3(hit->normal, bestNormal);
    hit->surfFlags = flags;
    return true;
}

FakeWorld::FakeWorld() {
    g_boxes.clear();
    g_slopes.clear();
    hasCeiling = false;
    ceiling = 0;
    queries = 0;
    // Starts from the installed services, so entries other than these three stay as they were.
    EntWorldServices w = entSvcWorld();
    w.collide = [](const float* s, const float* e, float r, uint32_t, EntCollHit* hit) { return collide(s, e, r, hit); };
    w.ceilingHeight = [] { return hasCeiling ? ceiling : 1e9f; };
    w.floorHeight = [] { return -5000.0f; };
    entSvcSetWorld(w);
}

FakeWorld::~FakeWorld() {
    EntWorldServices w = entSvcWorld();
    w.collide = nullptr;
    w.ceilingHeight = nullptr;
    w.floorHeight = nullptr;
    entSvcSetWorld(w);
}

}  // namespace enttest
