# GLM (header-only) for the bare slerp-and-compose loop; the world test kit's writer makes the
# animation the sequencer samples.
find_package(glm CONFIG QUIET)
if(TARGET glm::glm)
  target_link_libraries(bench_seqanim PRIVATE glm::glm)
endif()
target_compile_definitions(bench_seqanim PRIVATE GLM_FORCE_SILENT_WARNINGS)
target_sources(bench_seqanim PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/animwriter.cpp
               ${CMAKE_SOURCE_DIR}/tests/support/world/geowriter.cpp)
target_include_directories(bench_seqanim PRIVATE ${CMAKE_SOURCE_DIR}/tests)
