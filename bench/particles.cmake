# Irrlicht's CPU particle node (libirrlicht-dev) beside the particle simulation and vertex
# building; jemalloc (libjemalloc-dev) and glibc's malloc beside the particle heap.
find_path(VTR_IRRLICHT_INCLUDE_DIR irrlicht/irrlicht.h)
find_library(VTR_IRRLICHT_LIBRARY Irrlicht)
find_path(VTR_JEMALLOC_INCLUDE_DIR jemalloc/jemalloc.h)
find_library(VTR_JEMALLOC_LIBRARY jemalloc)
set(VTR_PARTICLE_PEERS_FOUND FALSE)
if(VTR_IRRLICHT_INCLUDE_DIR AND VTR_IRRLICHT_LIBRARY AND VTR_JEMALLOC_INCLUDE_DIR AND VTR_JEMALLOC_LIBRARY)
  set(VTR_PARTICLE_PEERS_FOUND TRUE)
endif()
vtr_require(VTR_PARTICLE_PEERS_FOUND "libirrlicht-dev libjemalloc-dev" "Irrlicht and jemalloc")
target_include_directories(bench_particles SYSTEM PRIVATE ${VTR_IRRLICHT_INCLUDE_DIR} ${VTR_JEMALLOC_INCLUDE_DIR})
target_include_directories(bench_particles PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_particles PRIVATE ${VTR_IRRLICHT_LIBRARY} ${VTR_JEMALLOC_LIBRARY})
# Irrlicht 1.8's headers use constructor forms C++20 removed: its side is a C++17 unit.
target_sources(bench_particles PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/peers/particlesirrlicht.cpp)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/peers/particlesirrlicht.cpp PROPERTIES COMPILE_OPTIONS -std=c++17)
