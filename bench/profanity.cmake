# Hyperscan, measured beside the profanity censor.
pkg_check_modules(VTR_HYPERSCAN QUIET IMPORTED_TARGET libhs)
vtr_require(VTR_HYPERSCAN_FOUND libhyperscan-dev "Hyperscan")
target_link_libraries(bench_profanity PRIVATE PkgConfig::VTR_HYPERSCAN)
