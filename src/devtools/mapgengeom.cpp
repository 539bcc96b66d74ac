// Mission-map generator piece geometry: floor footprints (convex hull or box) of a piece's
// definition, their area, its encounter and objective spots and its portals.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "core/nocase.h"
#include "core/tokenize.h"
#include "devtools/mapgen.h"
#include "devtools/mapgenimpl.h"
#include "renderer/modelsetup.h"
#include "world/group.h"

namespace {

// Angles are in radians, as std::atan2 gives them.
constexpr float kHullSameAngle = 0.00001f;
// A squared distance, so points closer than about 0.03 units count as one.
constexpr float kHullMinDistSq = 0.001f;
constexpr float kEncounterRaise = 2;

// Calls fn for each entry that has a definition, in entry order, with that entry's matrix already
// carried into the space of mat. The entry's own matrix is applied first and the parent's second.
// An entry without a matrix takes its parent's unchanged. fn has no way to end the loop.
template <class Fn>
void forEachChild(const GroupDef* def, const Mat4 mat, Fn fn) {
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& e = def->entries[i];
        if (!e.def) continue;
        Mat4 child;
        if (e.mat)
            mulMat4(*e.mat, mat, child);
        else
            std::memcpy(child, mat, sizeof(Mat4));
        fn(e, child);
    }
}

float cross2(float ax, float az, float bx, float bz) { return ax * bz - az * bx; }

// Walks depth first, a definition's own model before its entries, and that order decides which
// portal gets which slot. found goes on counting past kMapGenPortalsMax while the copies stop
// there, so the arrays can't overflow and the caller still learns the full count.
void collectModelPortals(MapGenPiece* piece, const GroupDef* def, int* found) {
    if (const Model* m = def->model; m && m->portals)
        for (int i = 0; i < m->portals->count && i < kModelPortalsMax; ++i) {
            if (*found < kMapGenPortalsMax) {
                copyVec3(piece->portalPos[*found], m->portals->portals[i].pos);
                copyVec3(piece->portalDir[*found], m->portals->portals[i].normal);
            }
            ++*found;
        }
    for (int i = 0; i < def->count; ++i)
        if (def->entries[i].def) collectModelPortals(piece, def->entries[i].def, found);
}

// Returns true once both spots are known (the walk stops).
bool findSpots(MapGenPiece* piece, const GroupDef* def, const Mat4 mat) {
    if (def->name) {
        // The spot is the translation row of the accumulated matrix. While the walk goes on, a
        // later match replaces an earlier one.
        if (strstri(def->name, "encounter")) {
            piece->hasEncounter = 1;
            copyVec3(piece->encounterPos, mat[3]);
        }
        if (strstri(def->name, "objective_spawn") || strstri(def->name, "objctv_spwn")) piece->hasObjectiveSpawn = 1;
    }
    if (piece->hasEncounter && piece->hasObjectiveSpawn) return true;
    bool done = false;
    forEachChild(def, mat, [&](const GroupEnt& e, const Mat4 child) {
        // forEachChild can't be stopped, so done makes the remaining siblings do nothing once both
        // spots are known.
        if (!done) done = findSpots(piece, e.def, child);
    });
    return done;
}

}  // namespace

// Appends to points without clearing it, so the recursion gathers a whole definition in one list.
// A null definition adds nothing.
void mapGenCollectPoints(const GroupDef* def, const Mat4 mat, std::vector<MapGenPoint>* points) {
    if (!def) return;
    if (Model* m = def->model) {
        // Vertices are unpacked on first need; a model that still has none afterwards adds no
        // points.
        if (!m->unpack.verts) modelUnpackAll(m);
        if (const Vec3* verts = m->unpack.verts)
            for (int i = 0; i < m->vertexCount; ++i) {
                Vec3 w;
                mulVecMat4(mat, verts[i], w);
                // The height is dropped: footprints live in the x, z plane.
                points->push_back({w[0], w[2]});
            }
    }
    forEachChild(def, mat, [&](const GroupEnt& e, const Mat4 child) {
        // A flagged entry is left out with everything below it, so it does not widen the
        // footprint.
        if (!(e.flags & kMapGenSkipEntry)) mapGenCollectPoints(e.def, child, points);
    });
}

// Needs at least one point, since an empty list would give an inverted box. The corners run from
// (minX, minZ) through (maxX, minZ), the same way round as the hull, which keeps the area positive
// and suits the overlap test.
std::vector<MapGenPoint> mapGenBoundingBox(const std::vector<MapGenPoint>& points) {
    float minX = 1e9f, minZ = 1e9f, maxX = -1e9f, maxZ = -1e9f;
    for (const MapGenPoint& p : points) {
        minX = std::min(minX, p.x);
        minZ = std::min(minZ, p.z);
        maxX = std::max(maxX, p.x);
        maxZ = std::max(maxZ, p.z);
    }
    return {{minX, minZ}, {maxX, minZ}, {maxX, maxZ}, {minX, maxZ}};
}

