# Dear ImGui's windows and foreground draw list, taking the same widgets and texts, beside the
# HUD's frame.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_hudframe PRIVATE PkgConfig::VTR_IMGUI)
