// World collision queries beside Bullet's BVH triangle mesh over the same synthetic city:
// 10,000 placed models (8,000 buildings, 2,000 ground tiles) of 100 triangles each, one million
// triangles in all. Measured: walking ground probes (short vertical lines a step apart, with
// the column cache's hit rate), random lines, and sphere sweeps; back faces collide in lines
// and sweeps, as they do in Bullet's tests. Bullet holds the triangles in
// world space in one BVH mesh and answers rayTest and convexSweepTest with a sphere.
#include "world/collgrid.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "anim/ctri.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

constexpr int kTrisPerModel = 100;
constexpr int kBuildings = 8000;
// The tiles cover x from 0 to 40 * 40 = 1600 and z from 0 to 50 * 40 = 2000. City, Walker and
// Mover all derive their bounds from these constants, so a change here moves the ground and the
// queries together.
constexpr int kTilesX = 40, kTilesZ = 50;
constexpr float kTile = 40;
constexpr int kVariants = 16;
constexpr float kSweepRadius = 1.5f;
constexpr float kSweepLength = 10;

using Tri = std::array<std::array<float, 3>, 3>;

// One model with its collision data built in place, its triangle octree split down to cells
// of at most kCellTris triangles (as the geometry tool builds them).
constexpr int kCellTris = 8;
// The depth limit ends the recursion where splitting cannot: when more than kCellTris triangles
// meet at one point, some child holds them all however small it gets. A leaf at this depth may
// therefore exceed kCellTris.
constexpr int kCellDepth = 6;

// Fill tris first, then call build() once. Afterwards model points into the vectors and arrays
// owned here, so ctris and stamps must not grow and the object must outlive every placement of its
// model.
struct BenchModel {
    Model model{};
    std::vector<CTri> ctris;
    std::vector<uint32_t> stamps;
    std::vector<std::unique_ptr<uint16_t[]>> indexArrays;
    std::vector<std::unique_ptr<ModelCell>> cells;
    std::vector<std::unique_ptr<ModelCell*[]>> childArrays;
    std::vector<Tri> tris;

    // Compares the triangle's bounding box with the cube, not the triangle itself. A triangle can
    // be listed in a cell it only passes near, which costs a test but loses no hit. The 0.01 slack
    // keeps triangles lying exactly on a cell face in the cells on both sides of it.
    bool overlaps(const Tri& t, const Vec3 lo, float side) const {
        for (int k = 0; k < 3; ++k) {
            const float a = std::min({t[0][k], t[1][k], t[2][k]}), b = std::max({t[0][k], t[1][k], t[2][k]});
            if (b < lo[k] - 0.01f || a > lo[k] + side + 0.01f) return false;
        }
        return true;
    }

    // Builds the cell for the cube at lo and returns it, owned by cells. The list is kept whole in
    // a leaf, or handed down to up to eight half-size children; a triangle crossing a boundary
    // goes to several of them. For the tile, the root cube runs from y = -1 to 41 and splits at y
    // = 20, so its four upper children get no triangles and stay null.
    ModelCell* buildCell(const std::vector<uint16_t>& list, const Vec3 lo, float side, int depth) {
        auto cell = std::make_unique<ModelCell>();
        // The raw pointer is taken before the move and stays good through the recursion: deeper
        // calls grow cells, but that relocates only the unique_ptrs, not the cells they own.
        ModelCell* c = cell.get();
        cells.push_back(std::move(cell));
        if (int(list.size()) <= kCellTris || depth >= kCellDepth) {
            auto arr = std::make_unique<uint16_t[]>(list.size());
            std::copy(list.begin(), list.end(), arr.get());
            c->tris = arr.get();
            c->triCount = int(list.size());
            indexArrays.push_back(std::move(arr));
            return c;
        }
        auto children = std::make_unique<ModelCell*[]>(8);
        for (int i = 0; i < 8; ++i) {
            const float h = side * 0.5f;
            // Bit 0 of the child number picks the upper half in x, bit 1 in z and bit 2 in y.
            // Child 6, for example, is low in x and high in z and y.
            const Vec3 clo = {lo[0] + ((i & 1) ? h : 0), lo[1] + ((i & 4) ? h : 0), lo[2] + ((i & 2) ? h : 0)};
            std::vector<uint16_t> sub;
            for (uint16_t t : list)
                if (overlaps(tris[t], clo, h)) sub.push_back(t);
            children[size_t(i)] = sub.empty() ? nullptr : buildCell(sub, clo, h, depth + 1);
        }
        c->children = children.get();
        childArrays.push_back(std::move(children));
        return c;
    }

