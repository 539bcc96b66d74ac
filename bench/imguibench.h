// Dear ImGui as the interface benchmarks' peer: a context of the given display size with its
// font atlas built, no settings file and a 30 Hz frame.
#pragma once

#include <imgui/imgui.h>

namespace imguibench {

inline ImGuiIO& start(float width, float height) {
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

}  // namespace imguibench
