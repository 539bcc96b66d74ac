// What the benchmarks beside Dear ImGui share: a context for a screen of the given size with no
// settings file, a 30 Hz frame step and its font atlas built.
#pragma once

#include <imgui/imgui.h>

namespace uibench {

inline ImGuiIO& imguiStart(float width, float height) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(width, height);
    io.IniFilename = nullptr;
    io.DeltaTime = 1.0f / 30;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    return io;
}

}  // namespace uibench