    // Derives everything in model from tris: collision triangles and bounds first, then the grid
    // words, then the octree, which needs the finished bounds.
    void build() {
        Vec3 lo = {1e9f, 1e9f, 1e9f}, hi = {-1e9f, -1e9f, -1e9f};
        for (const Tri& t : tris) {
            CTri ct{};
            const Vec3 a = {t[0][0], t[0][1], t[0][2]}, b = {t[1][0], t[1][1], t[1][2]}, c = {t[2][0], t[2][1], t[2][2]};
            ctriCreate(c, &ct, a, b);
            ct.flags = kCtriNormal;
            ctris.push_back(ct);
            for (const auto& v : t)
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
        }
        stamps.assign(tris.size(), 0);
        model.name = "benchmodel";
        model.triangleCount = int(tris.size());
        model.gridBlock.unpackedSize = 64;
        // Taken only after the loop above, because each push_back could have moved the array.
        model.ctris = ctris.data();
        model.ctriStamps = stamps.data();
        model.ctriAnyFlags = kCtriNormal;
        float size = 1;
        // The cube's side is the largest extent plus 2, which with the corner at lo - 1 leaves a
        // margin of at least 1 all round. The flat tile, 40 x 0 x 40, gets side 42 from corner
        // (-1, -1, -1).
        for (int k = 0; k < 3; ++k) size = std::max(size, hi[k] - lo[k] + 2);
        for (int k = 0; k < 3; ++k) setWord(1 + k, lo[k] - 1);
        setWord(kModelGridSizeWord, size);
        std::vector<uint16_t> all;
        // Indexes are 16 bits wide, so a model here can have at most 65,536 triangles.
        for (size_t i = 0; i < tris.size(); ++i) all.push_back(uint16_t(i));
        // Must be the same corner as the one written to the grid words above, or the stored origin
        // and the cells would disagree.
        const Vec3 corner = {lo[0] - 1, lo[1] - 1, lo[2] - 1};
        model.cellTree = buildCell(all, corner, size, 0);
        copyVec3(model.min, lo);
        copyVec3(model.max, hi);
        Vec3 d;
        subVec3(hi, lo, d);
        model.radius = lengthVec3(d) * 0.5f;
    }
    // Copies the float's bits unchanged into the grid word; an assignment could convert the value
    // instead.
    void setWord(int w, float f) { std::memcpy(&model.grid[w], &f, sizeof f); }
};

