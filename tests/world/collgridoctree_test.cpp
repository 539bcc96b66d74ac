// The world queries' walk through a model's triangle octree: over random triangles filed in a
// deep octree, every triangle a segment or a swept sphere touches is reached, exactly those a
// test of every triangle finds.
#include "world/collgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "anim/ctri.h"
#include "anim/model.h"
#include "anim/modelcoll.h"
#include "core/earray.h"
#include "support/world/worldkit.h"
#include "world/grid.h"
#include "world/gridcache.h"
#include "world/group.h"
#include "world/tracker.h"

namespace {

using Tri = std::array<Vec3, 3>;

// A model whose triangles are filed in an octree split down to cells of at most four
// triangles: each triangle goes in every cell its box meets.
struct OctreeMesh {
    Model model{};
    std::vector<Tri> tris;
    std::vector<CTri> ctris;
    std::vector<uint32_t> stamps;
    std::vector<std::unique_ptr<ModelCell>> cells;
    std::vector<std::unique_ptr<uint16_t[]>> lists;
    std::vector<std::unique_ptr<ModelCell*[]>> children;

    static bool meets(const Tri& t, const Vec3 lo, float side) {
        for (int a = 0; a < 3; ++a) {
            const float mn = std::min({t[0][a], t[1][a], t[2][a]}), mx = std::max({t[0][a], t[1][a], t[2][a]});
            if (mx < lo[a] || mn > lo[a] + side) return false;
        }
        return true;
    }

    ModelCell* build(const std::vector<uint16_t>& in, const Vec3 lo, float side, int depth) {
        cells.push_back(std::make_unique<ModelCell>());
        ModelCell* cell = cells.back().get();
        if (in.size() <= 4 || depth == 5) {
            lists.push_back(std::make_unique<uint16_t[]>(in.size()));
            std::copy(in.begin(), in.end(), lists.back().get());
            cell->tris = lists.back().get();
            cell->triCount = int(in.size());
            return cell;
        }
        children.push_back(std::make_unique<ModelCell*[]>(8));
        cell->children = children.back().get();
        const float h = side / 2;
        for (int i = 0; i < 8; ++i) {
            const Vec3 clo = {lo[0] + ((i & 1) ? h : 0), lo[1] + ((i & 4) ? h : 0), lo[2] + ((i & 2) ? h : 0)};
            std::vector<uint16_t> sub;
            for (uint16_t t : in)
                if (meets(tris[t], clo, h)) sub.push_back(t);
            cell->children[i] = sub.empty() ? nullptr : build(sub, clo, h, depth + 1);
        }
        return cell;
    }

