// A debug-text frame: 200 caret-coded lines (palette and ^# colours, tab stops, a gauge on each
// line) in four columns, printed by the overlay's printer and drawn through the frame's screen
// text and box steps, beside Dear ImGui 1.86 drawing the same runs (measured for their tab
// stops) and gauge rectangles on its foreground list with its OpenGL 2 back end. Both use the
// same face (DejaVu Sans Bold) and draw on the same Mesa context in a virtual display (run
// under xvfb-run). ImGui is handed the runs already split: the caret parsing is ours alone.
// Reported per frame, the GL work finished; allocations per frame as a counter.
#include "allocount.h"
#include "glbench.h"
#include "imguibench.h"
#include "imguigl.h"

#include "app/window.h"
#include "devtools/entdebugtext.h"
#include "file/file.h"
#include "graphics/colorbox.h"
#include "platform/media/glapi.h"
#include "renderer/rdroverlay.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/wcw.h"
#include "ui/sprite.h"

#include <benchmark/benchmark.h>
#include <imgui/backends/imgui_impl_opengl2.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

void uiInstallSpriteFlush();

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLines = 200, kColumns = 4, kLinesPerColumn = kLines / kColumns;
constexpr int kLineHeight = 14, kColumnWidth = 250, kTab = 70, kGaugeMax = 25;
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const kNames[] = {"Veraviri", "Quillo", "Ember", "Tessaly"};

int gaugeOf(int line) { return line % (kGaugeMax + 1); }

// One column's text for our printer.
std::string columnText(int column) {
    std::string out;
    char line[160];
    for (int i = 0; i < kLinesPerColumn; ++i) {
        const int n = column * kLinesPerColumn + i;
        if (n % 5 == 4)
            std::snprintf(line, sizeof line, "^t%dt^#(255,%d,64)%s^d\t^4%d^d/%d\t^b%d/%db\n", kTab, n % 256,
                          kNames[n % 4], n, kLines, gaugeOf(n), kGaugeMax);
        else
            std::snprintf(line, sizeof line, "^t%dt^%d%s\t^4%d^d/%d\t^b%d/%db\n", kTab, n % 10, kNames[n % 4], n,
                          kLines, gaugeOf(n), kGaugeMax);
        out += line;
    }
    return out;
}

// The same lines as ImGui gets them: coloured runs, some ending at a tab stop, then the gauge.
struct Run {
    ImU32 colour;
    std::string text;
    bool tabAfter;
};
struct Line {
    std::vector<Run> runs;
    int gauge;
};

ImU32 imColour(uint32_t rgb) { return IM_COL32(rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff, 255); }

std::vector<Line> imguiLines() {
    std::vector<Line> lines;
    for (int n = 0; n < kLines; ++n) {
        Line l;
        const ImU32 first = n % 5 == 4 ? IM_COL32(255, n % 256, 64, 255) : imColour(kEntDebugPalette[n % 10]);
        l.runs.push_back({first, kNames[n % 4], true});
        l.runs.push_back({imColour(kEntDebugPalette[4]), std::to_string(n), false});
        l.runs.push_back({imColour(kEntDebugPalette[0]), "/" + std::to_string(kLines), true});
        l.gauge = gaugeOf(n);
        lines.push_back(std::move(l));
    }
    return lines;
}

// One warm-up frame (glyph textures, font atlas), then the timed frames and their allocations.
template <class Frame>
void measureFrames(benchmark::State& state, Frame& frame) {
    glbench::measureFrames(state, frame, 1);
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_OursDebugTextFrame(benchmark::State& state) {
    std::vector<std::string> columns;
    for (int c = 0; c < kColumns; ++c) columns.push_back(columnText(c));
    WCW_ReadState();
    uiInstallSpriteFlush();
    const PlatGlApi& gl = platGl();
    auto frame = [&] {
        spriteListReset();
        frameBoxesReset();
        for (int c = 0; c < kColumns; ++c)
            entDebugPrintColoredText(columns[size_t(c)].c_str(), 10 + c * kColumnWidth, kHeight - 20, 1, kLineHeight,
                                     -1, 0, 255, nullptr);
        rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
        RtViewportCmd whole{0, 0, kWidth, kHeight, 0};
        rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
        RtClearColorCmd clear{0.1f, 0.1f, 0.15f};
        rdrQueue(RDRCMD_SET_CLEAR_COLOR, &clear, sizeof clear);
        rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
        rdrDrawScreenText(0, 0);
        frameBoxesFlush();
        spriteListReset();
        rdrQueueFlush();
        gl.Finish();
    };
    measureFrames(state, frame);
}

void BM_ImGuiDebugTextFrame(benchmark::State& state) {
    ImGuiIO& io = imguibench::start(float(kWidth), float(kHeight));
    io.Fonts->Clear();
    ImFont* font = io.Fonts->AddFontFromFileTTF(kFace, 15.0f);
    io.Fonts->Build();
    ImGui_ImplOpenGL2_Init();
    const std::vector<Line> lines = imguiLines();
    auto frame = [&] {
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        ImDrawList* list = ImGui::GetForegroundDrawList();
        for (int n = 0; n < kLines; ++n) {
            const Line& l = lines[size_t(n)];
            const float x = float(10 + n / kLinesPerColumn * kColumnWidth);
            const float y = float(20 + n % kLinesPerColumn * kLineHeight);
            float pen = 0;
            for (const Run& run : l.runs) {
                list->AddText(font, font->FontSize, ImVec2(x + pen, y), run.colour, run.text.c_str());
                pen += font->CalcTextSizeA(font->FontSize, FLT_MAX, 0, run.text.c_str()).x;
                if (run.tabAfter) pen = float((int(pen) + kTab) / kTab * kTab);
            }
            const ImVec2 a(x + pen, y + 2), b(x + pen + kGaugeMax + 4, y + 12);
            list->AddRectFilled(a, b, IM_COL32(0xcc, 0xcc, 0xcc, 255));
            list->AddRectFilled(ImVec2(a.x + 1, a.y + 1), ImVec2(b.x - 1, b.y - 1), IM_COL32(0, 0, 0, 255));
            list->AddRectFilled(ImVec2(a.x + 2, a.y + 2), ImVec2(a.x + 2 + float(l.gauge), b.y - 2),
                                IM_COL32(0x88, 0xff, 0x99, 255));
            list->AddRectFilled(ImVec2(a.x + 2 + float(l.gauge), a.y + 2), ImVec2(b.x - 2, b.y - 2),
                                IM_COL32(0x33, 0x44, 0x33, 255));
        }
        imguibench::drawFrame(kWidth, kHeight);
    };
    measureFrames(state, frame);
    imguibench::stop();
}

BENCHMARK(BM_OursDebugTextFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImGuiDebugTextFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

// Our debug font takes the bold interface face: the same free face stands in.
int main(int argc, char** argv) {
    return glbench::runInWindow(argc, argv, "bench_debugtext", kWidth, kHeight, kFace, {"tahomabd.ttf"}, nullptr);
}
