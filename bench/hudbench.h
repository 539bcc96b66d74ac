// What the HUD frame benchmarks share: the overlays' scene (the player, 300 players in view
// each with a name plate, one targeted with two chat bubbles over it) on the benchmark's face
// and flat art, Dear ImGui's foreground list taking the same texts and rectangles, and the
// allocation count of the timed frames.
#pragma once

#include "allocount.h"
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
#include "uibench.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace hudbench {

constexpr int kPlayers = 300;
constexpr int kFirstPlayer = 2;  // server id of the first player in view; 1 is the player himself

// The interface's text layer over the benchmark's face, as the interface installs it.
inline void installText() {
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

inline Entity* player(int serverId, float x, float z) {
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

// Where an entity stands on screen; those of server id `offScreenFrom` and up are out of view.
inline int offScreenFrom = 1 << 30;
inline void screenSpot(int serverId, float* x, float* y) {
    *x = float((serverId * 37) % 960), *y = float(100 + (serverId * 53) % 560);
}

// The overlays' scene; answers the player.
inline Entity* overlaysScene() {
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
        if (e->serverId >= offScreenFrom) return false;
        float x = 0, y = 0;
        screenSpot(e->serverId, &x, &y);
        out[0] = x, out[1] = y, out[2] = x + 40, out[3] = y + 90;
        return true;
    };
    entSvcSetTarget(t);
    Entity* me = player(1, 0, 0);
    entSetOwnPlayer(me);
    for (int i = 0; i < kPlayers; ++i) player(kFirstPlayer + i, float(i % 20), float(10 + i / 20));
    targetSetEntity(entFromServerId[kFirstPlayer]);
    const uint32_t colours[3] = {0x000000FFu, 0xFFFFFFFFu, 0x000000FFu};
    entAddFloater(kFirstPlayer, "Over here", colours, 1, 1e9f, 0, 1, nullptr);
    entAddFloater(kFirstPlayer, "Veraviri waits by the tower", colours, 1, 1e9f, 0, 1, nullptr);
    TIMESTEP = 1;
    return me;
}

inline void overlaysSceneReset() {
    floatersResetForTests();
    entResetForTests();
    offScreenFrom = 1 << 30;
}

inline std::vector<std::string> plateNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kPlayers; ++i) names.push_back("Veraviri " + std::to_string(kFirstPlayer + i));
    return names;
}

// The overlays on ImGui's foreground list: name and three bars a plate, the target's four
// brackets and the two bubbles.
inline void imguiOverlays(const std::vector<std::string>& names) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    for (int i = 0; i < kPlayers; ++i) {
        float x = 0, y = 0;
        screenSpot(kFirstPlayer + i, &x, &y);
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
}

// Runs the frame 20 times to settle, then the timed loop, reporting the heap allocations a timed
// frame makes on average.
template <typename Frame>
void run(benchmark::State& state, Frame frame, int items) {
    for (int i = 0; i < 20; ++i) frame();
    const uint64_t before = allocount::now();
    for (auto _ : state) frame();
    const uint64_t made = allocount::now() - before;
    state.counters["allocs/frame"] = double(made) / double(state.iterations() ? state.iterations() : 1);
    state.SetItemsProcessed(state.iterations() * items);
}

}  // namespace hudbench
