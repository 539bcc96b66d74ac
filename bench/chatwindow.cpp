// Chat window frames: 20 tabs of 1000 lines each, every tab getting one new line per frame while
// its pane follows the end; the lazy layout measures only lines near a 400-pixel view, and only
// the lines in view are drawn. Beside it the same panes laid out in full every frame, and Dear
// ImGui's scrolling log of the same 20 x 1000 lines wrapped to the pane, lazily and in full.
#include <benchmark/benchmark.h>

#include <deque>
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

// ImGui's log with the lines wrapped to the pane as ours are: a line's wrapped height is measured
// when it arrives (or every frame, full), the heights walked to the view, and only the lines in
// view drawn, wrapped; a dummy item holds the whole height for the scrolling.
void imguiWrappedLogFrames(benchmark::State& state, bool full) {
    imguibench::start(2600, 2000);
    auto text = [](int n) {
        return "Veraviri: line " + std::to_string(n) + " by the plaza fountain, where the long road turns toward the tower";
    };
    struct Log {
        std::deque<std::string> lines;
        std::deque<float> heights;
    };
    int next = 0;
    std::vector<Log> logs(kTabs);
    for (Log& log : logs)
        for (int n = 0; n < kLines; ++n) log.lines.push_back(text(next++));
    int wrappedLines = 0;
    auto frame = [&] {
        ImGui::NewFrame();
        const float spacing = ImGui::GetStyle().ItemSpacing.y;
        wrappedLines = 0;
        for (int i = 0; i < kTabs; ++i) {
            Log& log = logs[size_t(i)];
            log.lines.pop_front();
            log.lines.push_back(text(next++));
            if (!log.heights.empty()) log.heights.pop_front();
            ImGui::SetNextWindowPos(ImVec2(float(i % 5) * 520, float(i / 5) * 440));
            ImGui::SetNextWindowSize(ImVec2(kWidth + 20, kView + 40));
            ImGui::Begin(("Tab" + std::to_string(i)).c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings);
            ImGui::BeginChild("log", ImVec2(kWidth, kView));
            const float wrap = ImGui::GetContentRegionAvail().x;
            auto measure = [&](const std::string& line) {
                return ImGui::CalcTextSize(line.c_str(), nullptr, false, wrap).y + spacing;
            };
            if (full) log.heights.clear();
            while (log.heights.size() < log.lines.size()) log.heights.push_back(measure(log.lines[log.heights.size()]));
            const float scroll = ImGui::GetScrollY();
            const float x = ImGui::GetCursorPosX(), top = ImGui::GetCursorPosY();
            float y = top;
            ImGui::PushTextWrapPos(x + wrap);
            for (size_t n = 0; n < log.lines.size(); ++n) {
                const float h = log.heights[n];
                if (y + h >= scroll && y <= scroll + kView) {
                    ImGui::SetCursorPos(ImVec2(x, y));
                    ImGui::TextUnformatted(log.lines[n].c_str());
                    wrappedLines += h > ImGui::GetTextLineHeightWithSpacing() + 0.5f;
                }
                y += h;
            }
            ImGui::PopTextWrapPos();
            ImGui::SetCursorPos(ImVec2(x, y));
            ImGui::Dummy(ImVec2(0, 0));
            if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY()) ImGui::SetScrollHereY(1.0f);
            ImGui::EndChild();
            ImGui::End();
        }
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    };
    for (int i = 0; i < 3; ++i) frame();
    if (wrappedLines == 0) state.SkipWithError("no line in view wraps");
    for (auto _ : state) frame();
    state.counters["wrapped_in_view"] = wrappedLines;
    state.SetItemsProcessed(int64_t(state.iterations()) * kTabs);
    ImGui::DestroyContext();
}

void BM_ImGuiWrappedLogFrame(benchmark::State& state) { imguiWrappedLogFrames(state, false); }
BENCHMARK(BM_ImGuiWrappedLogFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiWrappedLogFullLayoutFrame(benchmark::State& state) { imguiWrappedLogFrames(state, true); }
BENCHMARK(BM_ImGuiWrappedLogFullLayoutFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
