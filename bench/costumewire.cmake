# zlib compresses the costume's text form beside the costume wire form; the costume menu tables
# come from the test data.
target_link_libraries(bench_costumewire PRIVATE ZLIB::ZLIB)
target_compile_definitions(bench_costumewire PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
