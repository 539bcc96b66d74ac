// The effect engine's frame at 2,000 live effects (a budget, no peer library does this job):
// each effect has a root node, a node made at creation and a cycle condition that makes and
// ages out short-lived nodes, so a frame runs the condition cascade, the node pass and the
// creation and destruction of nodes. Counters: live effects and nodes after the timed frames.
#include "fx/fxengine.h"
#include "fx/fxgeo.h"
#include "fx/fxhandle.h"
#include "fx/fxinfo.h"

#include "file/file.h"
#include "graphics/gfxframe.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int kEffects = 2000;
constexpr double kBudgetMs = 2.0;  // per frame for the whole engine pass

struct Scratch {
    Scratch() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vtr-bench-fx-XXXXXX").string();
        folder = mkdtemp(tmpl.data());
        std::filesystem::create_directories(folder + "/data/fx/bench");
        std::ofstream(folder + "/data/fx/bench/pulse.fx") << "FxInfo\n"
                                                             "Condition\nOn Time\nEvent\nEName Body\nGeom Parent\nEnd\nEnd\n"
                                                             "Condition\nOn Cycle\nTime 5\nEvent\nEName Pulse\nGeom Parent\n"
                                                             "LifeSpan 12\nEnd\nEnd\n"
                                                             "Condition\nTriggerBits JUMP\nEvent\nEName Hop\nGeom Parent\nEnd\nEnd\n"
                                                             "End\n";
        saved = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        fileResetForTests();
        fileDataDirInit();
        fxInitHandles();
        fxLoadFxInfos();
    }
    ~Scratch() {
        fxEngineResetForTests();
        fxInfoFreeAll();
        fileResetForTests();
        std::filesystem::current_path(saved);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::filesystem::path saved;
};

void BM_FxRunEngine2000(benchmark::State& state) {
    static Scratch scratch;
    fxEngineResetForTests();
    frameTimeStep = 1;
    for (int i = 0; i < kEffects; ++i) {
        FxParams p;
        fxInitFxParams(&p);
        p.keyCount = 1;
        p.keys[0].matrix[3][0] = float(i);
        if (!fxCreate(&p, "bench/pulse.fx")) state.SkipWithError("an effect was not made");
    }
    for (int i = 0; i < 30; ++i) fxRunEngine();  // steady state: pulses come and go
    for (auto _ : state) fxRunEngine();
    state.counters["effects"] = fxLiveCount();
    state.counters["nodes"] = fxGeoLiveCount();
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_FxRunEngine2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
