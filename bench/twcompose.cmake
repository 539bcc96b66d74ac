# pixman composites the same pictures with its own operators (OVER, MULTIPLY, ADD, SRC) and
# draws the same source straight, through a solid mask and through a nearest-sampled transform.
find_package(PkgConfig QUIET)
pkg_check_modules(PIXMAN QUIET pixman-1)
vtr_require(PIXMAN_FOUND libpixman-1-dev "pixman")
target_include_directories(bench_twcompose PRIVATE ${PIXMAN_INCLUDE_DIRS})
target_link_libraries(bench_twcompose PRIVATE ${PIXMAN_LIBRARIES})
