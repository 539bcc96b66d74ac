# The creation editor's test kit builds the origin sets and body types the loader checks against.
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(fuzz_${name} PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