// A quad split in two, corners in order around its front face.
void quad(std::vector<Tri>& out, const float a[3], const float b[3], const float c[3], const float d[3]) {
    // Both halves start at a and share the diagonal a-c, so they keep the same winding and face
    // the same way.
    out.push_back({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
    out.push_back({{{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}});
}

// A flat tile of 5 x 10 quads at y = 0 facing up.
void tileMesh(std::vector<Tri>& out) {
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 10; ++j) {
            // Each quad is 8 units in x and 4 in z; 50 quads give the model its 100 triangles.
            const float x0 = kTile * i / 5, x1 = kTile * (i + 1) / 5, z0 = kTile * j / 10, z1 = kTile * (j + 1) / 10;
            const float a[3] = {x0, 0, z0}, b[3] = {x0, 0, z1}, c[3] = {x1, 0, z1}, d[3] = {x1, 0, z0};
            quad(out, a, b, c, d);
        }
}

// A building of w x h x d: four walls of 4 x 3 quads and a roof of 2 quads, facing out.
void buildingMesh(std::vector<Tri>& out, float w, float h, float d) {
    // The corner function maps u along the wall and v up it, both 0 to 1, to a point. Each wall
    // below runs u in the direction that makes this corner order face outwards; reversing one
    // would turn that wall inside out. The walls give 4 * 12 * 2 = 96 triangles and the roof 4
    // more.
    auto wall = [&](auto corner) {
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 3; ++j) {
                float p[4][3];
                corner(i / 4.f, j / 3.f, p[0]);
                corner(i / 4.f, (j + 1) / 3.f, p[1]);
                corner((i + 1) / 4.f, (j + 1) / 3.f, p[2]);
                corner((i + 1) / 4.f, j / 3.f, p[3]);
                quad(out, p[0], p[1], p[2], p[3]);
            }
    };
    wall([&](float u, float v, float* p) { p[0] = u * w, p[1] = v * h, p[2] = 0; });        // -z
    wall([&](float u, float v, float* p) { p[0] = w, p[1] = v * h, p[2] = u * d; });        // +x
    wall([&](float u, float v, float* p) { p[0] = w - u * w, p[1] = v * h, p[2] = d; });    // +z
    wall([&](float u, float v, float* p) { p[0] = 0, p[1] = v * h, p[2] = d - u * d; });    // -x
    const float r0[3] = {0, h, 0}, r1[3] = {0, h, d / 2}, r2[3] = {w, h, d / 2}, r3[3] = {w, h, 0};
    const float r4[3] = {0, h, d}, r5[3] = {w, h, d};
    quad(out, r0, r1, r2, r3);
    quad(out, r1, r4, r5, r2);
}

// Members are destroyed in reverse order, so the Bullet world goes before the object, shape and
// mesh it uses, and the mesh before the vertex and index vectors, which it reads in place.
struct City {
    std::vector<std::unique_ptr<BenchModel>> models;
    std::vector<float> worldVerts;   // for Bullet
    std::vector<int> worldIndexes;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btCollisionWorld> world;
    int trackers = 0;

    // Puts one instance in both worlds: as a tracker sharing the model in the grid, and as its own
    // transformed copy of the triangles for Bullet. Rotation is about the model's origin, a corner
    // of the mesh, not its centre.
    void place(BenchModel* m, float x, float z, float yaw) {
        GroupDef* def = groupDefNew(nullptr);
        char name[32];
        std::snprintf(name, sizeof name, "grpBench%d", trackers);
        groupDefAddName(name, nullptr, def);
        def->model = &m->model;
        copyVec3(def->min, m->model.min);
        copyVec3(def->max, m->model.max);
        Vec3 half;
        subVec3(def->max, def->min, half);
        scaleVec3(half, 0.5f, half);
        addVec3(def->min, half, def->mid);
        def->radius = lengthVec3(half);
        DefTracker* t = groupRefNew();
        t->def = def;
        identityMat4(t->mat);
        const float c = std::cos(yaw), s = std::sin(yaw);
        t->mat[0][0] = c, t->mat[0][2] = -s, t->mat[2][0] = s, t->mat[2][2] = c;
        setVec3(t->mat[3], x, 0, z);
        // The tracker goes into the grid only once its definition and matrix are complete.
        trackerGridAddRef(t);
        for (const Tri& tri : m->tris) {
            for (const auto& v : tri) {
                const Vec3 local = {v[0], v[1], v[2]};
                Vec3 w;
                mulVecMat4(t->mat, local, w);
                // The index is read before the vertex is appended, so it names the one about to be
                // added. Vertices are not shared: every triangle adds three.
                worldIndexes.push_back(int(worldVerts.size() / 3));
                worldVerts.insert(worldVerts.end(), {w[0], w[1], w[2]});
            }
        }
        ++trackers;
    }

    City() {
        groupResetWorld();
        gridCacheInit();
        // A fixed seed, so repeated runs of one build measure the same city.
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> unit(0, 1);
        auto tile = std::make_unique<BenchModel>();
        tileMesh(tile->tris);
        tile->build();
        for (int i = 0; i < kTilesX; ++i)
            for (int j = 0; j < kTilesZ; ++j) place(tile.get(), i * kTile, j * kTile, 0);
        models.push_back(std::move(tile));
        std::vector<BenchModel*> variants;
        for (int v = 0; v < kVariants; ++v) {
            auto m = std::make_unique<BenchModel>();
            // Widths and depths fall between 8 and 30, heights between 10 and 70.
            buildingMesh(m->tris, 8 + 22 * unit(rng), 10 + 60 * unit(rng), 8 + 22 * unit(rng));
            m->build();
            variants.push_back(m.get());
            models.push_back(std::move(m));
        }
        for (int b = 0; b < kBuildings; ++b)
            place(variants[size_t(b % kVariants)], unit(rng) * kTilesX * kTile, unit(rng) * kTilesZ * kTile,
                  unit(rng) * 6.2831853f);

        // Must follow the last place() call, since Bullet keeps these pointers and a growing
        // vector would leave them dangling. The strides are in bytes, and passing float vertices
        // needs Bullet built with single-precision btScalar.
        mesh = std::make_unique<btTriangleIndexVertexArray>(int(worldIndexes.size() / 3), worldIndexes.data(),
                                                            3 * int(sizeof(int)), int(worldVerts.size() / 3),
                                                            worldVerts.data(), 3 * int(sizeof(float)));
        shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        // The object keeps its identity transform because the vertices are already in world space.
        object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        world = std::make_unique<btCollisionWorld>(dispatcher.get(), broadphase.get(), config.get());
        world->addCollisionObject(object.get());
        world->updateAabbs();
    }
};

City& city() {
    // Built on the first call and shared by all benchmarks. Each calls city() before its loop,
    // which keeps the construction out of the timing.
    static City c;
    return c;
}

// Query generators shared by both sides: the same sequence for each.
struct Walker {
    float step;
    float x = 3.3f, z = 5.1f;
    int lap = 0;
    // Rows run along x; past x = 1599 the walk returns to x = 3.3, 0.37 further in z. Each full
    // lap shifts the first row by another 0.013, so a long run does not simply repeat its earlier
    // probes. The line from y = 2 to -2 crosses the ground at y = 0.
    void next(Vec3 start, Vec3 end) {
        x += step;
        if (x > kTilesX * kTile - 1) {
            x = 3.3f;
            z += 0.37f;
            if (z > kTilesZ * kTile - 1) z = 5.1f + 0.013f * float(++lap);
        }
        setVec3(start, x, 2, z);
        setVec3(end, x, -2, z);
    }
};

struct Mover {
    std::mt19937 rng{5};
    std::uniform_real_distribution<float> unit{0, 1};
    // Each path goes 10 units horizontally in a random direction and 1 down, about 10.05 in all.
    // The generator is seeded in the struct, so every new Mover replays the same paths.
    void next(Vec3 start, Vec3 end) {
        setVec3(start, unit(rng) * kTilesX * kTile, 2 + 40 * unit(rng), unit(rng) * kTilesZ * kTile);
        const float a = unit(rng) * 6.2831853f;
        setVec3(end, start[0] + kSweepLength * std::cos(a), start[1] - 1, start[2] + kSweepLength * std::sin(a));
    }
};

btVector3 bt(const Vec3 v) { return btVector3(v[0], v[1], v[2]); }

// The column cache's hit rate over a walk, measured apart from the timed walk so that the
// timed steps make one query each, as Bullet's do.
double columnHitRate(float step) {
    constexpr int kSteps = 20000;
    gridCacheClear();
    Walker w{step};
    int columnHits = 0;
    for (int i = 0; i < kSteps; ++i) {
        Vec3 s, e;
        w.next(s, e);
        // Asked before collGrid runs, so it sees only what earlier steps left behind; afterwards
        // it could find a column cached by this very step.
        if (gridColumnFind(s, e, kCollDistFromStart | kCollNormalTris, worldGrid()->generation, nullptr, nullptr))
            ++columnHits;
        CollInfo ci{};
        collGrid(nullptr, s, e, &ci, 0, kCollDistFromStart);
    }
    return 100.0 * columnHits / kSteps;
}

void BM_CollGridWalk(benchmark::State& state) {
    city();
    // Starts cold, so columns cached by an earlier run do not favour this one.
    gridCacheClear();
    Walker w{float(state.range(0)) / 100};
    int64_t hits = 0, queries = 0;
    for (auto _ : state) {
        Vec3 s, e;
        w.next(s, e);
        CollInfo ci{};
        hits += collGrid(nullptr, s, e, &ci, 0, kCollDistFromStart);
        ++queries;
    }
    state.SetItemsProcessed(queries);
    state.counters["hit%"] = 100.0 * double(hits) / double(std::max<int64_t>(queries, 1));
    // Runs after the timed loop, and clears the cache again for its own walk.
    state.counters["column%"] = columnHitRate(float(state.range(0)) / 100);
}

void BM_BulletWalkRay(benchmark::State& state) {
    City& c = city();
    Walker w{float(state.range(0)) / 100};
    int64_t hits = 0, queries = 0;
    for (auto _ : state) {
        Vec3 s, e;
        w.next(s, e);
        // A fresh callback per query: it keeps the closest hit fraction so far, and a reused one
        // would ignore farther hits in later queries.
        btCollisionWorld::ClosestRayResultCallback cb(bt(s), bt(e));
        c.world->rayTest(bt(s), bt(e), cb);
        hits += cb.hasHit();
        ++queries;
    }
    state.SetItemsProcessed(queries);
    state.counters["hit%"] = 100.0 * double(hits) / double(std::max<int64_t>(queries, 1));
}

void BM_CollGridLine(benchmark::State& state) {
    city();
    Mover m;
    int64_t hits = 0, queries = 0;
    for (auto _ : state) {
        Vec3 s, e;
        m.next(s, e);
        CollInfo ci{};
        // Radius 0 makes this a plain line; the sweep below passes kSweepRadius instead.
        hits += collGrid(nullptr, s, e, &ci, 0, kCollDistFromStart | kCollBothSides);
        ++queries;
    }
    state.SetItemsProcessed(queries);
    state.counters["hit%"] = 100.0 * double(hits) / double(std::max<int64_t>(queries, 1));
}

void BM_BulletRay(benchmark::State& state) {
    City& c = city();
    Mover m;
    int64_t hits = 0, queries = 0;
    for (auto _ : state) {
        Vec3 s, e;
        m.next(s, e);
        btCollisionWorld::ClosestRayResultCallback cb(bt(s), bt(e));
        c.world->rayTest(bt(s), bt(e), cb);
        hits += cb.hasHit();
        ++queries;
    }
    state.SetItemsProcessed(queries);
    state.counters["hit%"] = 100.0 * double(hits) / double(std::max<int64_t>(queries, 1));
}

void BM_CollGridSweep(benchmark::State& state) {
    city();
    Mover m;
    int64_t hits = 0, queries = 0;
    for (auto _ : state) {
        Vec3 s, e;
        m.next(s, e);
        CollInfo ci{};
        hits += collGrid(nullptr, s, e, &ci, kSweepRadius, kCollDistFromStart | kCollBothSides);
        ++queries;
    }
    state.SetItemsProcessed(queries);
    state.counters["hit%"] = 100.0 * double(hits) / double(std::max<int64_t>(queries, 1));
}

void BM_BulletSweep(benchmark::State& state) {
    City& c = city();
    Mover m;
    btSphereShape sphere(kSweepRadius);
    int64_t hits = 0, queries = 0;
    for (auto _ : state) {
        Vec3 s, e;
        m.next(s, e);
        btTransform from, to;
        // btTransform's default constructor leaves it uninitialised, so the identity must be set
        // before the origin. A sphere needs no rotation.
        from.setIdentity();
        to.setIdentity();
        from.setOrigin(bt(s));
        to.setOrigin(bt(e));
        btCollisionWorld::ClosestConvexResultCallback cb(bt(s), bt(e));
        c.world->convexSweepTest(&sphere, from, to, cb);
        hits += cb.hasHit();
        ++queries;
    }
    state.SetItemsProcessed(queries);
    state.counters["hit%"] = 100.0 * double(hits) / double(std::max<int64_t>(queries, 1));
}

}  // namespace

// Walking steps between probes in hundredths of a unit: a walk and a run.
BENCHMARK(BM_CollGridWalk)->Arg(10)->Arg(50);
// Keep these arguments equal to those of BM_CollGridWalk, or the two walks no longer compare step
// for step.
BENCHMARK(BM_BulletWalkRay)->Arg(10)->Arg(50);
BENCHMARK(BM_CollGridLine);
BENCHMARK(BM_BulletRay);
BENCHMARK(BM_CollGridSweep);
BENCHMARK(BM_BulletSweep);

BENCHMARK_MAIN();
