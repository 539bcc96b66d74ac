// World collision queries over the collision grid and the models' triangle octrees.
#include "world/collgrid.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "world/collgeom.h"
#include "anim/ctri.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

constexpr float kVolumeValueMax = 1e11f;
constexpr float kUpNormal = 0.999999f;
constexpr uint32_t kModelNoCollideFlag = 0x10000;
constexpr uint32_t kClassCamera = kCtriNoCameraCollide;
constexpr uint32_t kClassVolume = kCtriVolume;
// Trackers skipped by every query, and the inherited no-collision mark.
constexpr uint32_t kSkipTrackerFlags = kTrackerNoCollide;

std::vector<DefTracker*> g_candidates;
std::vector<DefTracker*>* g_walkMet;   // when set, the walk appends every tracker it meets
bool g_started = false;
int g_probeMode = kCollProbeNone;
uint32_t g_triStamp = 0;   // one value per tracker test: per-triangle stamps compare against it

// The children of a cell the clipped segment can reach, in visiting order.
constexpr int kChildOrder[8] = {0, 2, 1, 3, 4, 6, 5, 7};

uint32_t reachableChildren(uint32_t mask, const Vec3 p, const Vec3 q, const Vec3 c, float r) {
    static constexpr uint32_t kUpper[3] = {0xAA, 0xF0, 0xCC};   // x: bit 0, y: bit 2, z: bit 1
    for (int a = 0; a < 3; ++a) {
        if (p[a] > c[a] + r && q[a] > c[a] + r) mask &= kUpper[a];
        else if (p[a] < c[a] - r && q[a] < c[a] - r) mask &= ~kUpper[a];
    }
    return mask;
}

void childCentre(const Vec3 c, float h, int i, Vec3 out) {
    const float q = h * 0.5f;
    out[0] = c[0] + ((i & 1) ? q : -q);
    out[1] = c[1] + ((i & 4) ? q : -q);
    out[2] = c[2] + ((i & 2) ? q : -q);
}

void setSegment(CollInfo* ci) {
    subVec3(ci->end, ci->start, ci->dir);
    ci->length = lengthVec3(ci->dir);
    if (ci->length > 0) scaleVec3(ci->dir, 1.0f / ci->length, ci->dir);
    ci->invLength = ci->length > 0 ? 1.0f / ci->length : 1.0f;
    ci->halfLength = ci->length * 0.5f;
    ci->length2 = ci->length;
    ci->cullBack = !(ci->flags & (kCollBothSides | kCollBothSides2));
}

bool boundsTest(const CollInfo* ci, const DefTracker* t) {
    const float R = t->radius + ci->radius;
    Vec3 d;
    subVec3(t->mid, ci->start, d);
    const float d2 = dotVec3(d, d);
    if (d2 > (R + ci->length) * (R + ci->length)) return false;
    const float s = dotVec3(d, ci->dir);
    if (s < -R || s > R + ci->length) return false;
    return d2 - s * s < R * R;
}

bool volumeCandidate(const DefTracker* t) {
    const GroupDef* def = t->def;
    if (!def) return false;
    if (def->contentFlags & (kGroupContentVolume | kGroupContentVisTray)) return true;
    return (def->stateFlags & kGroupStateVolumeTrigger) && !t->visTray;
}

// The line of a tracker that a walk reads first (stamp, centre, radius).
void prefetchTracker(uintptr_t v) {
    const char* t = reinterpret_cast<const char*>(v & ~kGridUnopened);
    __builtin_prefetch(t + offsetof(DefTracker, mid));
    __builtin_prefetch(t + offsetof(DefTracker, collStamp));
}

void walkGrid(CollInfo* ci, Grid* grid, GridCell* cell, const Vec3 p, const Vec3 q, const Vec3 c, float h) {
    // The grid's records lie far apart: their loads start while the clip is computed.
    __builtin_prefetch(cell->entries);
    __builtin_prefetch(cell->children);
    Vec3 cp, cq;
    if (!segmentClipBox(p, q, c, 2 * h + ci->radius, cp, cq)) return;
    const uint32_t flags = ci->flags;
restart:
    for (GridEntBlock* b = cell->entries; b; b = b->next) {
        __builtin_prefetch(b->next);
        for (uintptr_t v : b->slots)
            if (v) prefetchTracker(v);
        for (uintptr_t& slot : b->slots) {
            const uintptr_t v = slot;
            if (!v) continue;
            auto* t = reinterpret_cast<DefTracker*>(v & ~kGridUnopened);
            if (!(flags & kCollFilterOnly)) {
                if (v & kGridUnopened) {
                    trackerGridRemove(t, grid);
                    trackerGridExpand(t, grid);
                    goto restart;
                }
                if (t->collStamp == grid->queryStamp) continue;
                t->collStamp = grid->queryStamp;
            }
            if ((flags & kCollTrackerFilter) && ci->filter && !ci->filter(t, ci->sideByte)) continue;
            if (flags & kCollFilterOnly) continue;
            if ((flags & kCollVolumes) && !volumeCandidate(t)) continue;
            if (g_walkMet) g_walkMet->push_back(t);
            if (!boundsTest(ci, t)) continue;
            g_candidates.push_back(t);
        }
    }
    if (!cell->children) return;
    const uint32_t mask = reachableChildren(cell->childMask, cp, cq, c, ci->radius);
    for (int i = 0; i < 8; ++i)
        if (mask & (1u << i)) __builtin_prefetch(cell->children[i]);
    for (int i : kChildOrder) {
        if (!(mask & (1u << i)) || !cell->children[i]) continue;
        Vec3 cc;
        childCentre(c, h, i, cc);
        walkGrid(ci, grid, cell->children[i], cp, cq, cc, h * 0.5f);
    }
}

// ---- Triangle and model tests (segment in tracker space)

struct TrackerSpace {
    DefTracker* t;
    Model* model;
    Vec3 start, end;   // the segment in tracker space
    // With boxes set: the segment's box grown as in segmentNearTriangles; a triangle whose box
    // it misses cannot be touched.
    const float (*boxes)[6];
    Vec3 reachLo, reachHi;
};

