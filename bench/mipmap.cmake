# Our mip-level builder beside the GLU library's (libglu1-mesa-dev); both draw on Mesa's GL.
target_link_libraries(bench_mipmap PRIVATE PkgConfig::VTR_GLU OpenGL::GL)
target_include_directories(bench_mipmap PRIVATE ${CMAKE_SOURCE_DIR}/tests)
