# Dear ImGui, drawing as many widgets as a management screen frame, measured beside ours.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_enhmanage PRIVATE PkgConfig::VTR_IMGUI)
