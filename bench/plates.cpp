// A headless frame of the overlays over the 3-D view: 300 players in view, each with its name
// plate (name and three bars), the target's brackets and two chat bubbles over it; beside Dear
// ImGui's foreground draw list taking the same texts and rectangles.
#include "app/mainloop.h"
#include "app/window.h"
#include "character/character.h"
#include "character/targetrel.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "frontend/useroptions.h"
#include "hud/plates.h"
#include "hud/targeting.h"
#include "movement/floaters.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "imguibench.h"
#include "uibench.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kPlayers = 300;

// The interface's text layer over the benchmark's face, as the interface installs it.
void installText() {
    UiTextSeam seam;
    seam.width = [](int, float scale, const char* text) {
        return float(textWidthNoTranslate(text, &defaultFont, scale, scale));
    };
    seam.height = [](int, float scale) { return textHeight(&defaultFont, scale, scale, "%s", "Ag"); };
    seam.print = [](int, float x, float y, float z, float xScale, float yScale, int flags, uint32_t top,
                    uint32_t bottom, const char* text) {
        fontSet(&defaultFont);
        fontColor(top, bottom);
        printTextRaw(x, y, z, xScale, yScale, flags & 3, text);
    };
    uiTextSetSeam(seam);
}

Entity* player(int serverId, float x, float z) {
    Entity* e = entCreate();
    entTypes[e->slot].kind = kEntKindPlayer;
    e->serverId = serverId;
    entFromServerId[serverId] = e;
    entInitPlayerVars(kEntKindPlayer, e);
    std::snprintf(e->name, sizeof e->name, "Veraviri %d", serverId);
    const Vec3 pos = {x, 0, z};
    entSetPos(e, pos);
    e->pchar = character_Alloc();
    e->pchar->entity = e;
    e->pchar->allegiance = kAllegianceHero;
    e->pchar->attrMax.fHitPoints = e->pchar->attrMax.fEndurance = 100;
    e->pchar->attrCur.fHitPoints = e->pchar->attrCur.fEndurance = 70;
    return e;
}

void BM_OverlaysFrame(benchmark::State& state) {
    windowSetForcedSize(1024, 768);
    menuSetGame();
    defaultFont = *uibench::monoFont();
    uiArtSetLookup(&uibench::flatArt);
    installText();
    entInstall();
    optionsInit();
    EntTargetServices t;
    t.cameraMat = [](Mat4 m) { identityMat4(m); };
    t.screenBounds = [](Entity* e, float out[4]) {
        const float x = float((e->serverId * 37) % 960), y = float(100 + (e->serverId * 53) % 560);
        out[0] = x, out[1] = y, out[2] = x + 40, out[3] = y + 90;
        return true;
    };
    entSvcSetTarget(t);
    Entity* me = player(1, 0, 0);
    entSetOwnPlayer(me);
    for (int i = 0; i < kPlayers; ++i) player(2 + i, float(i % 20), float(10 + i / 20));
    Entity* target = entFromServerId[2];
    targetSetEntity(target);
    const uint32_t colours[3] = {0x000000FFu, 0xFFFFFFFFu, 0x000000FFu};
    entAddFloater(2, "Over here", colours, 1, 1e9f, 0, 1, nullptr);
    entAddFloater(2, "Veraviri waits by the tower", colours, 1, 1e9f, 0, 1, nullptr);
    TIMESTEP = 1;
    auto frame = [] {
        entOverlaysDraw();
        benchmark::DoNotOptimize(spriteListCount());
        spriteListReset();
    };
    for (int i = 0; i < 20; ++i) frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kPlayers);
    floatersResetForTests();
    entResetForTests();
}
BENCHMARK(BM_OverlaysFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiOverlaysFrame(benchmark::State& state) {
    imguibench::start(1024, 768);
    std::vector<std::string> names;
    for (int i = 0; i < kPlayers; ++i) names.push_back("Veraviri " + std::to_string(2 + i));
    auto frame = [&] {
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        for (int i = 0; i < kPlayers; ++i) {
            const int id = 2 + i;
            const float x = float((id * 37) % 960), y = float(100 + (id * 53) % 560);
            const ImVec2 size = ImGui::CalcTextSize(names[size_t(i)].c_str());
            list->AddText(ImVec2(x + 20 - size.x / 2, y - 36), 0xFFFFEB00u, names[size_t(i)].c_str());
            for (int bar = 0; bar < 3; ++bar) {
                const float by = y - 16 + float(bar) * 4;
                list->AddRectFilled(ImVec2(x - 12, by), ImVec2(x + 52, by + 6), 0xFF202020u);
                list->AddRectFilled(ImVec2(x - 12, by), ImVec2(x + 33, by + 6), 0xFF2020E0u);
            }
        }
        for (int c = 0; c < 4; ++c)
            list->AddRectFilled(ImVec2(float(60 + (c & 1) * 60), float(200 + (c >> 1) * 90)),
                                ImVec2(float(76 + (c & 1) * 60), float(216 + (c >> 1) * 90)), 0xFFFFEB00u);
        for (const char* bubble : {"Over here", "Veraviri waits by the tower"}) {
            list->AddRect(ImVec2(40, 150), ImVec2(200, 180), 0xFF000000u, 8);
            list->AddRectFilled(ImVec2(40, 150), ImVec2(200, 180), 0xFFFFFFFFu, 8);
            list->AddText(ImVec2(46, 160), 0xFF000000u, bubble);
        }
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    };
    for (int i = 0; i < 20; ++i) frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(state.iterations() * kPlayers);
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiOverlaysFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
