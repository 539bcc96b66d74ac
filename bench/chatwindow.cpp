// Chat window frames: 20 tabs of 1000 lines each, every tab getting one new line per frame while
// its pane follows the end; the lazy layout measures only lines near a 400-pixel view, and only
// the lines in view are drawn. Beside it the same panes laid out in full every frame, and Dear
// ImGui's scrolling log of the same 20 x 1000 lines drawn through its list clipper.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "font/smf.h"
#include "social/chatmodel.h"
#include "social/chattypes.h"
#include "social/chatwindow.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "chatbench.h"
#include "imguibench.h"
#include "uibench.h"

namespace {

using chatbench::kTabs;
constexpr int kLines = 1000;
constexpr float kView = 400;
constexpr float kWidth = 500;

std::string lineText(int n) {
    return "<color #ffffff><a href='cmd:link_interact Veraviri'>Veraviri</a>: line " + std::to_string(n) +
           " by the plaza fountain, where the long road turns toward the tower";
}

struct Panes {
    SmfTextDefaults defaults = smfDefaultAttribs;
    std::vector<ChatFilter*> tabs;
    int next = 0;
    Panes() {
        uiArtSetLookup(&uibench::flatArt);
        defaults.value[kSmfStackFace] = intptr_t(uibench::monoFont());
        defaults.value[kSmfStackOutline] = 0;
        tabs = chatbench::twentyTabs({kChatLocal});
        for (ChatFilter* t : tabs)
            for (int n = 0; n < kLines; ++n) chatFilterAddLine(t, ChatLine{kChatLocal, lineText(next++)});
    }
    static float measure(ChatLine* line, void* context) {
        if (!line->layout.block) line->layout.block = smfblock_Create();
        return float(smf_ParseAndFormat(line->text.c_str(), line->layout.block, 0, 0, 0, kWidth, 10000, false, false,
                                        true, static_cast<SmfTextDefaults*>(context), nullptr));
    }
    // One frame: a new line in every tab, each pane laid out and its visible lines drawn.
    void frame(bool full) {
        for (ChatFilter* t : tabs) {
            chatFilterAddLine(t, ChatLine{kChatLocal, lineText(next++)});
            t->layoutAgain = full;
            chatPaneLayout(t, kView, 1, false, &measure, &defaults);
            float y = 0;
            for (ChatLine& line : t->lines) {
                const float top = y - t->scrollOffset;
                y += line.height;
                if (!line.layout.block || top + line.height < 0 || top > kView) continue;
                smf_Display(line.layout.block, 10, top, 1, kWidth, line.height, false, false, &defaults, nullptr);
            }
        }
        benchmark::DoNotOptimize(spriteListCount());
        spriteListReset();
    }
};

Panes& panes() {
    static Panes p;
    return p;
}

void BM_ChatPanesLazyFrame(benchmark::State& state) {
    Panes& p = panes();
    for (int i = 0; i < 3; ++i) p.frame(false);
    for (auto _ : state) p.frame(false);
    state.SetItemsProcessed(int64_t(state.iterations()) * kTabs);
}
BENCHMARK(BM_ChatPanesLazyFrame)->Unit(benchmark::kMicrosecond);

void BM_ChatPanesFullLayoutFrame(benchmark::State& state) {
    Panes& p = panes();
    for (auto _ : state) p.frame(true);
    state.SetItemsProcessed(int64_t(state.iterations()) * kTabs);
}
BENCHMARK(BM_ChatPanesFullLayoutFrame)->Unit(benchmark::kMillisecond);

void BM_ImGuiClippedLogFrame(benchmark::State& state) {
    imguibench::start(2600, 2000);
    int next = 0;
    std::vector<std::vector<std::string>> logs(kTabs);
    for (auto& log : logs)
        for (int n = 0; n < kLines; ++n) log.push_back("Veraviri: line " + std::to_string(next++) +
                                                       " by the plaza fountain, where the long road turns toward the tower");
    auto frame = [&] {
        ImGui::NewFrame();
        for (int i = 0; i < kTabs; ++i) {
            std::vector<std::string>& log = logs[size_t(i)];
            log.erase(log.begin());
            log.push_back("Veraviri: line " + std::to_string(next++) +
                          " by the plaza fountain, where the long road turns toward the tower");
            ImGui::SetNextWindowPos(ImVec2(float(i % 5) * 520, float(i / 5) * 440));
            ImGui::SetNextWindowSize(ImVec2(kWidth + 20, kView + 40));
            ImGui::Begin(("Tab" + std::to_string(i)).c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::BeginChild("log", ImVec2(kWidth, kView));
            ImGuiListClipper clipper;
            clipper.Begin(int(log.size()));
            while (clipper.Step())
                for (int n = clipper.DisplayStart; n < clipper.DisplayEnd; ++n) {
                    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
                    ImGui::TextUnformatted(log[size_t(n)].c_str());
                    ImGui::PopStyleColor();
                }
            if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
            ImGui::End();
        }
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) frame();
    state.SetItemsProcessed(int64_t(state.iterations()) * kTabs);
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiClippedLogFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