bool outOfReach(const TrackerSpace* ts, int index) {
    const float* b = ts->boxes[index];
    return b[3] < ts->reachLo[0] || b[4] < ts->reachLo[1] || b[5] < ts->reachLo[2] || b[0] > ts->reachHi[0] ||
           b[1] > ts->reachHi[1] || b[2] > ts->reachHi[2];
}

float worldNormalY(const Mat4 m, const Vec3 n) {
    if (n[1] > kUpNormal) return m[1][1];
    if (n[1] < -kUpNormal) return -m[1][1];
    return n[0] * m[0][1] + n[1] * m[1][1] + n[2] * m[2][1];
}

// 1 when the query is to end here.
int recordHit(CollInfo* ci, DefTracker* t, const Vec3 localHit, float d, const CTri* ct, int index) {
    Vec3 hit;
    mulVecMat4(t->mat, localHit, hit);
    float v = d;
    if (ci->flags & kCollDistFromStart) {
        Vec3 dv;
        subVec3(hit, ci->start, dv);
        const float along = std::sqrt(std::max(0.0f, dotVec3(dv, dv) - d));
        const float w = along + (1 - worldNormalY(t->mat, ct->norm)) * kCollWallBias;
        v = w * w;
    }
    if (!(v < ci->dist)) return 0;
    copyVec3(ci->mat[3], hit);
    ci->dist = v;
    ci->ctri = ct;
    ci->tracker = t;
    ci->triIndex = index;
    ci->backSide = ci->sideByte;
    ci->surface = ct->surface;
    return (ci->flags & kCollAnyHit) && !ci->keepGoing;
}

int triangleTest(CollInfo* ci, TrackerSpace* ts, int index) {
    Model* m = ts->model;
    const CTri* ct = &m->ctris[index];
    const uint32_t flags = ci->flags;
    if ((flags & kCollTriFilter) && ci->triFilter && !ci->triFilter(ts->t, ct)) return 0;
    if (flags & kCollCameraRules) {
        if (ct->flags & kClassCamera) return 0;
        if ((ct->flags & kClassVolume) && !(ts->t->def->stateFlags & kGroupStateWaterVolume)) return 0;
    }
    if (!(ct->flags & flags)) return 0;
    m->ctriStamps[index] = g_triStamp;
    if (ts->boxes && outOfReach(ts, index)) return 0;
    CtriSeg seg{ci->invLength, ci->halfLength, ci->length, 0, ci->cullBack};
    Vec3 hit;
    float d = ctriCollideSegment(ts->start, ct, &seg, ts->end, hit, ci->radius);
    if (d == -1) return 0;
    ci->sideByte = seg.backSide;
    Vec3 corners[3];
    if (flags & (kCollLineThrough | kCollEdgeApproach | kCollGatherHits)) ctriGetVerts(ct, corners);
    if (flags & kCollLineThrough) {
        float distSq = 0;
        const int through = ctriLineThrough(corners, ts->start, hit, ts->end, ci->radius, &distSq);
        if (through == 0) return 0;
        if (through > 0 && (flags & kCollDistFromStart)) d = distSq;
    }
    if (flags & kCollEdgeApproach) {
        Vec3 nearest;
        copyVec3(nearest, hit);
        d = ctriEdgeApproach(ts->end, nearest, ts->start, ci->radius, corners, ct->norm, hit);
    }
    if (flags & kCollGatherHits) {
        auto* h = static_cast<CollHit*>(std::calloc(1, sizeof(CollHit)));
        h->tracker = ts->t;
        h->triIndex = index;
        Mat3 frame;
        ctriGetMat3(frame, ct->norm, ct->normInvXZ);
        for (int i = 0; i < 3; ++i) mulVecMat3(ts->t->mat, frame[i], h->mat[i]);
        mulVecMat4(ts->t->mat, hit, h->pos);
        for (int i = 0; i < 3; ++i) mulVecMat4(ts->t->mat, corners[i], h->corners[i]);
        eaPush(&ci->hits, h);
    }
    return recordHit(ci, ts->t, hit, d, ct, index);
}

// What every cell of one model's walk reads, loaded once.
struct OctreeWalk {
    CollInfo* ci;
    TrackerSpace* ts;
    const uint32_t* stamps;
    int triangleCount;
    float radius;
};

int octreeCell(const OctreeWalk& w, const ModelCell* cell, const Vec3 p, const Vec3 q, const Vec3 c, float h) {
    Vec3 cp, cq;
    if (!segmentClipBox(p, q, c, h + w.radius + h, cp, cq)) return 0;
    for (int k = 0; k < cell->triCount; ++k) {
        const int index = cell->tris[k];
        if (index >= w.triangleCount || w.stamps[index] == g_triStamp) continue;
        if (triangleTest(w.ci, w.ts, index)) return 1;
    }
    ModelCell* const* children = cell->children;
    if (!children) return 0;
    // The children whose boxes the clipped segment cannot reach, found per axis with the bounds
    // the child's own clip would compute, are not entered.
    const float childHalf = h * 0.5f;
    const float childExtent = childHalf + w.radius + childHalf;
    uint32_t reach = 0xFF;
    for (int a = 0; a < 3; ++a) {
        static constexpr uint32_t kUpper[3] = {0xAA, 0xF0, 0xCC};   // x: bit 0, y: bit 2, z: bit 1
        const float lower = c[a] - childHalf, upper = c[a] + childHalf;
        if ((cp[a] < lower - childExtent && cq[a] < lower - childExtent) ||
            (cp[a] > lower + childExtent && cq[a] > lower + childExtent))
            reach &= kUpper[a];
        if ((cp[a] < upper - childExtent && cq[a] < upper - childExtent) ||
            (cp[a] > upper + childExtent && cq[a] > upper + childExtent))
            reach &= ~kUpper[a];
    }
    // Visiting order 0, 2, 1, 3, 4, 6, 5, 7 is index order with bits 0 and 1 exchanged.
    uint32_t order = (reach & 0x99) | ((reach & 0x22) << 1) | ((reach & 0x44) >> 1);
    while (order) {
        const int k = __builtin_ctz(order);
        order &= order - 1;
        const int i = (k & 4) | ((k & 1) << 1) | ((k & 2) >> 1);
        const ModelCell* child = children[i];
        if (!child) continue;
        Vec3 cc;
        childCentre(c, h, i, cc);
        if (octreeCell(w, child, cp, cq, cc, childHalf)) return 1;
    }
    return 0;
}

