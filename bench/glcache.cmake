# The recording GL call table (a test kit) counts the calls each frame hands to GL.
target_sources(bench_glcache PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/glrecord/glrecord.cpp)
target_include_directories(bench_glcache PRIVATE ${CMAKE_SOURCE_DIR}/tests)
