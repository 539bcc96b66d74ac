# Protocol Buffers beside the tray set: a message with the same fields built, serialised and
# parsed, from the classes protoc generates out of bench/traycodec.proto.
vtr_bench_protobuf(traycodec)
target_include_directories(bench_traycodec PRIVATE ${CMAKE_SOURCE_DIR}/tests)
