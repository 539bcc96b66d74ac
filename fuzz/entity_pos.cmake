# The entity test kit's stand-ins read the blocks of the parts other modules install.
target_sources(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/entity/entkit.cpp)
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
