# The worker ring is measured beside Boost's single-producer single-consumer queue (header-only).
find_package(Boost REQUIRED)
target_link_libraries(bench_workerthread PRIVATE Boost::headers)