int octreeWalk(CollInfo* ci, TrackerSpace* ts, const ModelCell* cell, const Vec3 p, const Vec3 q, const Vec3 c, float h) {
    if (!cell) return 0;
    const OctreeWalk w{ci, ts, ts->model->ctriStamps, ts->model->triangleCount, ci->radius};
    return octreeCell(w, cell, p, q, c, h);
}

// The boxes around the corners of each triangle that can collide (flags not 0) and around all
// of them, made once for a model's triangle array and kept by model record. They serve only the
// record they were made for and while it holds that array (and the record says so: a record
// freed or made anew has none). A corner that is not finite makes its boxes unbounded. Freeing a
// model's triangles drops its boxes.
struct TriangleBoxes {
    const CTri* ctris = nullptr;
    Vec3 lo = {}, hi = {};
    std::unique_ptr<float[][6]> boxes;
};
std::unordered_map<const Model*, TriangleBoxes> g_triangleBoxes;
const Model* g_lastBoxed;
TriangleBoxes* g_lastBoxes;

}  // namespace

int collKeptTriangleBoxSets() { return int(g_triangleBoxes.size()); }

void collForgetModelBoxes(const Model* m) {
    if (m == g_lastBoxed) g_lastBoxed = nullptr, g_lastBoxes = nullptr;
    g_triangleBoxes.erase(m);
}

