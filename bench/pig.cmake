# libzip, reading a ZIP of the same files beside the pig reader.
find_package(PkgConfig QUIET)
pkg_check_modules(LIBZIP QUIET libzip)
vtr_require(LIBZIP_FOUND libzip-dev "libzip")
target_include_directories(bench_pig PRIVATE ${LIBZIP_INCLUDE_DIRS})
target_link_libraries(bench_pig PRIVATE ${LIBZIP_LIBRARIES})
