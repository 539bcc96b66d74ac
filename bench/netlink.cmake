# ENet's reliable channel, measured beside the links over the same loopback and the same loss.
find_library(ENET_LIBRARY enet)
find_path(ENET_INCLUDE enet/enet.h)
vtr_require(ENET_LIBRARY libenet-dev "ENet")
target_include_directories(bench_netlink PRIVATE ${ENET_INCLUDE})
target_link_libraries(bench_netlink PRIVATE ${ENET_LIBRARY})
