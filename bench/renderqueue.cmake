# The render command ring is measured beside Boost's single-producer single-consumer queue.
find_package(Boost REQUIRED)
target_link_libraries(bench_renderqueue PRIVATE Boost::headers)
