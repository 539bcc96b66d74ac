# Mesa's DXT decoder, reached through glGetTexImage on its software rasteriser; libsquish makes
# the blocks (it is already the renderer's decoder).
target_link_libraries(bench_dxt PRIVATE OpenGL::GL vtr_squish)
