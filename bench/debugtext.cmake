# Dear ImGui (libimgui-dev) with its OpenGL 2 back end draws the same debug-text frame beside the
# overlay's printer, on the same Mesa context.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_debugtext PRIVATE PkgConfig::VTR_IMGUI OpenGL::GL)
