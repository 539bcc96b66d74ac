# The entity test kit's stand-ins and its fake sequencer.
target_sources(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/entity/entkit.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/entity/seqkit.cpp)
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
