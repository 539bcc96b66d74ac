# GLM (header-only) for the side-by-side matrix and quaternion figures.
find_package(glm CONFIG QUIET)
if(TARGET glm::glm)
  target_link_libraries(bench_${name} PRIVATE glm::glm)
endif()
target_compile_definitions(bench_${name} PRIVATE GLM_FORCE_SILENT_WARNINGS)
