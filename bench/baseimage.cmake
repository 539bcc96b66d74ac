# zlib's plain inflate of the same compressed image, measured beside the base image decode.
target_include_directories(bench_baseimage PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(bench_baseimage PRIVATE ZLIB::ZLIB)
