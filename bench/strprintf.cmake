# {fmt}, measured beside the printf engine and the C library.
find_package(fmt QUIET)
vtr_require(fmt_FOUND libfmt-dev "{fmt}")
target_link_libraries(bench_strprintf PRIVATE fmt::fmt)
