# The recording GL call table (a test kit) stands in for a context.
target_sources(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/glrecord/glrecord.cpp)
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