namespace {

const TriangleBoxes& modelTriangleBoxes(Model* m) {
    TriangleBoxes* tb = m == g_lastBoxed ? g_lastBoxes : &g_triangleBoxes[m];
    g_lastBoxed = m;
    g_lastBoxes = tb;
    if (m->ctriBoxOf == m->ctris && tb->ctris == m->ctris && tb->boxes) return *tb;
    constexpr float kInf = std::numeric_limits<float>::infinity();
    tb->boxes = std::make_unique<float[][6]>(size_t(std::max(m->triangleCount, 1)));
    Vec3 bl = {kInf, kInf, kInf}, bh = {-kInf, -kInf, -kInf};
    bool bounded = true;
    for (int i = 0; i < m->triangleCount; ++i) {
        const CTri* ct = &m->ctris[i];
        float* box = tb->boxes[size_t(i)];
        for (int a = 0; a < 3; ++a) box[a] = kInf, box[3 + a] = -kInf;
        if (!ct->flags) continue;
        Vec3 corners[3];
        ctriGetVerts(ct, corners);
        bool finite = true;
        for (const Vec3& v : corners)
            for (int a = 0; a < 3; ++a) {
                finite = finite && std::isfinite(v[a]);
                box[a] = std::min(box[a], v[a]);
                box[3 + a] = std::max(box[3 + a], v[a]);
            }
        if (!finite)
            for (int a = 0; a < 3; ++a) box[a] = -kInf, box[3 + a] = kInf;
        bounded = bounded && finite;
        for (int a = 0; a < 3; ++a) {
            bl[a] = std::min(bl[a], box[a]);
            bh[a] = std::max(bh[a], box[3 + a]);
        }
    }
    if (!bounded) setVec3(bl, -kInf, -kInf, -kInf), setVec3(bh, kInf, kInf, kInf);
    copyVec3(tb->lo, bl);
    copyVec3(tb->hi, bh);
    tb->ctris = m->ctris;
    m->ctriBoxOf = m->ctris;
    return *tb;
}

// Whether the segment, swept by the radius, may come near the model's triangles. A triangle
// contact needs the segment within the radius of the triangle, so a segment that keeps clear of
// the triangles' box grown by the radius and a margin far above the rounding of the triangle
// test touches none of them; the same holds for each triangle's own box, which the walk's
// triangle tests look at first. A segment end that is not finite counts as near everything.
bool segmentNearTriangles(TrackerSpace* ts, float radius) {
    Model* m = ts->model;
    const float* p = ts->start;
    const float* q = ts->end;
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(p[a]) || !std::isfinite(q[a])) return true;
    const TriangleBoxes& tb = modelTriangleBoxes(m);
    const float* lo = tb.lo;
    const float* hi = tb.hi;
    float scale = 1;
    for (int a = 0; a < 3; ++a)
        scale = std::max(std::max(scale, std::max(std::fabs(lo[a]), std::fabs(hi[a]))),
                         std::max(std::fabs(p[a]), std::fabs(q[a])));
    const float grow = radius + 0.01f + 1e-4f * scale;
    if (!std::isfinite(grow)) return true;
    // The same margin serves each triangle's box (the scale covers every corner).
    ts->boxes = tb.boxes.get();
    for (int a = 0; a < 3; ++a) {
        ts->reachLo[a] = std::min(p[a], q[a]) - grow;
        ts->reachHi[a] = std::max(p[a], q[a]) + grow;
    }
    float t0 = 0, t1 = 1;
    for (int a = 0; a < 3; ++a) {
        const float l = lo[a] - grow, h = hi[a] + grow;
        const float d = q[a] - p[a];
        if (d == 0) {
            if (p[a] < l || p[a] > h) return false;
            continue;
        }
        float ta = (l - p[a]) / d, tb = (h - p[a]) / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

float gridWordFloat(const Model* m, int word) {
    float f;
    std::memcpy(&f, &m->grid[word], sizeof f);
    return f;
}

// The trigger volume as a box (def box, segment in tracker space).
int volumeBoxTest(CollInfo* ci, TrackerSpace* ts) {
    const GroupDef* def = ts->t->def;
    float best = kVolumeValueMax;
    Vec3 bestPoint = {0, 0, 0};
    const float r2 = ci->radius * ci->radius;
    for (int face = 0; face < 6; ++face) {
        const int axis = face / 2;
        Vec3 normal = {0, 0, 0}, point;
        normal[axis] = (face & 1) ? -1.0f : 1.0f;
        copyVec3(point, def->mid);
        point[axis] = (face & 1) ? def->min[axis] : def->max[axis];
        Vec3 cross;
        if (!segmentCrossPlane(ts->start, ts->end, point, normal, cross)) continue;
        cross[axis] = point[axis];   // on the face: rounding must not put it a hair outside
        float boxD2 = 0;
        for (int a = 0; a < 3; ++a) {
            const float o = std::max({def->min[a] - cross[a], 0.0f, cross[a] - def->max[a]});
            boxD2 += o * o;
        }
        if (boxD2 > r2) continue;
        float value = boxD2;
        if (ci->flags & kCollDistFromStart) {
            Vec3 w, dv;
            mulVecMat4(ts->t->mat, cross, w);
            subVec3(w, ci->start, dv);
            value = dotVec3(dv, dv) - boxD2;
        }
        if (value < best) {
            best = value;
            copyVec3(bestPoint, cross);
        }
    }
    if (!(best < kVolumeValueMax) || !(best < ci->dist)) return 0;
    mulVecMat4(ts->t->mat, bestPoint, ci->mat[3]);
    ci->ctri = nullptr;
    ci->dist = best;
    DefTracker* t = ts->t;
    trackerOpen(t);
    ci->tracker = t->count > 0 ? &t->entries[0] : t;
    ci->triIndex = 0;
    bool inside = true;
    for (int a = 0; a < 3; ++a) inside = inside && ts->start[a] >= def->min[a] && ts->start[a] <= def->max[a];
    ci->backSide = inside;
    ci->surface = nullptr;
    return (ci->flags & kCollAnyHit) && !ci->keepGoing;
}

int trackerTest(CollInfo* ci, DefTracker* t) {
    if (t->flags & kSkipTrackerFlags) return 0;
    if ((t->flags & kTrackerNoColl) && !(ci->flags & kCollHitNoColl)) return 0;
    GroupDef* def = t->def;
    if (!def) return 0;
    const bool volume = (def->contentFlags & kGroupContentVolume) != 0;
    Model* model = nullptr;
    if (!volume) {
        model = def->model;
        if (!model || gridWordFloat(model, kModelGridSizeWord) <= 0) return 0;
        if (!model->ctris) modelCreateCtris(model);
        if (!model->ctris || !model->ctriStamps || !model->cellTree) return 0;
        if ((ci->flags & kCollSkipHidden) &&
            ((model->flags & kModelNoCollideFlag) || (model->trick && (model->trick->flags1 & kTrickNoDraw))))
            return 0;
        if ((ci->flags & kCollDensity) && model->radius > 0 &&
            float(model->triangleCount) / (4 * float(M_PI) * model->radius * model->radius) > ci->maxDensity)
            return 0;
        if (!(model->ctriAnyFlags & ci->flags)) return 0;
        ++g_triStamp;
    }
    Mat4 inv;
    invertMat4Rigid(t->mat, inv);
    TrackerSpace ts{t, model, {}, {}, nullptr, {}, {}};
    mulVecMat4(inv, ci->start, ts.start);
    mulVecMat4(inv, ci->end, ts.end);

    const bool volumeMode = (ci->flags & kCollVolumes) != 0;
    CollInfo saved;
    if (volumeMode) {
        if (ci->flags & kCollNearestCentre) {
            Vec3 d;
            subVec3(t->mid, ci->start, d);
            const float d2 = dotVec3(d, d);
            if (d2 < ci->dist) {
                ci->dist = d2;
                ci->tracker = t;
                ci->ctri = nullptr;
            }
            return 0;
        }
        const float r = volume ? t->radius : model->radius;
        Vec3 ext, far;
        subVec3(ci->end, ci->start, ext);
        scaleVec3(ext, 2 * r, ext);
        addVec3(ci->end, ext, far);
        mulVecMat4(inv, far, ts.end);
        saved = *ci;
        ci->dist = kCollNoHit;
    }
    int result = 0;
    if (volume) {
        if (ci->flags & (kCollVolumes | kCollHitNoColl)) result = volumeBoxTest(ci, &ts);
    } else if ((ci->flags & kCollTriFilter) || segmentNearTriangles(&ts, ci->radius)) {
        // (The triangle filter sees every triangle the walk reaches, so it keeps the whole walk.)
        Vec3 corner, p, q;
        for (int a = 0; a < 3; ++a) corner[a] = gridWordFloat(model, 1 + a);
        const float half = gridWordFloat(model, kModelGridSizeWord) * 0.5f;
        subVec3(ts.start, corner, p);
        subVec3(ts.end, corner, q);
        const Vec3 c = {half, half, half};
        result = octreeWalk(ci, &ts, model->cellTree, p, q, c, half);
    }
    if (volumeMode) {
        const bool keep = ci->dist < kCollNoHit && !(ci->filter && !ci->filter(t, uint8_t(ci->backSide))) &&
                          !(ci->dist > saved.dist);
        if (!keep) {
            *ci = saved;
            return 0;
        }
        return (ci->flags & kCollAnyHit) ? result : 0;
    }
    return result;
}

void addSubtree(DefTracker* t) {
    trackerOpen(t);
    g_candidates.push_back(t);
    for (int i = 0; i < t->count; ++i) addSubtree(&t->entries[i]);
}

// The candidates a query tests, one list a nesting depth, kept for the next query.
std::deque<std::vector<DefTracker*>> g_testLists;
size_t g_testDepth = 0;

struct TestList {
    std::vector<DefTracker*>* list;
    TestList() {
        if (g_testDepth == g_testLists.size()) g_testLists.emplace_back();
        list = &g_testLists[g_testDepth++];
        list->assign(g_candidates.begin(), g_candidates.end());
    }
    ~TestList() { --g_testDepth; }
    TestList(const TestList&) = delete;
    TestList& operator=(const TestList&) = delete;
};

// A widened probe walks the grid along its column's axis, the same walk for every probe of
// the column: the trackers it meets (in walk order, before the bounds test) are kept, and while
// no grid has changed the next such walk is their bounds test alone. Walks that call the
// tracker filter or read the defs' volume flags are always made.
struct ColumnWalk {
    const Grid* grid = nullptr;
    int generation = 0;
    uint32_t edits = 0;
    float segment[7] = {};   // start, end, radius
    bool valid = false;
    std::vector<DefTracker*> met;
};
constexpr int kColumnWalks = 16;
ColumnWalk g_columnWalks[kColumnWalks];

bool columnWalkEligible(uint32_t flags) { return !(flags & (kCollTrackerFilter | kCollVolumes | kCollFilterOnly)); }

void gatherWidened(CollInfo* ci, Grid* grid, const Vec3 p, const Vec3 q, const Vec3 c, float h) {
    float segment[7];
    copyVec3(segment, ci->start);
    copyVec3(segment + 3, ci->end);
    segment[6] = ci->radius;
    uint32_t bits[2];
    std::memcpy(&bits[0], &ci->start[0], sizeof bits[0]);
    std::memcpy(&bits[1], &ci->start[2], sizeof bits[1]);
    ColumnWalk& w = g_columnWalks[((bits[0] * 0x9E3779B1u) ^ (bits[1] * 0x85EBCA77u)) >> 28];
    if (w.valid && w.grid == grid && w.generation == grid->generation && w.edits == gridEditCount() &&
        std::memcmp(w.segment, segment, sizeof segment) == 0) {
        for (DefTracker* t : w.met)
            if (boundsTest(ci, t)) g_candidates.push_back(t);
        return;
    }
    const uint32_t edits = gridEditCount();
    w.valid = false;
    w.met.clear();
    std::vector<DefTracker*>* const outer = g_walkMet;
    g_walkMet = &w.met;
    walkGrid(ci, grid, grid->cells, p, q, c, h);
    g_walkMet = outer;
    // A walk that expanded a tracker (or let anything else change a grid) is not kept.
    if (gridEditCount() != edits) return;
    w.grid = grid;
    w.generation = grid->generation;
    w.edits = edits;
    std::memcpy(w.segment, segment, sizeof segment);
    w.valid = true;
}

// ---- The tracker tree
//
// A line query's walk down the grid clips the line against every cell on the way from the
// root, most of them empty levels above the objects. A bounding-volume tree over the trackers
// the world grid holds, built once the grid has stood unchanged for a while, finds the same
// candidates with a few box tests. Every tracker whose triangles the line can touch is found
// (its box lies inside the cells it is filed in, and inside its sphere's box here); extra
// candidates touch nothing. Candidates are tested in the order a walk of the whole grid first
// meets them, the walk's own order for trackers filed in one cell, so equal distances rank as
// they do in the walk. Each leaf keeps a slot it was read from: a slot that no longer holds its
// tracker (a removal by any path), or an unopened tracker the line may reach, sends the query
// back to the walk, which expands it.
struct TreeLeaf {
    float lo[3], hi[3];
    const uintptr_t* slot;
    uintptr_t value;   // the slot's value when built
    uint32_t order;    // first met in a walk of the whole grid
};

struct TreeNode {
    float lo[3], hi[3];
    uint32_t first, count;   // the node's own leaves: those too large to go down, or all of a small node
    uint32_t right;          // the right child, 0 for none (the left is the next node)
};

struct TrackerTree {
    const Grid* grid = nullptr;
    int generation = 0;
    uint32_t edits = 0;
    bool built = false;
    // The grid state the last queries found, and how many found it unchanged.
    const Grid* seenGrid = nullptr;
    int seenGeneration = 0;
    uint32_t seenEdits = 0;
    int quiet = 0;
    std::vector<TreeLeaf> leaves;
    std::vector<TreeNode> nodes;
    std::vector<std::pair<uint32_t, DefTracker*>> found;
};
TrackerTree g_tree;

// A build waits for this many queries on an unchanged grid, and one more for every 16 trackers
// the last build held, so that a grid changing often costs no more than its walks would.
constexpr int kTreeQuietQueries = 16;
constexpr uint32_t kTreeLeafSize = 4;
constexpr int kTreeStack = 64;
constexpr float kTreeReach = 1.4143f;

// Only hits ranked by their distance from the start: any other query takes the first hit in
// the walk's order, which for a tracker filed in several cells depends on the cells entered.
bool treeQueryEligible(uint32_t flags) {
    return (flags & kCollDistFromStart) && !(flags & (kCollTrackerFilter | kCollVolumes | kCollFilterOnly | kCollAnyHit | kCollTriFilter |
                      kCollGatherHits | kCollCallerList));
}

// The leaves of one cell and its children, in the walk's order.
bool treeCollect(GridCell* cell, std::unordered_map<uintptr_t, uint32_t>& seen, std::vector<TreeLeaf>& leaves) {
    for (GridEntBlock* b = cell->entries; b; b = b->next)
        for (const uintptr_t& slot : b->slots) {
            const uintptr_t v = slot;
            if (!v) continue;
            const uintptr_t key = v & ~kGridUnopened;
            if (!seen.emplace(key, uint32_t(leaves.size())).second) continue;
            const auto* t = reinterpret_cast<const DefTracker*>(key);
            const float r = t->radius;
            if (!std::isfinite(r) || r < 0) return false;
            TreeLeaf leaf{};
            for (int a = 0; a < 3; ++a) {
                if (!std::isfinite(t->mid[a])) return false;
                // The bounds test keeps a centre up to sqrt 2 times the summed radii from the
                // line (beside its ends); grown past that and past rounding, the box test keeps
                // every tracker the bounds test would.
                const float pad = kTreeReach * r + 1e-3f + 1e-5f * (std::fabs(t->mid[a]) + r);
                leaf.lo[a] = t->mid[a] - pad;
                leaf.hi[a] = t->mid[a] + pad;
            }
            leaf.slot = &slot;
            leaf.value = v;
            leaf.order = uint32_t(leaves.size());
            leaves.push_back(leaf);
        }
    if (!cell->children) return true;
    for (int i : kChildOrder)
        if (cell->children[i] && !treeCollect(cell->children[i], seen, leaves)) return false;
    return true;
}

float leafExtent(const TreeLeaf& l) { return std::max({l.hi[0] - l.lo[0], l.hi[1] - l.lo[1], l.hi[2] - l.lo[2]}); }

// A node over leaves begin..end. Leaves larger than half the node keep to it (a ground under a
// whole city would otherwise widen every box from the root down to it).
uint32_t treeBuildRange(TrackerTree& tr, uint32_t begin, uint32_t end) {
    const auto index = uint32_t(tr.nodes.size());
    tr.nodes.push_back(TreeNode{});
    TreeNode n{};
    for (int a = 0; a < 3; ++a) {
        n.lo[a] = std::numeric_limits<float>::max();
        n.hi[a] = -std::numeric_limits<float>::max();
    }
    for (uint32_t i = begin; i < end; ++i)
        for (int a = 0; a < 3; ++a) {
            n.lo[a] = std::min(n.lo[a], tr.leaves[i].lo[a]);
            n.hi[a] = std::max(n.hi[a], tr.leaves[i].hi[a]);
        }
    n.first = begin;
    n.count = end - begin;
    if (end - begin > kTreeLeafSize) {
        const float half = 0.5f * std::max({n.hi[0] - n.lo[0], n.hi[1] - n.lo[1], n.hi[2] - n.lo[2]});
        const auto large = std::partition(tr.leaves.begin() + begin, tr.leaves.begin() + end,
                                          [half](const TreeLeaf& l) { return leafExtent(l) > half; });
        const auto rest = uint32_t(large - tr.leaves.begin());
        if (end - rest > kTreeLeafSize) {
            float clo[3], chi[3];
            for (int a = 0; a < 3; ++a) {
                clo[a] = std::numeric_limits<float>::max();
                chi[a] = -std::numeric_limits<float>::max();
            }
            for (uint32_t i = rest; i < end; ++i)
                for (int a = 0; a < 3; ++a) {
                    const float c = tr.leaves[i].lo[a] + tr.leaves[i].hi[a];
                    clo[a] = std::min(clo[a], c);
                    chi[a] = std::max(chi[a], c);
                }
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (chi[a] - clo[a] > chi[axis] - clo[axis]) axis = a;
            const uint32_t mid = rest + (end - rest) / 2;
            std::nth_element(tr.leaves.begin() + rest, tr.leaves.begin() + mid, tr.leaves.begin() + end,
                             [axis](const TreeLeaf& x, const TreeLeaf& y) {
                                 return x.lo[axis] + x.hi[axis] < y.lo[axis] + y.hi[axis];
                             });
            n.count = rest - begin;
            treeBuildRange(tr, rest, mid);
            n.right = treeBuildRange(tr, mid, end);
        }
    }
    tr.nodes[index] = n;
    return index;
}

void treeBuild(TrackerTree& tr, Grid* grid) {
    tr.built = false;
    tr.leaves.clear();
    tr.nodes.clear();
    std::unordered_map<uintptr_t, uint32_t> seen;
    if (grid->cells && !treeCollect(grid->cells, seen, tr.leaves)) {
        tr.leaves.clear();
        return;
    }
    if (!tr.leaves.empty()) {
        tr.nodes.reserve(2 * (tr.leaves.size() / kTreeLeafSize + 1));
        treeBuildRange(tr, 0, uint32_t(tr.leaves.size()));
    }
    tr.grid = grid;
    tr.generation = grid->generation;
    tr.edits = grid->edits;
    tr.built = true;
}

// Whether the tree answers for the grid as it stands, building it when the grid has been quiet.
bool treeReady(Grid* grid) {
    TrackerTree& tr = g_tree;
    if (tr.built && tr.grid == grid && tr.generation == grid->generation && tr.edits == grid->edits) return true;
    if (tr.seenGrid != grid || tr.seenGeneration != grid->generation || tr.seenEdits != grid->edits) {
        tr.seenGrid = grid;
        tr.seenGeneration = grid->generation;
        tr.seenEdits = grid->edits;
        tr.quiet = 0;
        return false;
    }
    if (++tr.quiet < kTreeQuietQueries + int(tr.leaves.size() / 16)) return false;
    treeBuild(tr, grid);
    return tr.built;
}

// The segment from p along d (t from 0 to 1) meets the box grown by r. An axis the segment does
// not move along takes a huge finite slope, so that a start on a face gives no 0 * infinity: the
// test can only keep a box a hair too many.
struct TreeSegment {
    Vec3 p, inv;
    float r;
    bool meets(const float* lo, const float* hi) const {
        float t0 = 0, t1 = 1;
        for (int a = 0; a < 3; ++a) {
            const float ta = (lo[a] - r - p[a]) * inv[a], tb = (hi[a] + r - p[a]) * inv[a];
            t0 = std::max(t0, std::min(ta, tb));
            t1 = std::min(t1, std::max(ta, tb));
        }
        return t0 <= t1;
    }
};

// The candidates of the query's segment into g_candidates; false (and none) when the walk must
// answer instead.
bool treeGather(CollInfo* ci) {
    TrackerTree& tr = g_tree;
    TreeSegment s{};
    s.r = kTreeReach * ci->radius;
    for (int a = 0; a < 3; ++a) {
        const float d = ci->end[a] - ci->start[a];
        if (!std::isfinite(ci->start[a]) || !std::isfinite(d)) return false;
        s.p[a] = ci->start[a];
        s.inv[a] = d == 0 ? 1e30f : 1.0f / d;
    }
    if (!std::isfinite(s.r)) return false;
    tr.found.clear();
    if (tr.nodes.empty()) return true;
    uint32_t stack[kTreeStack];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const uint32_t at = stack[--top];
        const TreeNode& n = tr.nodes[at];
        if (!s.meets(n.lo, n.hi)) continue;
        for (uint32_t i = n.first; i < n.first + n.count; ++i) {
            const TreeLeaf& l = tr.leaves[i];
            if (!s.meets(l.lo, l.hi)) continue;
            if (*l.slot != l.value) {
                tr.built = false;
                tr.quiet = 0;
                return false;
            }
            auto* t = reinterpret_cast<DefTracker*>(l.value & ~kGridUnopened);
            if (!boundsTest(ci, t)) continue;
            if (l.value & kGridUnopened) return false;
            tr.found.emplace_back(l.order, t);
        }
        if (n.right) {
            if (top + 2 > kTreeStack) return false;
            stack[top++] = n.right;
            stack[top++] = at + 1;
        }
    }
    if (tr.found.size() > 1) std::sort(tr.found.begin(), tr.found.end());
    for (const auto& f : tr.found) g_candidates.push_back(f.second);
    return true;
}

bool cacheable(Grid* grid, uint32_t flags) {
    return grid == worldGrid() && !(flags & (kCollTrackerFilter | kCollVolumes | kCollTriFilter | kCollGatherHits |
                                             kCollCallerList));
}

}  // namespace

