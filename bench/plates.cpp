// A headless frame of the overlays over the 3-D view: 300 players in view, each with its name
// plate (name and three bars), the target's brackets and two chat bubbles over it; beside Dear
// ImGui's foreground draw list taking the same texts and rectangles.
#include "hudbench.h"
#include "imguibench.h"

namespace {

using hudbench::kPlayers;

void BM_OverlaysFrame(benchmark::State& state) {
    hudbench::overlaysScene();
    int sprites = 0;
    hudbench::run(
        state,
        [&] {
            entOverlaysDraw();
            sprites = spriteListCount();
            spriteListReset();
        },
        kPlayers);
    state.counters["sprites"] = sprites;
    hudbench::overlaysSceneReset();
}
BENCHMARK(BM_OverlaysFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiOverlaysFrame(benchmark::State& state) {
    imguibench::start(1024, 768);
    const std::vector<std::string> names = hudbench::plateNames();
    hudbench::run(
        state,
        [&] {
            ImGui::NewFrame();
            hudbench::imguiOverlays(names);
            ImGui::Render();
            benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
        },
        kPlayers);
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiOverlaysFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
