// A frame's 20,000 interface sprites in the runs windows draw them (30 windows, each at its own
// z, some pieces a step above), filed and walked in drawing order, beside Dear ImGui's draw list
// taking the same quads into one channel per layer and merging them.
#include "app/window.h"
#include "graphics/atlas.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uimenu.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kSprites = 20000;
constexpr int kWindows = 30;
constexpr int kLayersPerWindow = 3;

struct Quad {
    float x, y, z;
    int layer;
};

const std::vector<Quad>& frameQuads() {
    static const std::vector<Quad> quads = [] {
        std::vector<Quad> out;
        out.reserve(kSprites);
        for (int i = 0; i < kSprites; ++i) {
            const int window = (i / 64) % kWindows;  // runs of 64 pieces per window
            const int step = i % 7 == 0 ? 2 : i % 5 == 0 ? 1 : 0;
            out.push_back({float((i * 13) % 1800), float((i * 7) % 1000), float(window * 100 + 10 + step),
                           window * kLayersPerWindow + step});
        }
        return out;
    }();
    return quads;
}

// The quads in drawing order: by layer (z), each layer in filing order. Both sides must walk
// their frame in this order.
const std::vector<Quad>& drawingOrder() {
    static const std::vector<Quad> order = [] {
        std::vector<Quad> q = frameQuads();
        std::stable_sort(q.begin(), q.end(), [](const Quad& a, const Quad& b) { return a.layer < b.layer; });
        return q;
    }();
    return order;
}

void BM_SpriteListFrame(benchmark::State& state) {
    windowSetForcedSize(1920, 1080);
    menuSetGame();
    AtlasTex tex{};
    tex.width = 16;
    tex.height = 16;
    const std::vector<Quad>& quads = frameQuads();
    for (auto _ : state) {
        for (const Quad& q : quads)
            display_sprite_ex(&tex, nullptr, q.x, q.y, q.z, 1, 1, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0,
                              0, 1, 1, 0, 0, nullptr, kPosModeScaled, 0, 0);
        float sum = 0;
        const int count = spriteListCount();
        for (int i = 0; i < count; ++i) sum += spriteListGet(spriteListNext(i))->x0;
        benchmark::DoNotOptimize(sum);
        spriteListReset();
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    // One frame more, checked: every quad, in drawing order, at its place.
    for (const Quad& q : quads)
        display_sprite_ex(&tex, nullptr, q.x, q.y, q.z, 1, 1, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0, 0, 1,
                          1, 0, 0, nullptr, kPosModeScaled, 0, 0);
    const std::vector<Quad>& order = drawingOrder();
    bool same = spriteListCount() == kSprites;
    for (int i = 0; same && i < kSprites; ++i) {
        const SpriteRecord* r = spriteListGet(spriteListNext(i));
        same = r->x0 == order[size_t(i)].x && r->x1 == order[size_t(i)].x + 16 && r->y0 == 1080 - order[size_t(i)].y;
    }
    spriteListReset();
    if (!same) state.SkipWithError("the sprites are not the quads in drawing order");
}
BENCHMARK(BM_SpriteListFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiDrawListFrame(benchmark::State& state) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1920, 1080);
    io.IniFilename = nullptr;  // no settings file beside the run
    // 20,000 quads are 80,000 vertices: past 65,536 the 16-bit indices start new commands at a
    // vertex offset, as a renderer that can draw them must take them (else they wrap).
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    ImGui::NewFrame();
    ImDrawList list(ImGui::GetDrawListSharedData());
    const std::vector<Quad>& quads = frameQuads();
    const ImTextureID texture = reinterpret_cast<ImTextureID>(intptr_t(1));
    for (auto _ : state) {
        list._ResetForNewFrame();
        list.PushClipRectFullScreen();
        list.PushTextureID(texture);
        list.ChannelsSplit(kWindows * kLayersPerWindow);
        for (const Quad& q : quads) {
            list.ChannelsSetCurrent(q.layer);
            list.AddImage(texture, ImVec2(q.x, q.y), ImVec2(q.x + 16, q.y + 16), ImVec2(0, 0), ImVec2(1, 1),
                          IM_COL32_WHITE);
        }
        list.ChannelsMerge();
        float sum = 0;
        for (int i = 0; i < list.VtxBuffer.Size; i += 4) sum += list.VtxBuffer[i].pos.x;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
    // Channels order the indices, not the vertices, and 16-bit indices count from each
    // command's vertex offset: the quads are checked in the commands' index order.
    const std::vector<Quad>& order = drawingOrder();
    std::vector<const ImDrawVert*> corners;  // first and third corner of each quad drawn
    for (const ImDrawCmd& cmd : list.CmdBuffer)
        for (unsigned e = 0; e + 5 < cmd.ElemCount; e += 6) {
            corners.push_back(&list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + e)])]);
            corners.push_back(&list.VtxBuffer[int(cmd.VtxOffset + list.IdxBuffer[int(cmd.IdxOffset + e + 2)])]);
        }
    bool same = corners.size() == 2 * size_t(kSprites);
    for (int i = 0; same && i < kSprites; ++i) {
        const Quad& q = order[size_t(i)];
        same = corners[size_t(2 * i)]->pos.x == q.x && corners[size_t(2 * i)]->pos.y == q.y &&
               corners[size_t(2 * i + 1)]->pos.x == q.x + 16;
    }
    if (!same) state.SkipWithError("the quads are not drawn in the sprites' order");
    ImGui::EndFrame();
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiDrawListFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
