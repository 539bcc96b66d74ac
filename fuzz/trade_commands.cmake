# The trade commands' writer and reader of the tests check what the target reads and writes.
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
