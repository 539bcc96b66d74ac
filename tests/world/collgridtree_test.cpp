// Line queries over a world of many objects: the answers of the plain queries (served from the
// tree over the world grid once the grid stands still) match those of the grid walk, and a
// change to the grid is seen at once.
#include "world/collgrid.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kitmesh.h"
#include "support/world/worldkit.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using worldtest::KitMesh;
using worldtest::meshDef;
using Tri = std::array<Vec3, 3>;

using P = std::array<float, 3>;

void quad(std::vector<Tri>& out, const P& a, const P& b, const P& c, const P& d) {
    out.push_back({{{a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]}}});
    out.push_back({{{a[0], a[1], a[2]}, {c[0], c[1], c[2]}, {d[0], d[1], d[2]}}});
}

// A box of half sides hx, hy, hz around the origin, its faces facing out.
std::vector<Tri> boxTris(float hx, float hy, float hz) {
    std::vector<Tri> t;
    const float x0 = -hx, x1 = hx, y0 = -hy, y1 = hy, z0 = -hz, z1 = hz;
    quad(t, P{x0, y1, z0}, P{x0, y1, z1}, P{x1, y1, z1}, P{x1, y1, z0});
    quad(t, P{x0, y0, z0}, P{x1, y0, z0}, P{x1, y0, z1}, P{x0, y0, z1});
    quad(t, P{x1, y0, z0}, P{x1, y1, z0}, P{x1, y1, z1}, P{x1, y0, z1});
    quad(t, P{x0, y0, z0}, P{x0, y0, z1}, P{x0, y1, z1}, P{x0, y1, z0});
    quad(t, P{x0, y0, z1}, P{x1, y0, z1}, P{x1, y1, z1}, P{x0, y1, z1});
    quad(t, P{x0, y0, z0}, P{x0, y1, z0}, P{x1, y1, z0}, P{x1, y0, z0});
    return t;
}

int acceptAll(DefTracker*, uint8_t) { return 1; }

struct Answer {
    int hit;
    DefTracker* tracker;
    Vec3 point;
    float dist;
};

class CollGridTree : public ::testing::Test {
protected:
    vtrtest::WorldScope scope;
    std::vector<std::unique_ptr<KitMesh>> meshes;
    bool cacheWas = false;

    void SetUp() override {
        gridCacheInit();
        gridCacheClear();
        // Every query is answered afresh, never from the result cache.
        cacheWas = gridCacheSuspend(true);
    }
    void TearDown() override {
        gridCacheSuspend(cacheWas);
        gridCacheClear();
    }

    DefTracker* place(float hx, float hy, float hz, float x, float y, float z) {
        meshes.push_back(std::make_unique<KitMesh>(boxTris(hx, hy, hz)));
        const std::string name = "Veraviri_block" + std::to_string(meshes.size());
        DefTracker* t = vtrtest::kitRoot(meshDef(name.c_str(), meshes.back().get()), x, y, z);
        trackerGridAddRef(t);
        return t;
    }

    // A town of overlapping boxes of many sizes, a wide slab under them, and a few tall towers
    // that reach over several cells of the grid.
    void town() {
        std::mt19937 rng(1994);
        std::uniform_real_distribution<float> u(0, 1);
        place(150, 0.5f, 150, 0, -0.5f, 0);
        for (int i = 0; i < 160; ++i)
            place(1 + 9 * u(rng), 1 + 12 * u(rng), 1 + 9 * u(rng), -140 + 280 * u(rng), 13 * u(rng), -140 + 280 * u(rng));
        for (int i = 0; i < 6; ++i) place(3, 60, 3, -120 + 48 * float(i), 60, 20);
    }

    static Answer ask(const Vec3 a, const Vec3 b, float radius, uint32_t flags, bool walk) {
        CollInfo ci{};
        // A tracker filter that takes every tracker keeps the query on the grid walk.
        if (walk) ci.filter = &acceptAll;
        Answer r{};
        r.hit = collGrid(nullptr, a, b, &ci, radius, flags | (walk ? kCollTrackerFilter : 0u));
        r.tracker = ci.tracker;
        copyVec3(r.point, ci.mat[3]);
        r.dist = ci.dist;
        return r;
    }
};

