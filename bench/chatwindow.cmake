# Dear ImGui, whose clipped scrolling log of the same 20 x 1000 lines is measured beside ours.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_chatwindow PRIVATE PkgConfig::VTR_IMGUI)
