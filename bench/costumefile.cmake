# Protocol Buffers' text format beside the costume file loader, over the costume editor's test
# menu (its loaders come from the test kit).
vtr_bench_protobuf(costumefile)
target_include_directories(bench_costumefile PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_costumefile PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