TEST_F(CollGridTree, RandomSegmentsAnswerAsTheGridWalk) {
    town();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 1);
    const struct {
        uint32_t flags;
        float radius;
    } kinds[] = {{kCollDistFromStart, 0},
                 {kCollDistFromStart | kCollBothSides, 0},
                 {kCollDistFromStart, 0.75f},
                 {kCollDistFromStart | kCollBothSides, 2},
                 {kCollDistFromStart | kCollLineThrough, 0},
                 {0, 0},
                 {kCollBothSides, 1}};
    for (const auto& k : kinds) {
        int hits = 0;
        for (int i = 0; i < 600; ++i) {
            Vec3 a = {-160 + 320 * u(rng), -2 + 40 * u(rng), -160 + 320 * u(rng)}, b;
            // Short, long, axis-aligned and vertical segments, and ones starting on a box face.
            const float len = (i % 3 == 0) ? 4 : (i % 3 == 1) ? 40 : 300;
            Vec3 d = {u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f};
            if (i % 7 == 0) d[1] = d[2] = 0;
            if (i % 11 == 0) d[0] = d[2] = 0;
            if (i % 13 == 0) a[1] = 0;
            normalVec3(d);
            scaleAddVec3(a, len, d, b);
            SCOPED_TRACE(testing::Message() << "flags " << k.flags << " radius " << k.radius << " segment " << i);
            const Answer walk = ask(a, b, k.radius, k.flags, true);
            const Answer plain = ask(a, b, k.radius, k.flags, false);
            ASSERT_EQ(plain.hit, walk.hit);
            if (!walk.hit) continue;
            ++hits;
            EXPECT_EQ(plain.tracker, walk.tracker);
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(plain.point[c], walk.point[c], 1e-3f);
            EXPECT_NEAR(plain.dist, walk.dist, 1e-3f * (1 + std::fabs(walk.dist)));
        }
        // The town is dense enough that most segments meet something, and some miss.
        EXPECT_GT(hits, 100);
        EXPECT_LT(hits, 600);
    }
}

TEST_F(CollGridTree, AGridChangeIsSeenAtOnce) {
    town();
    // A line high over the town, clear of everything.
    const Vec3 a = {-100, 40, -60}, b = {100, 40, -60};
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 1);
    // Enough quiet queries for the tree to stand over the grid as it is.
    auto settle = [&] {
        for (int i = 0; i < 400; ++i) {
            const Vec3 p = {-150 + 300 * u(rng), 20, -150 + 300 * u(rng)}, q = {p[0] + 30, 2, p[2] - 30};
            ask(p, q, 0, kCollDistFromStart, false);
        }
    };
    settle();
    ASSERT_EQ(ask(a, b, 0, kCollDistFromStart, false).hit, 0);
    const struct {
        const char* what;
        bool nameTheGrid;
    } removals[] = {{"removed from the world grid", true}, {"removed naming no grid", false}};
    for (const auto& r : removals) {
        SCOPED_TRACE(r.what);
        DefTracker* wall = place(1, 10, 20, 0, 40, -60);
        for (int round = 0; round < 2; ++round) {
            // Seen by the first query after the change, and after the tree is rebuilt.
            const Answer met = ask(a, b, 0, kCollDistFromStart, false);
            ASSERT_EQ(met.hit, 1);
            EXPECT_EQ(met.tracker, wall);
            EXPECT_NEAR(met.point[0], -1, 1e-3f);
            settle();
        }
        if (r.nameTheGrid) trackerGridRemove(wall, worldGrid());
        else gridRemoveObject(nullptr, &wall->gridIdx);
        EXPECT_EQ(ask(a, b, 0, kCollDistFromStart, false).hit, 0);
        settle();
        EXPECT_EQ(ask(a, b, 0, kCollDistFromStart, false).hit, 0);
    }
}

}  // namespace
