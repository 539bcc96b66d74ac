# Dear ImGui's draw list, filled with the same quads in per-layer channels and merged, beside
# the sprite list's filing and walk.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_sprites PRIVATE PkgConfig::VTR_IMGUI)
