# The costume tables come from the test data, the ones the seeds were written with.
target_compile_definitions(fuzz_${name} PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
