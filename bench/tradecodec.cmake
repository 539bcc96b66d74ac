# Protocol Buffers beside the trade updates: a message with the same fields built, serialised and
# parsed, from the classes protoc generates out of bench/tradecodec.proto.
vtr_bench_protobuf(tradecodec)
target_include_directories(bench_tradecodec PRIVATE ${CMAKE_SOURCE_DIR}/tests)
