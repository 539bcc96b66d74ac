# Dear ImGui (libimgui-dev) with its OpenGL 2 back end draws a window of the same widgets beside
# the editor panel toolkit, on the same Mesa context.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_toolkit PRIVATE PkgConfig::VTR_IMGUI OpenGL::GL)
