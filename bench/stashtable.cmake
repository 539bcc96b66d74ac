# Abseil's flat hash map, measured beside the hash table and std::unordered_map.
find_package(absl QUIET)
vtr_require(absl_FOUND libabsl-dev "Abseil")
target_link_libraries(bench_stashtable PRIVATE absl::flat_hash_map absl::hash)
