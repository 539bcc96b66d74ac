// A headless interface frame of the dialog step with a yes/no question and two check rows open,
// and the tooltip step choosing among 30 registered areas with one shown under the mouse; beside
// Dear ImGui's frame with the same: a modal popup with its text, two check boxes and two
// buttons, and 30 items whose tooltips are tested for the hovered one and drawn.
#include "app/mainloop.h"
#include "app/window.h"
#include "font/smf.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"
#include "imguibench.h"
#include "uibench.h"

#include <benchmark/benchmark.h>
#include <imgui/imgui.h>

#include <string>

namespace {

// Two benchmarks time a frame holding a question dialog and a row of 30 tooltip areas, one through
// our widgets and one through Dear ImGui. Each does its setup once, then runs a frame lambda that
// places the mouse, submits the areas and the dialog, and reads a count of what was produced.
// Twenty untimed frames come first, so that the timed ones measure a settled interface.
constexpr int kToolTips = 30;
void BM_DialogAndToolTipsFrame(benchmark::State& state) {
    windowSetForcedSize(1024, 768);
    menuSetGame();
    bodyFont = defaultFont = fontDemi10 = fontDemi9 = *uibench::monoFont();
    uiArtSetLookup(&uibench::flatArt);
    windowInitAll(true);
    TIMESTEP = 1;
    // The check rows hold the addresses of these bytes; static storage keeps them valid for as
    // long as the queued dialog may use them.
    static uint8_t first = 1, second = 0;
    static DialogCheckBox rows[2] = {{"DeclineVeraviriGifts", &first, nullptr}, {"PromptVeraviri", &second, nullptr}};
    dialogQueue("Veraviri invites you to join the team on the long road past the tower.", DIALOG_YES_NO, 0, 0,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, DLGFLAG_LITERAL_TEXT, nullptr, rows, 2, 0, 0,
                nullptr);
    // These are registered by address and live on the stack, so they must be unregistered before
    // the function returns.
    ToolTip tips[kToolTips] = {};
    std::string keys[kToolTips];
    for (int i = 0; i < kToolTips; ++i) {
        keys[i] = "Veraviri tooltip " + std::to_string(i);
        addToolTip(&tips[i]);
    }
    auto frame = [&] {
        // The mouse is at x = 250, the left edge of area 7, which spans 250 to 270. Area 6 ends at
        // 240, so no other area reaches it.
        mouseSetFrameForTests(nullptr, 0, 40 + 30 * 7, 600);
        uiMouseCaptured = 0;
        for (int i = 0; i < kToolTips; ++i) {
            const float area[4] = {float(40 + 30 * i), 590, float(60 + 30 * i), 610};
            setToolTipEx(&tips[i], area, keys[i].c_str(), nullptr, MENU_GAME, 0, 1, 0);
        }
        dialogDisplay();
        updateToolTips();
        benchmark::DoNotOptimize(spriteListCount());
        // Nothing here draws the sprites, so the list is emptied each frame to keep it from
        // growing.
        spriteListReset();
    };
    for (int i = 0; i < 20; ++i) frame();  // the window open, the tooltip shown
    for (auto _ : state) frame();
    for (ToolTip& t : tips) {
        removeToolTip(&t);
        toolTipFree(&t);
    }
    dialogResetForTests();
}
BENCHMARK(BM_DialogAndToolTipsFrame)->Unit(benchmark::kMicrosecond);

void BM_ImGuiModalAndToolTipsFrame(benchmark::State& state) {
    ImGuiIO& io = uibench::imguiStart(1024, 768);
    bool first = true, second = false;
    std::string keys[kToolTips];
    for (int i = 0; i < kToolTips; ++i) keys[i] = "Veraviri tooltip " + std::to_string(i);
    auto frame = [&] {
        io.MousePos = ImVec2(float(40 + 30 * 7 + 5), 600);
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 580));
        ImGui::Begin("tray", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int i = 0; i < kToolTips; ++i) {
            // Skipping the 17 characters of "Veraviri tooltip " leaves the number as the label.
            // The numbers differ, which also gives each button its own ImGui ID.
            ImGui::Button(keys[i].c_str() + 17, ImVec2(20, 20));
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", keys[i].c_str());
            ImGui::SameLine(0, 10);
        }
        ImGui::End();
        // The name and ID stack level must match those of BeginPopupModal, or the popup would not
        // be found.
        ImGui::OpenPopup("dialog");
        if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
            ImGui::PushTextWrapPos(300);
            ImGui::TextUnformatted("Veraviri invites you to join the team on the long road past the tower.");
            ImGui::PopTextWrapPos();
            ImGui::Checkbox("DeclineVeraviriGifts", &first);
            ImGui::Checkbox("PromptVeraviri", &second);
            ImGui::Button("Yes", ImVec2(50, 20));
            ImGui::SameLine();
            ImGui::Button("No", ImVec2(50, 20));
            ImGui::EndPopup();
        }
        ImGui::Render();
        // Draw data is valid only after Render, so the vertex count is read last.
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    };
    for (int i = 0; i < 20; ++i) frame();
    for (auto _ : state) frame();
    ImGui::DestroyContext();
}
BENCHMARK(BM_ImGuiModalAndToolTipsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
