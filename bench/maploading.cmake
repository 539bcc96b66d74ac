# cereal's binary archive (header-only) reads the same map records beside the map's text and its
# cache; the world test kit builds the invented map.
find_path(CEREAL_INCLUDE cereal/cereal.hpp)
vtr_require(CEREAL_INCLUDE libcereal-dev "cereal")
target_include_directories(bench_maploading SYSTEM PRIVATE ${CEREAL_INCLUDE})
target_sources(bench_maploading PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/worldkit.cpp)
target_include_directories(bench_maploading PRIVATE ${CMAKE_SOURCE_DIR}/tests)
