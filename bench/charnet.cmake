# Protocol Buffers beside the powers block: a message with the same fields built, serialised and
# parsed, from the classes protoc generates out of bench/charnet.proto.
vtr_bench_protobuf(charnet)
target_include_directories(bench_charnet PRIVATE ${CMAKE_SOURCE_DIR}/tests)
