// A headless frame of the costume screen over the editor's invented menu (the upper body open,
// its first geo set showing its choosers, the scale panel open with its face and body sliders,
// the round buttons, the step tabs, Back and Next): CPU time per frame as the median and the
// 99th percentile of 1000 frames, and heap allocations per frame. Beside Dear ImGui drawing a
// frame of as many widgets (tabs as selectables, choosers as arrow pairs, sliders, buttons).
#include "allocount.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/costumescreen.h"
#include "charcreate/creation.h"
#include "core/earray.h"
#include "costume/costumemenu.h"
#include "entity/entplayer.h"
#include "imguibench.h"
#include "support/charcreate/editorkit.h"
#include "system/error.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "uibench.h"
#include "widgets/uimouse.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 1000;

// Runs the frame 1000 times after 20 to settle: the median and 99th percentile in microseconds
// and the allocations a frame makes.
template <typename Frame>
void timeFrames(benchmark::State& state, Frame frame) {
    for (int i = 0; i < 20; ++i) frame();
    std::vector<double> micros;
    uint64_t made = 0;
    for (auto _ : state) {
        micros.clear();
        const uint64_t before = allocount::now();
        for (int i = 0; i < kFrames; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            frame();
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        made += allocount::now() - before;
    }
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["allocs/frame"] = double(made) / double(kFrames * std::max<int64_t>(1, state.iterations()));
}

void BM_CostumeScreenFrame(benchmark::State& state) {
    errorSetCallback([](const char*) {});
    windowSetForcedSize(1024, 768);
    defaultFont = *uibench::monoFont();
    uiArtSetLookup(&uibench::flatArt);
    TIMESTEP = 1;
    if (!editorkit::loadEditorMenus()) {
        state.SkipWithError("the editor's menu did not load");
        return;
    }
    editorkit::EditedPlayer player = editorkit::newEditedPlayer();
    player.me->pl->costumes[0] = player.costume;
    player.me->pl->curCostume = 0;
    menuSetLogin();
    start_menu(MENU_COSTUME);
    serve_menus();
    costumeScreenEnter();
    costumeEditor().openRegion = 1;
    CostumeBoneSet* bone = costumeCurrentBoneSet(g_CostumeMenu.bodySets[0]->origins[0]->regions[1]);
    if (bone && eaSize(&bone->geo) > 0) costumeToggleGeoSet(bone->geo[0]);
    mouseSetFrameForTests(nullptr, 0, 600, 400);
    int sprites = 0;
    timeFrames(state, [&] {
        costumeMenu();
        creationFrameTidy();
        sprites = spriteListCount();
        spriteListReset();
    });
    state.counters["sprites"] = sprites;
    costumeScreenLeave();
    editorkit::clearEditedPlayer(player);
    windowClearForcedSize();
}
BENCHMARK(BM_CostumeScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same widgets: 8 step tabs, 8 region headers and 5 geo set rows, 2 choosers (arrows and a
// text), 2 panel headers, 7 face slider triples and 6 body sliders, 5 round buttons, Back and Next.
void BM_ImGuiCostumeFrame(benchmark::State& state) {
    imguibench::start(1024, 768);
    float values[27] = {};
    auto window = [](const char* title, float x, float y, float w, float h) {
        ImGui::SetNextWindowPos(ImVec2(x, y));
        ImGui::SetNextWindowSize(ImVec2(w, h));
        ImGui::Begin(title, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    };
    timeFrames(state, [&] {
        ImGui::NewFrame();
        window("Steps", 0, 0, 1024, 60);
        for (int i = 0; i < 8; ++i) {
            if (i) ImGui::SameLine();
            ImGui::Button(("Step " + std::to_string(i)).c_str());
        }
        ImGui::End();
        window("Regions", 40, 90, 460, 520);
        for (int r = 0; r < 8; ++r) {
            ImGui::Selectable(("Region " + std::to_string(r)).c_str(), r == 1);
            if (r != 1) continue;
            for (int g = 0; g < 5; ++g) {
                ImGui::Selectable(("  Geo set " + std::to_string(g)).c_str(), g == 0);
                if (g != 0) continue;
                for (int c = 0; c < 2; ++c) {
                    ImGui::PushID(c);
                    ImGui::ArrowButton("##prev", ImGuiDir_Left);
                    ImGui::SameLine();
                    ImGui::TextUnformatted("Choice");
                    ImGui::SameLine();
                    ImGui::ArrowButton("##next", ImGuiDir_Right);
                    ImGui::PopID();
                }
            }
        }
        ImGui::End();
        window("Panels", 680, 110, 340, 500);
        ImGui::Selectable("Colors", false);
        ImGui::Selectable("Scales", true);
        for (int f = 0; f < 7; ++f) ImGui::SliderFloat3(("Face " + std::to_string(f)).c_str(), values + 3 * f, -1, 1);
        for (int b = 0; b < 6; ++b) ImGui::SliderFloat(("Body " + std::to_string(b)).c_str(), values + 21 + b, -1, 1);
        ImGui::End();
        window("Buttons", 100, 660, 900, 100);
        for (int i = 0; i < 7; ++i) {
            if (i) ImGui::SameLine();
            ImGui::Button(("Button " + std::to_string(i)).c_str());
        }
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    });
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiCostumeFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
