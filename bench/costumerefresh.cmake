# The costume editor's test kit (its menu and body-part loaders) sets up the benchmark's menu.
target_include_directories(bench_costumerefresh PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_costumerefresh PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