void collInfoFreeHits(CollInfo* ci) {
    for (int i = 0; i < eaSize(&ci->hits); ++i) std::free(ci->hits[i]);
    eaDestroy(&ci->hits);
}

int collCandidateCount() { return int(g_candidates.size()); }

int collGrid(Grid* grid, const Vec3 start, const Vec3 end, CollInfo* ci, float radius, uint32_t flags) {
    flags |= kCollNormalTris;
    if (!grid) grid = worldGrid();
    if (!g_started) {
        g_candidates.reserve(64);
        gridCacheInit();
        g_started = true;
    }
    const bool list = (flags & kCollCallerList) != 0;
    if (list) {
        g_candidates.clear();
        for (int i = 0; i < ci->trackerCount; ++i)
            if (ci->trackers && ci->trackers[i]) addSubtree(ci->trackers[i]);
    } else {
        ci->trackers = nullptr;
        ci->trackerCount = 0;
    }
    const bool cache = cacheable(grid, flags);
    // The two caches' entries lie far apart in memory: both loads start together.
    if (!list && grid == worldGrid()) gridColumnPrefetch(start, flags);
    GridResultKey key{};
    copyVec3(key.start, start);
    copyVec3(key.end, end);
    key.radius = radius;
    key.flags = flags;
    key.probeMode = g_probeMode;
    if (cache && gridCacheFindResult(&key, grid->generation, ci)) return ci->dist < kCollNoHit;

    for (int i = 0; i < eaSize(&ci->hits); ++i) std::free(ci->hits[i]);
    if (ci->hits) eaSetSize(&ci->hits, 0);
    ci->dist = kCollNoHit;
    ci->ctri = nullptr;
    ci->tracker = nullptr;
    ci->surface = nullptr;
    ci->backSide = 0;
    ci->triIndex = 0;
    ci->radius = radius;
    ci->flags = flags;
    copyVec3(ci->start, start);
    copyVec3(ci->end, end);
    ci->grid = grid;
    ci->generation = grid->generation;

    DefTracker* const* columnList = nullptr;
    int columnCount = 0;
    bool columnHit = false, widened = false;
    if (!list) {
        columnHit = grid == worldGrid() && gridColumnFind(start, end, flags, grid->generation, &columnList, &columnCount);
        if (!columnHit && grid == worldGrid() && gridColumnQualifies(start, end, radius)) {
            gridColumnWiden(ci->start, ci->end, &ci->radius);
            widened = true;
        }
    }
    setSegment(ci);
    ci->keepGoing = 0;
    ++grid->queryStamp;

    if (columnHit) {
        g_candidates.assign(columnList, columnList + columnCount);
    } else if (!list) {
        g_candidates.clear();
        if (grid->cells) {
            Vec3 p, q;
            subVec3(ci->start, grid->origin, p);
            subVec3(ci->end, grid->origin, q);
            const float h = grid->size * 0.5f;
            const Vec3 c = {h, h, h};
            if (widened && columnWalkEligible(flags)) gatherWidened(ci, grid, p, q, c, h);
            else if (widened || grid != worldGrid() || !treeQueryEligible(flags) || !treeReady(grid) || !treeGather(ci)) {
                std::vector<DefTracker*>* const outer = g_walkMet;
                g_walkMet = nullptr;
                walkGrid(ci, grid, grid->cells, p, q, c, h);
                g_walkMet = outer;
            }
        }
    }
    const bool boundsFirst = widened || columnHit;
    if (widened) {
        gridColumnStore(start, ci->start[1], ci->end[1], flags, grid->generation, g_candidates.data(),
                        int(g_candidates.size()));
        copyVec3(ci->start, start);
        copyVec3(ci->end, end);
        ci->radius = radius;
        setSegment(ci);
    }
    // Tested from a copy: a query made while testing (from a filter) refills the shared list.
    const TestList candidates;
    for (DefTracker* t : *candidates.list) {
        if (boundsFirst && !boundsTest(ci, t)) continue;
        if (trackerTest(ci, t)) break;
    }
    if (!(ci->dist < kCollNoHit)) {
        if (cache) gridCacheStoreResult(&key, ci);
        return 0;
    }
    DefTracker* t = ci->tracker;
    if (!ci->ctri) {
        if (t) std::memcpy(ci->mat, t->mat, sizeof(Mat4));
        return 1;
    }
    Mat3 frame;
    ctriGetMat3(frame, ci->ctri->norm, ci->ctri->normInvXZ);
    for (int i = 0; i < 3; ++i) mulVecMat3(t->mat, frame[i], ci->mat[i]);
    if (flags & kCollNearestVertex) {
        Vec3 corners[3], local;
        ctriGetVerts(ci->ctri, corners);
        Mat4 inv;
        invertMat4Rigid(t->mat, inv);
        mulVecMat4(inv, ci->mat[3], local);
        int best = 0;
        float bestD = 3e38f;
        for (int i = 0; i < 3; ++i) {
            Vec3 d;
            subVec3(corners[i], local, d);
            if (dotVec3(d, d) < bestD) {
                bestD = dotVec3(d, d);
                best = i;
            }
        }
        mulVecMat4(t->mat, corners[best], ci->mat[3]);
    }
    if (cache) gridCacheStoreResult(&key, ci);
    return 1;
}

