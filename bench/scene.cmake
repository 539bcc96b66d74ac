# Irrlicht's OpenGL driver (libirrlicht-dev) draws the sample scene's meshes beside the model
# path; the scene comes from the generator's description and its checked-in files.
find_path(VTR_IRRLICHT_INCLUDE_DIR irrlicht/irrlicht.h)
find_library(VTR_IRRLICHT_LIBRARY Irrlicht)
if(VTR_IRRLICHT_INCLUDE_DIR AND VTR_IRRLICHT_LIBRARY)
  set(VTR_IRRLICHT_FOUND TRUE)
endif()
vtr_require(VTR_IRRLICHT_FOUND libirrlicht-dev "Irrlicht")
target_sources(bench_scene PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/geowriter.cpp)
target_include_directories(bench_scene PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_include_directories(bench_scene SYSTEM PRIVATE ${VTR_IRRLICHT_INCLUDE_DIR})
target_compile_definitions(bench_scene PRIVATE VTR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
                                               VTR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_link_libraries(bench_scene PRIVATE ${VTR_IRRLICHT_LIBRARY} JPEG::JPEG OpenGL::GL)
# Irrlicht 1.8's headers use constructor forms C++20 removed: its side is a C++17 unit.
target_sources(bench_scene PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/peers/sceneirrlicht.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/peers/sceneirrlicht.cpp PROPERTIES COMPILE_OPTIONS -std=c++17)
target_include_directories(bench_scene PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
