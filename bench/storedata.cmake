# Abseil's flat hash map, measured beside the store data's tables.
find_package(absl QUIET)
vtr_require(absl_FOUND libabsl-dev "Abseil")
target_link_libraries(bench_storedata PRIVATE absl::flat_hash_map absl::hash)
