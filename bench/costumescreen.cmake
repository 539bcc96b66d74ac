# Dear ImGui beside the costume screen's frame; the costume editor's test kit (its menu and
# body-part loaders) sets up the screen's menu.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VTR_IMGUI QUIET IMPORTED_TARGET imgui)
vtr_require(VTR_IMGUI_FOUND libimgui-dev "Dear ImGui")
target_link_libraries(bench_costumescreen PRIVATE PkgConfig::VTR_IMGUI)
target_include_directories(bench_costumescreen PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_costumescreen PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