int collTracker(const Vec3 end, const Vec3 start, CollInfo* ci, DefTracker* tracker) {
    DefTracker* list[1] = {tracker};
    ci->trackers = list;
    ci->trackerCount = 1;
    const int hit = collGrid(nullptr, start, end, ci, 0, kCollTrackerLineFlags | kCollCallerList);
    ci->trackers = nullptr;
    ci->trackerCount = 0;
    return hit;
}

DefTracker* groupFindOnLine(const Vec3 start, Vec3 end, uint8_t* hit, Mat4 hitMat, bool selectOnlyClass) {
    CollInfo ci{};
    const uint32_t flags = kCollOnLineFlags | (selectOnlyClass ? kCtriNotSelectable : 0u);
    if (!collGrid(nullptr, start, end, &ci, 0, flags)) {
        if (hit) *hit = 0;
        return nullptr;
    }
    copyVec3(end, ci.mat[3]);
    if (hit) *hit = 1;
    if (hitMat) std::memcpy(hitMat, ci.mat, sizeof(Mat4));
    for (DefTracker* t = ci.tracker; t; t = t->parent)
        if (t->def && (t->def->properties || (t->def->contentFlags & kGroupContentDynamic))) return t;
    return nullptr;
}

// ---- Volume probes

namespace {

VolumeList* g_probeList;
bool g_probeChanged;
int g_neighborhood, g_material, g_indoor;
const GroupDef* g_materialDef;   // the def whose "MaterialVolume" chose the material entry
bool g_materialCandidate, g_refused;
const VolumeEntry kEmptyEntry{};

bool hasValue(const GroupDef* def, const char* name) {
    const char* v = groupDefFindPropertyValue(def, name);
    return v && *v;
}

int probeFilter(DefTracker* t, uint8_t back) {
    const GroupDef* def = t ? t->def : nullptr;
    if (!def) return 0;
    if (g_probeMode == kCollProbeInside) {
        if (def->contentFlags & kGroupContentVisTray) return back == 0;
        if (!(def->contentFlags & kGroupContentVolume) || !back) return 0;
        trackerOpen(t);
        return t->count > 0 && t->entries[0].def && (t->entries[0].def->contentFlags & kGroupContentVisTray);
    }
    if (!((def->stateFlags & kGroupStateVolumeTrigger) || (def->contentFlags & kGroupContentVolume)) || !back) return 0;
    if (VTR_CALL_HOOK(worldSvcGraphics(), hiddenDynamic, t)) return 0;
    VolumeList* list = g_probeList;
    if (!list) return 1;
    for (int i = 0; i < list->count; ++i)
        if (list->entries[i].volume == t) return 0;
    if (list->count == list->capacity) {
        list->capacity = std::max(4, list->capacity * 2);
        list->entries = static_cast<VolumeEntry*>(std::realloc(list->entries, sizeof(VolumeEntry) * size_t(list->capacity)));
    }
    const int at = list->count++;
    list->entries[at] = VolumeEntry{t, nullptr};
    if (at >= list->previousCount || list->previous[at].volume != t) g_probeChanged = true;
    bool candidate = false;
    for (DefTracker* a = t; a; a = a->parent) {
        const GroupDef* d = a->def;
        if (a != t && d && (d->stateFlags & kGroupStateVolumeTrigger)) break;
        if (!d || !d->properties) continue;
        if (hasValue(d, "NamedVolume")) list->entries[at].named = a;
        if (hasValue(d, "NHoodName") || hasValue(d, "SonicFencing")) {
            list->entries[at].named = a;
            g_neighborhood = at;
        }
        if (hasValue(d, "IndoorLighting")) {
            list->entries[at].named = a;
            g_indoor = at;
        }
        if (hasValue(d, "MaterialVolume")) {
            candidate = true;
            g_materialCandidate = true;
            bool wins = true;
            if (g_material >= 0) {
                const char* mine = groupDefFindPropertyValue(d, "MaterialPriority");
                const char* theirs = g_materialDef ? groupDefFindPropertyValue(g_materialDef, "MaterialPriority") : nullptr;
                if (mine && theirs && !(std::atoi(theirs) < std::atoi(mine))) wins = false;
            }
            if (wins) {
                g_material = at;
                g_materialDef = d;
            } else {
                g_refused = true;
            }
        }
    }
    if (!candidate && !g_materialCandidate && !g_refused && (def->stateFlags & kGroupStateSpecialVolume)) {
        g_material = at;
        g_materialDef = nullptr;
    }
    return 1;
}

DefTracker* probe(const Vec3 pos, int mode) {
    Vec3 top;
    copyVec3(top, pos);
    top[1] += 1;
    CollInfo ci{};
    ci.filter = &probeFilter;
    g_probeMode = mode;
    const int hit = collGrid(nullptr, pos, top, &ci, 0, kCollVolumeProbeFlags);
    g_probeMode = kCollProbeNone;
    return hit ? ci.tracker : nullptr;
}

}  // namespace

