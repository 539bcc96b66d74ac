// Dear ImGui's OpenGL 2 back end as the interface benchmarks draw with it: a frame rendered over a
// cleared target and waited for, and the back end and context shut down.
#pragma once

#include "platform/media/glapi.h"
#include "renderthread/wcw.h"

#include <imgui/backends/imgui_impl_opengl2.h>
#include <imgui/imgui.h>

namespace imguibench {

inline void drawFrame(int width, int height) {
    const PlatGlApi& gl = platGl();
    ImGui::Render();
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.1f, 0.1f, 0.15f, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    gl.Finish();
}

inline void stop() {
    ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext();
    WCW_ReadState();  // our state cache forgets what the back end left bound
}

}  // namespace imguibench
