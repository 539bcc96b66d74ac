# OSMesa (libosmesa6-dev) renders the same occluder triangles depth-only into a 256 x 256
# off-screen buffer, and answers the same box queries with occlusion queries.
find_package(PkgConfig REQUIRED)
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
target_link_libraries(bench_zocclusion PRIVATE PkgConfig::OSMESA)
target_compile_definitions(bench_zocclusion PRIVATE GL_GLEXT_PROTOTYPES)
