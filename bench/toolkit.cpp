// A toolkit panel frame: one editor panel window of 24 elements (check boxes, sliders, integer
// entries, combo boxes, text fields, a radio row, a list and buttons) laid out, drawn and flushed
// through the sprite list and the renderer's 2-D pass, beside Dear ImGui 1.86 building a window
// of the same widgets (Checkbox, SliderFloat, SliderInt with InputInt, Combo, InputText,
// RadioButton, Selectable rows, Button) and drawing it with its OpenGL 2 back end. Both use the
// same face (DejaVu Sans) and draw on the same Mesa context in a virtual display (run under
// xvfb-run). Reported per frame, the GL work finished; allocations per frame as a counter.
#include "allocount.h"
#include "glbench.h"
#include "imguibench.h"
#include "imguigl.h"

#include "app/window.h"
#include "devtools/tklist.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "platform/media/glapi.h"
#include "renderer/rdrsprite.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rtqueue.h"
#include "renderthread/wcw.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"

#include <benchmark/benchmark.h>
#include <imgui/backends/imgui_impl_opengl2.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

void uiInstallSpriteFlush();

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kGroups = 3;  // each: 2 check boxes, a slider, an integer entry, a combo, a text field
const char* const kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kItems[] = {"Brick", "Bridge", "Stone", "Tile", "Wood"};

struct Values {
    int checks[kGroups * 2] = {1, 0, 1, 0, 1, 0};
    float sliders[kGroups] = {0.2f, 0.5f, 0.8f};
    float ints[kGroups] = {3, 40, 77};
    int combos[kGroups] = {0, 2, 4};
    char texts[kGroups][32] = {"Veraviri", "Quillo", "Ember"};
    int radio = 1;
    int list = 2;
} g_v;

void BM_OursToolkitPanel(benchmark::State& state) {
    WCW_ReadState();
    uiInstallSpriteFlush();
    widgetsInstallToolkit();
    windowInitAll(true);
    const int h = editorUIWindowCreate("Veraviri panel");
    for (int g = 0; g < kGroups; ++g) {
        editorUIAddCheckbox(h, &g_v.checks[g * 2], nullptr, "Visible");
        editorUIAddCheckbox(h, &g_v.checks[g * 2 + 1], nullptr, "Locked");
        editorUIAddSlider(h, &g_v.sliders[g], 0, 1, false, nullptr, "Scale");
        editorUIAddIntSliderEntry(h, &g_v.ints[g], 0, 100, 1000, nullptr, "Count");
        editorUIAddCombo(h, &g_v.combos[g], "Material", nullptr, {kItems, kItems + 5});
        editorUIAddTextField(h, g_v.texts[g], 31, nullptr, "Name");
    }
    editorUIAddRadioButtons(h, true, &g_v.radio, nullptr, {"Low", "High"});
    editorUIAddList(h, &g_v.list, "Pieces", [](int) {}, {"Brick", "Bridge", "Stone"});
    editorUIAddButtons(h, nullptr, {{"Apply", nullptr}, {"Revert", nullptr}, {"Close", nullptr}});
    editorUIWindowSetPos(h, 40, 40);
    const PlatGlApi& gl = platGl();
    mouseSetFrameForTests(nullptr, 0, 1000, 760);
    auto frame = [&] {
        spriteListReset();
        windowSetCurrent(editorUIWindowId(h - 1));
        editorPanelWindow();
        rdrQueueCmd(RDRCMD_SET_DEFAULT_STATE);
        RtViewportCmd whole{0, 0, kWidth, kHeight, 0};
        rdrQueue(RDRCMD_SET_VIEWPORT, &whole, sizeof whole);
        RtClearColorCmd clear{0.1f, 0.1f, 0.15f};
        rdrQueue(RDRCMD_SET_CLEAR_COLOR, &clear, sizeof clear);
        rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        rdrFlushSprites();
        rdrQueueCmd(RDRCMD_END_2D);
        rdrQueueFlush();
        gl.Finish();
    };
    glbench::measureFrames(state, frame, 2);  // the first frame measures, the second lays out
    editorUIWindowDestroy(h);
}

void BM_ImGuiPanel(benchmark::State& state) {
    ImGuiIO& io = imguibench::start(float(kWidth), float(kHeight));
    io.Fonts->Clear();
    io.Fonts->AddFontFromFileTTF(kFace, 13.0f);
    io.Fonts->Build();
    ImGui_ImplOpenGL2_Init();
    int ints[kGroups] = {3, 40, 77};
    auto frame = [&] {
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(40, 40));
        ImGui::Begin("Veraviri panel", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        for (int g = 0; g < kGroups; ++g) {
            ImGui::PushID(g);
            bool a = g_v.checks[g * 2] != 0, b = g_v.checks[g * 2 + 1] != 0;
            ImGui::Checkbox("Visible", &a);
            ImGui::Checkbox("Locked", &b);
            ImGui::SliderFloat("Scale", &g_v.sliders[g], 0, 1, "%.3f");
            ImGui::SliderInt("##count", &ints[g], 0, 100);
            ImGui::SameLine();
            ImGui::InputInt("Count", &ints[g]);
            ImGui::Combo("Material", &g_v.combos[g], kItems, 5);
            ImGui::InputText("Name", g_v.texts[g], 32);
            ImGui::PopID();
        }
        ImGui::RadioButton("Low", &g_v.radio, 0);
        ImGui::SameLine();
        ImGui::RadioButton("High", &g_v.radio, 1);
        ImGui::TextUnformatted("Pieces");
        for (int i = 0; i < 3; ++i)
            if (ImGui::Selectable(kItems[i], g_v.list == i)) g_v.list = i;
        ImGui::Button("Apply");
        ImGui::SameLine();
        ImGui::Button("Revert");
        ImGui::SameLine();
        ImGui::Button("Close");
        ImGui::End();
        imguibench::drawFrame(kWidth, kHeight);
    };
    glbench::measureFrames(state, frame, 2);  // the first frame measures, the second lays out
    imguibench::stop();
}

BENCHMARK(BM_OursToolkitPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImGuiPanel)->Unit(benchmark::kMicrosecond);

}  // namespace

// The panels' narrow face and the title face: the same free face stands in.
int main(int argc, char** argv) {
    return glbench::runInWindow(argc, argv, "bench_toolkit", kWidth, kHeight, kFace,
                                {"tahoma.ttf", "mont_demibold.ttf", "tahomabd.ttf"}, &fontsLoad);
}
