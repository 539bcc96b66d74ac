# SQLite's full-text index (FTS5 with the trigram tokenizer) answers the same completions.
find_package(PkgConfig QUIET)
pkg_check_modules(SQLITE3 QUIET sqlite3)
vtr_require(SQLITE3_FOUND libsqlite3-dev "SQLite")
target_include_directories(bench_auctioncat PRIVATE ${SQLITE3_INCLUDE_DIRS})
target_link_libraries(bench_auctioncat PRIVATE ${SQLITE3_LIBRARIES})
