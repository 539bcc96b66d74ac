# meshoptimizer's vertex and index decoders, measured beside the geometry decoding and raw zlib
# inflate of the same blocks; the world test kit's writer codes the mesh.
find_package(meshoptimizer CONFIG QUIET)
vtr_require(meshoptimizer_FOUND libmeshoptimizer-dev "meshoptimizer")
target_sources(bench_geo PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/world/geowriter.cpp)
target_include_directories(bench_geo PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_geo PRIVATE meshoptimizer::meshoptimizer ZLIB::ZLIB)
