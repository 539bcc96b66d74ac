// Entity lighting per frame: 1,000 entities walking through a square of 256 point lights, each
// lit with lightEnt every frame (a new target whenever it has gone 2 units). No library does
// this job; the figure is a budget: entities lit per millisecond. A second run keeps the
// entities still, which leaves only the glide.
#include "graphics/lighting.h"

#include "graphics/gfxframe.h"
#include "world/grid.h"
#include "world/group.h"
#include "world/tracker.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Times run, which builds a Square, points the findGroup hook at its group and then calls lightEnt
// for all the entities in each timed iteration. The two benchmarks differ in the speed they pass
// to run. The Square is a local of run that the hook reaches through g_square, so the hooks are
// put back to their defaults before run returns.
constexpr int kLightsPerSide = 16;
constexpr float kSpacing = 25;
constexpr int kEntities = 1000;

struct Square {
    GroupDef groupDef{};
    DefTracker group{};
    std::vector<GroupDef> defs;
    std::vector<DefTracker> lights;
    Square() {
        groupDef.contentFlags = kGroupContentAmbient;
        group.def = &groupDef;
        group.lightGrid = gridCreate(64);
        // Both vectors get their full size before the loop: it takes pointers to their elements,
        // and later growth would move these.
        defs.resize(kLightsPerSide * kLightsPerSide);
        lights.resize(defs.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            defs[i].contentFlags = kGroupContentOmni;
            defs[i].lightRadius = 30;
            defs[i].color[0][0] = uint8_t(40 + i % 200);
            defs[i].color[0][1] = 120;
            defs[i].color[0][2] = uint8_t(200 - i % 150);
            lights[i].def = &defs[i];
            identityMat4(lights[i].mat);
            setVec3(lights[i].mat[3], float(i % kLightsPerSide) * kSpacing, 3, float(i / kLightsPerSide) * kSpacing);
            Vec3 lo, hi;
            // The box matches lightRadius: light 17 stands at (25, 3, 25) and spans -5 to 55 in x
            // and z.
            for (int k = 0; k < 3; ++k) lo[k] = lights[i].mat[3][k] - 30, hi[k] = lights[i].mat[3][k] + 30;
            gridAdd(hi, lo, group.lightGrid, &lights[i], kGridTypeObject, nullptr);
        }
    }
    // This body runs before the members are destroyed, so the grid goes while the trackers added
    // to it still exist.
    ~Square() {
        gridClear(group.lightGrid);
        gridFree(group.lightGrid);
    }
};

Square* g_square;

void run(benchmark::State& state, float speed) {
    Square square;
    g_square = &square;
    lightHooks().findGroup = [](const Vec3) { return &g_square->group; };
    frameTimeStep = 1;
    // Kept across iterations, so a frame goes on from the state the last one left.
    std::vector<SeqLight> lights(kEntities);
    std::vector<float> angle(kEntities);
    for (int i = 0; i < kEntities; ++i) angle[size_t(i)] = float(i) * 0.37f;
    float t = 0;
    for (auto _ : state) {
        t += speed;
        for (int i = 0; i < kEntities; ++i) {
            const float a = angle[size_t(i)];
            const Vec3 p = {187 + 150 * std::cos(a + t * 0.001f * float(i % 7 + 1)), 1,
                            187 + 150 * std::sin(a + t * 0.001f * float(i % 5 + 1))};
            lightEnt(&lights[size_t(i)], p, 0.05f, 0.2f);
        }
        benchmark::DoNotOptimize(lights.data());
    }
    // An iteration adds 1000 / 1000 = 1, so the rate per second reads as entities per millisecond.
    state.counters["entities_per_ms"] =
        benchmark::Counter(double(state.iterations()) * kEntities / 1000.0, benchmark::Counter::kIsRate);
    lightHooks() = LightHooks{};
}

void BM_LightEntWalking(benchmark::State& state) {
    run(state, 20);
}
void BM_LightEntStill(benchmark::State& state) {
    run(state, 0);
}

}  // namespace

BENCHMARK(BM_LightEntWalking);
BENCHMARK(BM_LightEntStill);
BENCHMARK_MAIN();
