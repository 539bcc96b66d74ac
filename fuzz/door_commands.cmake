# The entity test kit stands in for the controlled entity of the door commands.
target_sources(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/entity/entkit.cpp
                                    ${CMAKE_SOURCE_DIR}/tests/support/entity/lookkit.cpp)
target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