// A Graham scan: take the point with the lowest z as pivot, sort the others by angle around it,
// then drop each corner that does not turn left. With no point below the pivot, the angles lie
// between 0 and pi.
std::vector<MapGenPoint> mapGenConvexHull(const std::vector<MapGenPoint>& points) {
    if (points.empty()) return {};
    size_t pivotAt = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (points[i].z < points[pivotAt].z) pivotAt = i;
    const MapGenPoint pivot = points[pivotAt];
    struct Sorted {
        MapGenPoint p;
        float angle;
        float distSq;
    };
    std::vector<Sorted> rest;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == pivotAt) continue;
        const float dx = points[i].x - pivot.x, dz = points[i].z - pivot.z;
        rest.push_back({points[i], std::atan2(dz, dx), dx * dx + dz * dz});
    }
    std::stable_sort(rest.begin(), rest.end(), [](const Sorted& a, const Sorted& b) { return a.angle < b.angle; });
    // Of points at one angle the farthest stays; points on top of the one kept before go.
    std::vector<MapGenPoint> kept{pivot};
    for (size_t i = 0; i < rest.size();) {
        size_t best = i, j = i + 1;
        // Angles are compared with the first of the group, not with the previous point, so a chain
        // of tiny steps can't stretch a group.
        for (; j < rest.size() && std::fabs(rest[j].angle - rest[i].angle) < kHullSameAngle; ++j)
            if (rest[j].distSq > rest[best].distSq) best = j;
        const MapGenPoint& p = rest[best].p;
        const float dx = p.x - kept.back().x, dz = p.z - kept.back().z;
        if (dx * dx + dz * dz >= kHullMinDistSq) kept.push_back(p);
        i = j;
    }
    // Three points or fewer need no scan; the result may then be a line or a single point.
    if (kept.size() <= 3) return kept;
    std::vector<MapGenPoint> hull(kept.begin(), kept.begin() + 3);
    auto turnsLeft = [](const MapGenPoint& a, const MapGenPoint& b, const MapGenPoint& c) {
        float ux = b.x - a.x, uz = b.z - a.z, vx = c.x - b.x, vz = c.z - b.z;
        const float lu = std::sqrt(ux * ux + uz * uz), lv = std::sqrt(vx * vx + vz * vz);
        // A zero-length edge has no direction; false makes the scan drop the middle point.
        if (lu <= 0 || lv <= 0) return false;
        return cross2(ux / lu, uz / lu, vx / lv, vz / lv) > 0;
    };
    for (size_t i = 3; i < kept.size(); ++i) {
        while (hull.size() >= 2 && !turnsLeft(hull[hull.size() - 2], hull.back(), kept[i])) hull.pop_back();
        hull.push_back(kept[i]);
    }
    return hull;
}

// Sums the cross products of neighbouring corners without halving them: a 10 by 4 box gives 80.
// Compare the result only with values on the same scale.
double mapGenFootprintArea(const std::vector<MapGenPoint>& points) {
    double area = 0;
    const size_t n = points.size();
    for (size_t k = 0; k < n; ++k) {
        const MapGenPoint& a = points[k];
        const MapGenPoint& b = points[(k + 1) % n];
        area += double(a.x) * double(b.z) - double(a.z) * double(b.x);
    }
    return area;
}

void mapGenFindSpots(MapGenPiece* piece, const GroupDef* def) {
    piece->hasEncounter = 0;
    piece->hasObjectiveSpawn = 0;
    zeroVec3(piece->encounterPos);
    if (!def) return;
    Mat4 identity;
    identityMat4(identity);
    findSpots(piece, def, identity);
    // The raise is added even when no encounter was found, so hasEncounter has to be read before
    // the position is used.
    piece->encounterPos[1] += kEncounterRaise;
}

void mapGenBuildCtris(const GroupDef* def) {
    if (!def) return;
    if (def->model) modelCreateCtris(def->model);
    for (int i = 0; i < def->count; ++i) mapGenBuildCtris(def->entries[i].def);
}

int mapGenCollectPortals(MapGenPiece* piece, const GroupDef* def) {
    int found = 0;
    if (def) collectModelPortals(piece, def, &found);
    return found;
}

// A definition named like a known piece, ignoring case, gives that piece's stored area and is not
// searched further. Otherwise the areas of its entries are summed, so a group made of pieces gives
// their total.
double mapGenDefArea(const GroupDef* def) {
    if (!def) return 0;
    if (def->name)
        for (const MapGenSet* set : mapGenState().sets)
            for (const MapGenPiece* p : set->pieces)
                if (nocase::equal(p->name, def->name)) return p->area;
    double sum = 0;
    for (int i = 0; i < def->count; ++i) sum += mapGenDefArea(def->entries[i].def);
    return sum;
}

bool mapGenMeasurePiece(MapGenPiece* piece, const GroupDef* def) {
    if (!piece || !def) return false;
    std::vector<MapGenPoint> points;
    Mat4 identity;
    identityMat4(identity);
    mapGenCollectPoints(def, identity, &points);
    // Without vertices there is nothing to measure, and the piece is left as it was.
    if (points.empty()) return false;
    // Office pieces are rectangles whose hull would cut their corners.
    piece->footprint = def->name && strstri(def->name, "ofc") ? mapGenBoundingBox(points) : mapGenConvexHull(points);
    piece->area = mapGenFootprintArea(piece->footprint);
    mapGenBuildCtris(def);
    mapGenFindSpots(piece, def);
    const int found = mapGenCollectPortals(piece, def);
    // An elevator defines one portal more than its geometry has, so 2 defined and 1 found is a
    // match. Doors are not checked. A mismatch is only printed; measuring goes on.
    const bool mismatch = piece->type == kMapGenElevator ? piece->portals != found + 1
                          : piece->type == kMapGenDoor   ? false
                                                         : piece->portals != found;
    if (mismatch) mapGenPrintf("%s: %d portals defined, but %d on the geometry!\n", piece->name, piece->portals, found);
    // The shaft end shares the elevator's one geometric portal, as the pieces file gives it back.
    if (piece->type == kMapGenElevator) {
        copyVec3(piece->portalPos[1], piece->portalPos[0]);
        copyVec3(piece->portalDir[1], piece->portalDir[0]);
    }
    return true;
}
