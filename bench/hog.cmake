# libzip reads a ZIP of the same files beside the hog reader; SQLite stores the same adds as blobs.
find_package(PkgConfig QUIET)
pkg_check_modules(LIBZIP QUIET libzip)
vtr_require(LIBZIP_FOUND libzip-dev "libzip")
pkg_check_modules(SQLITE3 QUIET sqlite3)
vtr_require(SQLITE3_FOUND libsqlite3-dev "SQLite")
target_include_directories(bench_hog PRIVATE ${LIBZIP_INCLUDE_DIRS} ${SQLITE3_INCLUDE_DIRS})
target_link_libraries(bench_hog PRIVATE ${LIBZIP_LIBRARIES} ${SQLITE3_LIBRARIES})
