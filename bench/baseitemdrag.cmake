# Recast (librecast-dev) builds the same room's walkable cells beside the editor's item-drag
# frame; the base is built on the world's test kit.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h)
find_library(RECAST_LIBRARY Recast)
if(RECAST_INCLUDE_DIR AND RECAST_LIBRARY)
  set(RECAST_FOUND TRUE)
endif()
vtr_require(RECAST_FOUND librecast-dev "Recast")
target_sources(bench_baseitemdrag PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/worldkit.cpp)
target_include_directories(bench_baseitemdrag PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_include_directories(bench_baseitemdrag SYSTEM PRIVATE ${RECAST_INCLUDE_DIR})
target_link_libraries(bench_baseitemdrag PRIVATE ${RECAST_LIBRARY})