    explicit OctreeMesh(std::mt19937& rng) {
        std::uniform_real_distribution<float> where(0, 40), size(-4, 4);
        for (int i = 0; i < 300; ++i) {
            Tri t;
            for (int a = 0; a < 3; ++a) t[0][a] = where(rng);
            for (int v = 1; v < 3; ++v)
                for (int a = 0; a < 3; ++a) t[v][a] = t[0][a] + size(rng);
            CTri ct{};
            if (ctriCreate(t[2], &ct, t[0], t[1]) != 1) continue;
            ct.flags = kCtriNormal;
            ctris.push_back(ct);
            tris.push_back(t);
        }
        stamps.assign(tris.size(), 0);
        std::vector<uint16_t> all(tris.size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = uint16_t(i);
        const Vec3 lo = {-6, -6, -6};
        const float side = 52;
        model.cellTree = build(all, lo, side, 0);
        model.name = "octreemesh";
        model.triangleCount = int(tris.size());
        model.gridBlock.unpackedSize = 64;
        model.ctris = ctris.data();
        model.ctriStamps = stamps.data();
        model.ctriAnyFlags = kCtriNormal;
        for (int a = 0; a < 3; ++a) setWord(1 + a, lo[a]);
        setWord(kModelGridSizeWord, side);
        setVec3(model.min, -5, -5, -5);
        setVec3(model.max, 45, 45, 45);
        model.radius = 45;
    }
    void setWord(int w, float f) { std::memcpy(&model.grid[w], &f, sizeof f); }
};

TEST(CollGridOctree, ReachesEveryTriangleTheSegmentTouches) {
    vtrtest::WorldScope scope;
    gridCacheInit();
    gridCacheClear();
    std::mt19937 rng(1230);
    OctreeMesh mesh(rng);
    GroupDef* def = vtrtest::kitDef("Veraviri_octree", mesh.model.min, mesh.model.max);
    def->model = &mesh.model;
    DefTracker* t = vtrtest::kitRoot(def, 0, 0, 0);
    trackerGridAddRef(t);

    std::uniform_real_distribution<float> where(-2, 42), reach(-15, 15), coin(0, 1);
    int touched = 0;
    for (int q = 0; q < 3000; ++q) {
        Vec3 s, e;
        for (int a = 0; a < 3; ++a) s[a] = where(rng);
        // Short vertical probes, as a walk makes, and lines in any direction.
        if (coin(rng) < 0.3f) setVec3(e, s[0], s[1] - 4, s[2]);
        else for (int a = 0; a < 3; ++a) e[a] = s[a] + reach(rng);
        const float radius = coin(rng) < 0.5f ? 0.0f : 1.5f * coin(rng);

        std::set<int> expected;
        Vec3 d;
        subVec3(e, s, d);
        const float length = lengthVec3(d);
        for (int i = 0; i < int(mesh.ctris.size()); ++i) {
            CtriSeg seg{length > 0 ? 1 / length : 1, length * 0.5f, length, 0, false};
            Vec3 hit;
            if (ctriCollideSegment(s, &mesh.ctris[size_t(i)], &seg, e, hit, radius) != -1) expected.insert(i);
        }
        CollInfo ci{};
        collGrid(nullptr, s, e, &ci, radius, kCollGatherHits | kCollBothSides);
        std::set<int> reached;
        for (int i = 0; i < eaSize(&ci.hits); ++i) reached.insert(ci.hits[i]->triIndex);
        collInfoFreeHits(&ci);
        ASSERT_EQ(reached, expected) << "query " << q;
        touched += int(expected.size());
    }
    EXPECT_GT(touched, 500);
    // Freeing the model's triangles drops the boxes the queries made for them (the world's
    // start-up hands the model code this call; the wiring test checks that).
    const ModelCtrisFreedHook saved = modelCtrisFreedHook();
    modelSetCtrisFreedHook(&collForgetModelBoxes);
    const int kept = collKeptTriangleBoxSets();
    ASSERT_GT(kept, 0);
    modelFreeCtris(&mesh.model);
    EXPECT_EQ(collKeptTriangleBoxSets(), kept - 1);
    modelSetCtrisFreedHook(saved);
    gridCacheClear();
}

int seeEveryTriangle(DefTracker*, const CTri*) { return 1; }
int seeEveryTracker(DefTracker*, uint8_t) { return 1; }

bool sameBits(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

// A query passes over a model whose triangles its segment keeps clear of, and a widened probe
// reuses the walk of its column while no grid changed; with a triangle and a tracker filter
// (which must see every triangle and tracker the walks reach) it walks the grid and every model.
// Over random meshes placed turned and moved (some moved again between queries), lines, walking
// probes and swept spheres under many flag words give the same record both ways, bit for bit.
TEST(CollGridOctree, PassingOverFarModelsChangesNoAnswer) {
    vtrtest::WorldScope scope;
    gridCacheInit();
    const bool wasSuspended = gridCacheSuspend(true);
    std::mt19937 rng(4711);
    std::vector<std::unique_ptr<OctreeMesh>> meshes;
    for (int i = 0; i < 3; ++i) meshes.push_back(std::make_unique<OctreeMesh>(rng));
    std::uniform_real_distribution<float> ground(0, 150), height(0, 20), turn(0, 6.2831853f), coin(0, 1);
    std::vector<DefTracker*> placed;
    for (int i = 0; i < 8; ++i) {
        OctreeMesh& mesh = *meshes[size_t(i % 3)];
        GroupDef* def = vtrtest::kitDef("Veraviri_far" + std::to_string(i), mesh.model.min, mesh.model.max);
        def->model = &mesh.model;
        DefTracker* t = vtrtest::kitRoot(def, ground(rng), height(rng), ground(rng));
        const float yaw = turn(rng), c = std::cos(yaw), sn = std::sin(yaw);
        t->mat[0][0] = c, t->mat[0][2] = -sn, t->mat[2][0] = sn, t->mat[2][2] = c;
        trackerUpdateMidRadius(t);
        trackerGridAddRef(t);
        placed.push_back(t);
    }
    const uint32_t flagWords[] = {0,
                                  kCollDistFromStart,
                                  kCollBothSides,
                                  kCollDistFromStart | kCollBothSides,
                                  kCollAnyHit | kCollBothSides,
                                  kCollGatherHits | kCollBothSides,
                                  kCollLineThrough | kCollDistFromStart | kCollBothSides,
                                  kCollEdgeApproach | kCollBothSides,
                                  kCollNearestVertex | kCollDistFromStart};
    std::uniform_real_distribution<float> where(-10, 180), up(-5, 50), reach(-30, 30);
    int hits = 0;
    Vec3 walker = {where(rng), up(rng), where(rng)};
    for (int q = 0; q < 4000; ++q) {
        if (q % 200 == 199) {
            // A placement goes far away, then comes back under the walking probes: what the
            // walks met meanwhile is stale.
            DefTracker* t = placed[size_t(q / 400) % placed.size()];
            const bool away = q % 400 == 199;
            trackerGridRemove(t, worldGrid());
            t->mat[3][0] = away ? 5000 : walker[0] - 20;
            t->mat[3][1] = away ? 0 : walker[1] - 20;
            t->mat[3][2] = away ? 5000 : walker[2] - 20;
            trackerUpdateMidRadius(t);
            trackerGridAddRef(t);
        }
        Vec3 s = {where(rng), up(rng), where(rng)}, e;
        const float kind = coin(rng);
        if (kind < 0.3f) {
            // Probes a walk makes, many in one column.
            walker[0] += 0.37f;
            if (walker[0] > 170) walker[0] = -5, walker[2] = where(rng);
            copyVec3(s, walker);
            setVec3(e, s[0], s[1] - 4, s[2]);
        } else if (kind < 0.4f) {
            setVec3(e, s[0], s[1] - 4, s[2]);
        } else {
            for (int a = 0; a < 3; ++a) e[a] = s[a] + reach(rng);
        }
        const float radius = coin(rng) < 0.5f ? 0.0f : 2 * coin(rng);
        const uint32_t flags = flagWords[size_t(q) % std::size(flagWords)];
        CollInfo fast{}, plain{};
        plain.triFilter = &seeEveryTriangle;
        plain.filter = &seeEveryTracker;
        const int hitFast = collGrid(nullptr, s, e, &fast, radius, flags);
        const int candidatesFast = collCandidateCount();
        const int hitPlain = collGrid(nullptr, s, e, &plain, radius, flags | kCollTriFilter | kCollTrackerFilter);
        ASSERT_EQ(hitFast, hitPlain) << "query " << q;
        // A short vertical probe's candidates come from its column's walk, the same as a fresh
        // walk's; any other plain query may take every tracker near the line from the tree over
        // the grid, where the walk takes those of the cells it enters (the extra ones touch nothing).
        if (gridColumnQualifies(s, e, radius)) {
            EXPECT_EQ(candidatesFast, collCandidateCount()) << "query " << q;
        } else {
            EXPECT_GE(candidatesFast, collCandidateCount()) << "query " << q;
        }
        EXPECT_TRUE(sameBits(&fast.dist, &plain.dist, sizeof fast.dist)) << "query " << q;
        EXPECT_TRUE(sameBits(fast.mat, plain.mat, sizeof fast.mat)) << "query " << q;
        EXPECT_EQ(fast.ctri, plain.ctri) << "query " << q;
        EXPECT_EQ(fast.tracker, plain.tracker) << "query " << q;
        EXPECT_EQ(fast.triIndex, plain.triIndex) << "query " << q;
        EXPECT_EQ(fast.backSide, plain.backSide) << "query " << q;
        // The side of the last contact tested (the tracker filter's scratch, read by no caller)
        // follows the candidates' order, which for a tracker filed in several cells the tree
        // approximates.
        if (gridColumnQualifies(s, e, radius)) {
            EXPECT_EQ(fast.sideByte, plain.sideByte) << "query " << q;
        }
        EXPECT_EQ(fast.surface, plain.surface) << "query " << q;
        ASSERT_EQ(eaSize(&fast.hits), eaSize(&plain.hits)) << "query " << q;
        for (int i = 0; i < eaSize(&fast.hits); ++i)
            EXPECT_TRUE(sameBits(fast.hits[i], plain.hits[i], sizeof(CollHit))) << "query " << q << " hit " << i;
        hits += hitFast;
        collInfoFreeHits(&fast);
        collInfoFreeHits(&plain);
    }
    EXPECT_GT(hits, 300);
    gridCacheSuspend(wasSuspended);
}

}  // namespace
