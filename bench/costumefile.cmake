# yaml-cpp reads the same costume's fields beside the costume file loader, over the costume
# editor's test menu (its loaders come from the test kit).
find_package(yaml-cpp QUIET)
vtr_require(yaml-cpp_FOUND libyaml-cpp-dev "yaml-cpp")
target_link_libraries(bench_costumefile PRIVATE yaml-cpp)
target_include_directories(bench_costumefile PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_costumefile PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
