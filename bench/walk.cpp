// The world walk over a city of 100,000 building instances (1,000 blocks of 100), beside Bullet's
// btDbvt frustum query (collideKDOP) over the same buildings' world boxes. Both answer which
// buildings a 90-degree view from the middle of the city sees; the walk also decides distance,
// fog and level of detail for each and hands each seen model to its request hook.
#include <benchmark/benchmark.h>

// Bullet's box classifier switches over all eight sign cases without a default, which GCC's
// inliner reports as a possibly unset corner inside Bullet's own header; the peer is read as is.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <deque>
#include <vector>

#include "anim/model.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "renderer/rendertree.h"
#include "support/world/worldkit.h"
#include "world/group.h"

namespace {

constexpr int kBlocksPerSide = 32;        // 1,024 blocks; 1,000 are used
constexpr int kBlocks = 1000;
constexpr int kBuildingsPerSide = 10;     // 100 buildings a block
constexpr float kBuildingSpacing = 12;
constexpr float kBlockSpacing = kBuildingSpacing * kBuildingsPerSide + 20;
constexpr float kHalf = 4;                // half the side of a building
constexpr float kFar = 100000;

struct City {
    vtrtest::WorldScope scope;
    Model model{};
    std::vector<std::array<float, 3>> centres;  // every building, world space
    Mat4 camera, view;

    City() {
        svcResetAll();
        gfxViewReset();
        groupDrawReset();
        g_gameVars.lodScale = 1.0f;
        g_gameVars.nearz = 1.0f;
        gfx_state.viewKind = kViewportKindMain;
        gfx_state.flags = kGfxMainView;
        gfx_state.viewZocclusion = false;
        rdrSetPerspective(90.0f, 90.0f, 1.0f, kFar, false);
        model.loadState = kGeoStateLoaded;
        GroupDef* building = vtrtest::kitCube("walk_building", kHalf);
        building->model = &model;
        building->visDist = kFar;
        building->lodScale = 1;
        building->lodFar = kFar;  // no level-of-detail fade: the frustum alone decides
        GroupDef* block = vtrtest::kitCube("walk_block", 1);
        block->visDist = kFar;
        block->lodScale = 1;
        const float blockOrigin = -kBuildingSpacing * (kBuildingsPerSide - 1) / 2;
        for (int i = 0; i < kBuildingsPerSide; ++i)
            for (int j = 0; j < kBuildingsPerSide; ++j)
                vtrtest::kitPlace(block, building, blockOrigin + kBuildingSpacing * float(i), kHalf,
                                  blockOrigin + kBuildingSpacing * float(j));
        vtrtest::kitFinish(block);
        const float cityOrigin = -kBlockSpacing * (kBlocksPerSide - 1) / 2;
        for (int b = 0; b < kBlocks; ++b) {
            const float x = cityOrigin + kBlockSpacing * float(b % kBlocksPerSide);
            const float z = cityOrigin + kBlockSpacing * float(b / kBlocksPerSide);
            vtrtest::kitRoot(block, x, 0, z);
            for (int i = 0; i < kBuildingsPerSide; ++i)
                for (int j = 0; j < kBuildingsPerSide; ++j)
                    centres.push_back({x + blockOrigin + kBuildingSpacing * float(i), kHalf,
                                       z + blockOrigin + kBuildingSpacing * float(j)});
        }
        // From the middle of the city at eye height, looking down -z.
        identityMat4(camera);
        camera[3][1] = 2;
        gfxCameraToViewMat(view, camera, nullptr);
    }
    ~City() {
        groupDrawReset();
        gfxViewReset();
        svcResetAll();
    }
};

City& city() {
    static City c;
    return c;
}

long bulletSeen();

void BM_WorldWalk(benchmark::State& state) {
    City& c = city();
    static long drawn = 0;
    groupDrawHooks().addModel = [] {
        ++drawn;
        rendertreeClearAddParams();
    };
    long seen = 0;
    for (auto _ : state) {
        drawn = 0;
        groupDrawWorld(c.camera, c.view);
        seen = drawn;
        benchmark::DoNotOptimize(seen);
    }
    state.counters["seen"] = double(seen);
    state.counters["instances/ms"] =
        benchmark::Counter(double(c.centres.size()) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
    if (seen != bulletSeen()) state.SkipWithError("the walk's seen buildings differ from Bullet's");
}
BENCHMARK(BM_WorldWalk)->Unit(benchmark::kMillisecond);

struct Counter : btDbvt::ICollide {
    long count = 0;
    void Process(const btDbvtNode*) override { ++count; }
};

// The same buildings' boxes in Bullet's tree, and the same view: inside where n.x + o >= 0. The
// eye is at (0, 2, 0), looking down -z; the near plane 1 unit out, the far one kFar, the sides
// through the eye.
struct BulletCity {
    btDbvt tree;
    btVector3 normals[6];
    btScalar offsets[6];
    BulletCity() {
        for (const auto& p : city().centres)
            tree.insert(btDbvtVolume::FromCE(btVector3(p[0], p[1], p[2]), btVector3(kHalf, kHalf, kHalf)), nullptr);
        tree.optimizeTopDown();
        const float s = 1.0f / std::sqrt(2.0f);
        const btVector3 eye(0, 2, 0);
        const btVector3 n[6] = {{0, 0, -1}, {0, 0, 1}, {s, 0, -s}, {-s, 0, -s}, {0, -s, -s}, {0, s, -s}};
        const btScalar beyond[6] = {-1.0f, kFar, 0, 0, 0, 0};
        for (int i = 0; i < 6; ++i) {
            normals[i] = n[i];
            offsets[i] = -n[i].dot(eye) + beyond[i];
        }
    }
    long seen() const {
        Counter counter;
        btDbvt::collideKDOP(tree.m_root, normals, offsets, 6, counter);
        return counter.count;
    }
};

BulletCity& bulletCity() {
    static BulletCity b;
    return b;
}

long bulletSeen() {
    static const long seen = bulletCity().seen();
    return seen;
}

void BM_BulletDbvtFrustum(benchmark::State& state) {
    City& c = city();
    const BulletCity& b = bulletCity();
    long seen = 0;
    for (auto _ : state) {
        seen = b.seen();
        benchmark::DoNotOptimize(seen);
    }
    state.counters["seen"] = double(seen);
    state.counters["instances/ms"] =
        benchmark::Counter(double(c.centres.size()) * double(state.iterations()) / 1000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BulletDbvtFrustum)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
