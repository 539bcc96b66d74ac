# The run of changes is the test suite's (tests/file/hogchanges.h).
target_include_directories(fuzz_hog_changes PRIVATE ${CMAKE_SOURCE_DIR}/tests)
