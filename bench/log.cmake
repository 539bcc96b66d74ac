# spdlog's asynchronous logger, measured beside the log module (Debian's build, with its {fmt}).
find_package(spdlog QUIET)
vtr_require(spdlog_FOUND libspdlog-dev "spdlog")
target_link_libraries(bench_log PRIVATE spdlog::spdlog)
