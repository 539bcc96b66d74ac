# Abseil's flat hash map answers the same identifier look-ups.
find_package(absl QUIET)
vtr_require(absl_FOUND libabsl-dev "Abseil")
target_link_libraries(bench_auccatalog PRIVATE absl::flat_hash_map absl::hash)
