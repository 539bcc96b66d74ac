# {fmt} writing the same cells beside the power text; the HUD tests' invented power definitions.
find_package(fmt QUIET)
vtr_require(fmt_FOUND libfmt-dev "{fmt}")
target_link_libraries(bench_powertext PRIVATE fmt::fmt)
target_include_directories(bench_powertext PRIVATE ${CMAKE_SOURCE_DIR}/tests)