void volumeListFree(VolumeList* list) {
    std::free(list->entries);
    std::free(list->previous);
    *list = VolumeList{};
}

VolumeList* worldVolumeList() {
    static VolumeList list;
    return &list;
}

DefTracker* groupFindVolumes(const Vec3 pos, bool* changed, int mode, VolumeList* list) {
    g_probeList = list;
    g_probeChanged = false;
    g_neighborhood = g_material = g_indoor = -1;
    g_materialDef = nullptr;
    g_materialCandidate = g_refused = false;
    if (list) {
        std::swap(list->entries, list->previous);
        std::swap(list->capacity, list->previousCapacity);
        list->previousCount = list->count;
        list->count = 0;
        list->neighborhood = list->material = &kEmptyEntry;
        list->indoorLighting = nullptr;
    }
    DefTracker* hit = probe(pos, mode);
    if (list) {
        if (list->count != list->previousCount) g_probeChanged = true;
        if (g_neighborhood >= 0) list->neighborhood = &list->entries[g_neighborhood];
        if (g_material >= 0) list->material = &list->entries[g_material];
        list->indoorLighting = g_indoor >= 0 ? &list->entries[g_indoor] : nullptr;
    }
    if (changed) *changed = g_probeChanged;
    g_probeList = nullptr;
    return hit;
}

DefTracker* groupFindInside(const Vec3 pos) {
    DefTracker* result = nullptr;
    DefTracker* inside = probe(pos, kCollProbeInside);
    if (inside && inside->def && (inside->def->contentFlags & kGroupContentAmbient)) return inside;
    VolumeList* list = worldVolumeList();
    groupFindVolumes(pos, nullptr, kCollProbeVolumes, list);
    result = inside;
    if (list->indoorLighting && list->indoorLighting->named) {
        for (DefTracker* t = list->indoorLighting->named; t; t = t->parent)
            if (t->lightGrid) return t;
    }
    if (result) return result;
    const WorldBaseServices& bases = worldSvcBases();
    if (VTR_HOOK_INSTALLED(bases, roomDefAt) && VTR_HOOK_INSTALLED(bases, rootTracker)) {
        const GroupDef* room = bases.roomDefAt(pos);
        DefTracker* root = bases.rootTracker();
        if (room && root) {
            trackerOpen(root);
            for (int i = root->count - 1; i >= 0; --i)
                if (root->entries[i].def == room) return &root->entries[i];
        }
    }
    return nullptr;
}
