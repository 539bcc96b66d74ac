// The collision grid beside Bullet's dynamic AABB-tree broadphase over the same boxes: filing
// every box into a new structure (a map load) and into an emptied one (trackers filed again),
// removing every box, and near queries around points a player might stand at. The boxes are a
// town: many small props, fewer houses, a few large buildings. A near query answers the boxes
// that overlap the cube around the point on both sides: the grid's candidates (every object of
// the cells the query reaches) are narrowed by the same box test Bullet's tree makes, and both
// counts must equal the count of a plain test of every box.
#include "world/grid.h"

#include <benchmark/benchmark.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <random>
#include <vector>

namespace {

constexpr int kBoxes = 20000;
constexpr int kQueries = 2000;
constexpr float kQueryRadius = 24;
constexpr float kTownHalf = 8000;

struct Box {
    Vec3 min, max;
};

struct Town {
    std::vector<Box> boxes;
    std::vector<Box> queries;   // the query sphere's centre in min, its bounding box for Bullet
    std::vector<long long> objects;
    long long overlaps = 0;     // box-cube overlaps over all queries, by testing every box
};

// Whether the box meets the cube of half side kQueryRadius around the point (faces touching
// count, as in Bullet's test).
bool overlapsCube(const Box& b, const Vec3 p) {
    for (int a = 0; a < 3; ++a)
        if (b.max[a] < p[a] - kQueryRadius || b.min[a] > p[a] + kQueryRadius) return false;
    return true;
}

const Town& town() {
    static const Town t = [] {
        Town t;
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> ground(-kTownHalf, kTownHalf), unit(0, 1);
        for (int i = 0; i < kBoxes; ++i) {
            const float kind = unit(rng);
            const float size = kind < 0.8f ? 1 + 15 * unit(rng) : kind < 0.95f ? 16 + 84 * unit(rng) : 100 + 400 * unit(rng);
            Box b;
            setVec3(b.min, ground(rng), 50 * unit(rng), ground(rng));
            setVec3(b.max, b.min[0] + size, b.min[1] + size * (0.5f + unit(rng)), b.min[2] + size * (0.3f + unit(rng)));
            t.boxes.push_back(b);
        }
        for (int i = 0; i < kQueries; ++i) {
            Box q;
            setVec3(q.min, ground(rng), 6 + 40 * unit(rng), ground(rng));
            for (int a = 0; a < 3; ++a) q.max[a] = q.min[a];
            t.queries.push_back(q);
        }
        t.objects.resize(kBoxes);
        for (const Box& q : t.queries)
            for (const Box& b : t.boxes) t.overlaps += overlapsCube(b, q.min);
        return t;
    }();
    return t;
}

void* objectOf(int i) { return const_cast<long long*>(&town().objects[size_t(i)]); }

// ---- The grid ----

struct GridTown {
    Grid* grid = gridCreate(0);
    std::vector<GridIdxList*> lists = std::vector<GridIdxList*>(kBoxes, nullptr);
    void fill() {
        const Town& t = town();
        for (int i = 0; i < kBoxes; ++i) gridAdd(t.boxes[size_t(i)].max, t.boxes[size_t(i)].min, grid, objectOf(i), 0, &lists[size_t(i)]);
    }
    void empty() {
        for (GridIdxList*& l : lists) gridRemoveObject(grid, &l);
    }
    ~GridTown() { gridFree(grid); }
};

// Each side is torn down outside the timing (Bullet frees its nodes in the untimed removal).
void BM_GridAdd(benchmark::State& state) {
    for (auto _ : state) {
        auto* g = new GridTown;
        g->fill();
        state.PauseTiming();
        g->empty();
        delete g;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_GridRefile(benchmark::State& state) {
    GridTown g;
    g.fill();
    for (auto _ : state) {
        state.PauseTiming();
        g.empty();
        state.ResumeTiming();
        g.fill();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_GridRemove(benchmark::State& state) {
    GridTown g;
    for (auto _ : state) {
        state.PauseTiming();
        g.fill();
        state.ResumeTiming();
        g.empty();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

struct NearCount {
    const float* point;
    long long found;
};

void countOverlap(void* object, void* user) {
    auto* n = static_cast<NearCount*>(user);
    const Town& t = town();
    const size_t i = size_t(static_cast<const long long*>(object) - t.objects.data());
    n->found += overlapsCube(t.boxes[i], n->point);
}

void BM_GridNear(benchmark::State& state) {
    GridTown g;
    g.fill();
    const Town& t = town();
    long long found = 0, rounds = 0;
    for (auto _ : state) {
        for (const Box& q : t.queries) {
            NearCount n{q.min, 0};
            gridFindNearCallback(g.grid, q.min, kQueryRadius, countOverlap, &n);
            found += n.found;
        }
        ++rounds;
    }
    if (found != rounds * t.overlaps) state.SkipWithError("the grid missed or added overlapping boxes");
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["found/query"] = double(found) / double(state.iterations() * kQueries);
    g.empty();
}

// ---- Bullet ----

btVector3 vec(const Vec3 v) { return btVector3(v[0], v[1], v[2]); }

struct BulletTown {
    btDbvtBroadphase broadphase;
    std::vector<btBroadphaseProxy*> proxies = std::vector<btBroadphaseProxy*>(kBoxes, nullptr);
    void fill() {
        const Town& t = town();
        for (int i = 0; i < kBoxes; ++i)
            proxies[size_t(i)] = broadphase.createProxy(vec(t.boxes[size_t(i)].min), vec(t.boxes[size_t(i)].max), 0,
                                                        objectOf(i), 1, -1, nullptr);
    }
    void empty() {
        for (btBroadphaseProxy*& p : proxies) {
            broadphase.destroyProxy(p, nullptr);
            p = nullptr;
        }
    }
};

struct Counter : btBroadphaseAabbCallback {
    long long found = 0;
    bool process(const btBroadphaseProxy*) override {
        ++found;
        return true;
    }
};

void BM_BulletAdd(benchmark::State& state) {
    for (auto _ : state) {
        auto* b = new BulletTown;
        b->fill();
        state.PauseTiming();
        b->empty();
        delete b;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_BulletRefile(benchmark::State& state) {
    BulletTown b;
    b.fill();
    for (auto _ : state) {
        state.PauseTiming();
        b.empty();
        state.ResumeTiming();
        b.fill();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
    b.empty();
}

void BM_BulletRemove(benchmark::State& state) {
    BulletTown b;
    for (auto _ : state) {
        state.PauseTiming();
        b.fill();
        state.ResumeTiming();
        b.empty();
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}

void BM_BulletNear(benchmark::State& state) {
    BulletTown b;
    b.fill();
    const Town& t = town();
    Counter counter;
    const btVector3 reach(kQueryRadius, kQueryRadius, kQueryRadius);
    long long rounds = 0;
    for (auto _ : state) {
        for (const Box& q : t.queries) b.broadphase.aabbTest(vec(q.min) - reach, vec(q.min) + reach, counter);
        ++rounds;
    }
    if (counter.found != rounds * t.overlaps) state.SkipWithError("Bullet missed or added overlapping boxes");
    state.SetItemsProcessed(state.iterations() * kQueries);
    state.counters["found/query"] = double(counter.found) / double(state.iterations() * kQueries);
    b.empty();
}

BENCHMARK(BM_GridAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletAdd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRefile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletRefile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletRemove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridNear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletNear)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
