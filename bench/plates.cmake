# Dear ImGui's foreground draw list, taking the same texts and rectangles, beside the overlays'
# frame.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_plates PRIVATE PkgConfig::VTR_IMGUI)
